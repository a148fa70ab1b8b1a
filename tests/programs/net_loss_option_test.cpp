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
        int loss;
    };
    const Case cases[] = {{{"mpgame"}, true, 0},
                          {{"mpgame", "--net-loss", "5"}, true, 5},
                          {{"mpgame", "--net-loss", "50", "SETTINGS"}, true, 50},
                          {{"mpgame", "--net-loss", "51"}, false, 0},
                          {{"mpgame", "--net-loss", "-1"}, false, 0},
                          {{"mpgame", "--net-loss", "five"}, false, 0},
                          {{"mpgame", "--net-loss"}, false, 0}};
    for (const Case& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_EQ(ParseHostOptions(static_cast<int>(c.args.size()), c.args.data(), o, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(o.netLoss, c.loss);
        } else {
            EXPECT_NE(error.find("--net-loss"), std::string::npos) << error;
        }
    }
    EXPECT_EQ(cUdpNetGame().shim().settings().dropPercent, 0) << "the default spoils nothing";

    HostOptions o;
    std::string error;
    const char* args[] = {"mpgame", "--net-loss", "5", "--seed", "7"};
    ASSERT_TRUE(ParseHostOptions(5, args, o, error));
    ASSERT_TRUE(ApplyHostOptions(o, error) && ApplyNetworkHostOptions(o, error)) << error;
    const sLossySettings spoiling = cUdpNetGame().shim().settings();
    SetNetLinkSpoiling({});
    RpRandomSeed(HostOptions{}.seed);
    EXPECT_EQ(spoiling.dropPercent, 5);
    EXPECT_EQ(spoiling.reorderPercent, 5);
    EXPECT_EQ(spoiling.duplicatePercent, 0);
    EXPECT_EQ(spoiling.corruptPercent, 0);
    EXPECT_EQ(spoiling.seed, 7u);
    EXPECT_NE(HostOptionsUsage("mpgame", "").find("--net-loss N"), std::string::npos);
}
