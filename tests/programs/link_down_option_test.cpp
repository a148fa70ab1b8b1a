/*
 * Checks how --link-down F[,N] is parsed: a table of command lines goes through ParseHostOptions,
 * and accepted ones are compared with the two link-down fields. The last lines check that the
 * option counts as a network option and stands in the usage text.
 */
#include "programs/common/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HostOptions, LinkDownTakesTheFrameTheCableIsPulledAndHowLongItStaysOut) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        long at, frames;
    };
    // Frame 0 is a valid start, but a length of 0 is refused; -1 stands for a value not given, so
    // "600" alone yields 600 and -1.
    const Case cases[] = {{{"mpgame"}, true, -1, -1},
                          {{"mpgame", "--link-down", "600"}, true, 600, -1},
                          {{"mpgame", "--link-down", "0,900", "SETTINGS"}, true, 0, 900},
                          {{"mpgame", "--link-down", "600,0"}, false, 0, 0},
                          {{"mpgame", "--link-down", "600,"}, false, 0, 0},
                          {{"mpgame", "--link-down", ",900"}, false, 0, 0},
                          {{"mpgame", "--link-down", "-1"}, false, 0, 0},
                          {{"mpgame", "--link-down", "600,9x"}, false, 0, 0},
                          {{"mpgame", "--link-down"}, false, 0, 0}};
    for (const Case& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_EQ(ParseHostOptions(static_cast<int>(c.args.size()), c.args.data(), o, error), c.ok) << error;
        // The fields are compared only after a successful parse, so the zeros in the refused rows
        // are mere filler.
        if (c.ok) {
            EXPECT_EQ(o.linkDownAt, c.at);
            EXPECT_EQ(o.linkDownFrames, c.frames);
        } else {
            EXPECT_NE(error.find("--link-down"), std::string::npos) << error;
        }
    }
    HostOptions o;
    o.linkDownAt = 5;
    EXPECT_STREQ(NetworkHostOptionGiven(o), "--link-down") << "spgame refuses it";
    EXPECT_NE(HostOptionsUsage("mpgame", "").find("--link-down F[,N]"), std::string::npos);
}
