/*
 * Checks the options that make the UDP game link drop, delay and jitter what it sends. A table
 * first runs the parser alone over accepted and refused values. One full command line is then
 * parsed and applied, and the outcome is read back from the shim of cUdpNetGame. The shim's
 * settings and the random seed outlive the test, so both are put back.
 */
#include "programs/common/host_options.h"
#include "programs/common/host_setup.h"
#include "programs/common/net_host_setup.h"
#include "platform/rw/rp_random.h"
#include "tnet/udp_net_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HostOptions, NetLossSpoilsWhatTheGamesTransportSendsFromTheSeed) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        int loss, delay, jitter;
        const char* named;  // the option a refusal names
    };
    // Rows sit on both sides of each limit: loss 50 passes and 51 fails, delay 2000 and 2001,
    // jitter 1000 and 1001. The zeros in refused rows are never compared.
    const Case cases[] = {{{"mpgame"}, true, 0, 0, 0, ""},
                          {{"mpgame", "--net-loss", "5"}, true, 5, 0, 0, ""},
                          {{"mpgame", "--net-loss", "50", "SETTINGS"}, true, 50, 0, 0, ""},
                          {{"mpgame", "--net-loss", "51"}, false, 0, 0, 0, "--net-loss"},
                          {{"mpgame", "--net-loss", "-1"}, false, 0, 0, 0, "--net-loss"},
                          {{"mpgame", "--net-loss", "five"}, false, 0, 0, 0, "--net-loss"},
                          {{"mpgame", "--net-loss"}, false, 0, 0, 0, "--net-loss"},
                          {{"mpgame", "--net-delay", "100", "--net-jitter", "20"}, true, 0, 100, 20, ""},
                          {{"mpgame", "--net-delay", "2000", "--net-jitter", "1000"}, true, 0, 2000, 1000, ""},
                          {{"mpgame", "--net-delay", "2001"}, false, 0, 0, 0, "--net-delay"},
                          {{"mpgame", "--net-delay", "-5"}, false, 0, 0, 0, "--net-delay"},
                          {{"mpgame", "--net-jitter", "1001"}, false, 0, 0, 0, "--net-jitter"},
                          {{"mpgame", "--net-jitter"}, false, 0, 0, 0, "--net-jitter"}};
    for (const Case& c : cases) {
        HostOptions o;
        std::string error;
        // No null ends the vector, so an option in last place must be found to lack its value by
        // the count alone.
        EXPECT_EQ(ParseHostOptions(static_cast<int>(c.args.size()), c.args.data(), o, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(o.netLoss, c.loss);
            EXPECT_EQ(o.netDelay, c.delay);
            EXPECT_EQ(o.netJitter, c.jitter);
        } else {
            EXPECT_NE(error.find(c.named), std::string::npos) << error;
        }
    }
    EXPECT_EQ(cUdpNetGame().shim().settings().dropPercent, 0) << "the default spoils nothing";

    HostOptions o;
    std::string error;
    const char* args[] = {"mpgame", "--net-loss", "5", "--net-delay", "100", "--net-jitter", "20", "--seed", "7"};
    ASSERT_TRUE(ParseHostOptions(9, args, o, error));
    ASSERT_TRUE(ApplyHostOptions(o, error) && ApplyNetworkHostOptions(o, error)) << error;
    // A copy, so the checks below still see the applied values after the reset on the next line.
    const sLossySettings spoiling = cUdpNetGame().shim().settings();
    SetNetLinkSpoiling({});
    RpRandomSeed(HostOptions{}.seed);
    EXPECT_EQ(spoiling.dropPercent, 5);
    // The one loss figure sets reordering too: 5 gives 5 percent dropped and 5 percent reordered.
    EXPECT_EQ(spoiling.reorderPercent, 5);
    EXPECT_EQ(spoiling.duplicatePercent, 0);
    EXPECT_EQ(spoiling.corruptPercent, 0);
    EXPECT_EQ(spoiling.delayMs, 100);
    EXPECT_EQ(spoiling.jitterMs, 20);
    EXPECT_EQ(spoiling.seed, 7u);
    for (const char* option : {"--net-loss N", "--net-delay MS", "--net-jitter MS"})
        EXPECT_NE(HostOptionsUsage("mpgame", "").find(option), std::string::npos) << option;
}
