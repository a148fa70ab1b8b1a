/*
 * Checks that --render-threads accepts counts from 1 to 16 and that applying the options hands the
 * count to the software renderer. Parsing is tried first on its own, then one command line goes
 * through parse, apply and a read of the renderer's settings.
 */
#include "platform/rw/rw_software_renderer.h"
#include "programs/common/host_options.h"
#include "programs/common/host_setup.h"

#include <gtest/gtest.h>

#include <string>

TEST(HostOptions, RenderThreadsTakesACountAndSetsTheRenderer) {
    struct Case {
        const char* text;
        int threads;  // 0: refused
    };
    // A 0 in the second column means refusal, so "0" itself is a refused row. "2x" fails although
    // it starts with a digit.
    const Case cases[] = {{"1", 1}, {"4", 4}, {"16", 16}, {"0", 0}, {"17", 0}, {"-2", 0}, {"2x", 0}, {"", 0}};
    for (const Case& c : cases) {
        const char* args[] = {"mpgame", "--render-threads", c.text};
        HostOptions o;
        std::string error;
        EXPECT_EQ(ParseHostOptions(3, args, o, error), c.threads != 0) << c.text;
        if (c.threads != 0) {
            EXPECT_EQ(o.renderThreads, c.threads) << c.text;
        } else {
            EXPECT_NE(error.find("--render-threads takes a count from 1 to 16"), std::string::npos) << error;
        }
    }
    HostOptions o;
    EXPECT_EQ(o.renderThreads, 1) << "one thread unless asked";
    const char* args[] = {"mpgame", "--render-threads", "3", "SETTINGS"};
    std::string error;
    ASSERT_TRUE(ParseHostOptions(4, args, o, error)) << error;
    ASSERT_TRUE(ApplyHostOptions(o, error)) << error;
    EXPECT_EQ(RwSoftwareGetRendererSettings().threads, 3);
    // The renderer's settings are global; default ones bring the count from 3 back to 1 for later
    // tests.
    RwSoftwareSetRendererSettings(RwSoftwareRendererSettings{});
    EXPECT_EQ(RwSoftwareGetRendererSettings().threads, 1);
    EXPECT_NE(HostOptionsUsage("mpgame", "").find("--render-threads N"), std::string::npos);
}
