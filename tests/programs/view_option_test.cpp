/*
 * Checks that --view is parsed into exactly five finite numbers, and that applying the parsed
 * options switches on the host view, which is state shared by the whole process.
 */
#include "programs/common/host_options.h"
#include "programs/common/host_setup.h"
#include "render/host_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HostOptions, ViewTakesFiveNumbersAndPlacesTheCamera) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The refused texts are one number too few, one too many, an empty field, a letter, a trailing
    // space, a NaN, 1e99 (beyond a float's range of about 3.4e38) and no text.
    const Case cases[] = {{"0,0,0,0,0", true},     {"100.5,-20,3e2,90,-12.5", true}, {"1,2,3,4", false},
                          {"1,2,3,4,5,6", false},  {"1,,3,4,5", false},              {"1,2,3,4,x", false},
                          {"1,2,3,4,5 ", false},   {"nan,0,0,0,0", false},           {"1e99,0,0,0,0", false},
                          {"", false}};
    for (const Case& c : cases) {
        const char* args[] = {"mpgame", "--view", c.text};
        HostOptions o;
        std::string error;
        EXPECT_EQ(ParseHostOptions(3, args, o, error), c.ok) << c.text;
        EXPECT_EQ(o.viewGiven, c.ok) << c.text;
        if (!c.ok) {
            EXPECT_NE(error.find("--view takes X,Y,Z,YAW,PITCH"), std::string::npos) << error;
        }
    }
    const char* missing[] = {"mpgame", "--view"};
    HostOptions o;
    std::string error;
    EXPECT_FALSE(ParseHostOptions(2, missing, o, error));

    const char* args[] = {"mpgame", "--view", "100.5,-20,300,90,-12.5", "SETTINGS"};
    ASSERT_TRUE(ParseHostOptions(4, args, o, error)) << error;
    EXPECT_FLOAT_EQ(o.view[0], 100.5f);
    EXPECT_FLOAT_EQ(o.view[4], -12.5f);
    // The option and its value are taken out of the four arguments, which leaves two and puts
    // SETTINGS at index 1.
    ASSERT_EQ(o.consoleArgs.size(), 2u);
    EXPECT_EQ(o.consoleArgs[1], "SETTINGS");
    // Cleared first so that an active view can come from ApplyHostOptions alone, and cleared again
    // below so that later tests do not inherit it.
    SetHostView(nullptr);
    ASSERT_TRUE(ApplyHostOptions(o, error)) << error;
    EXPECT_TRUE(HostViewActive());
    SetHostView(nullptr);
    EXPECT_NE(HostOptionsUsage("mpgame", "").find("--view X,Y,Z,YAW,PITCH"), std::string::npos);
}
