/*
 * Checks that --net-port is parsed within its range and reaches the port NetHostPort reports. The
 * table only parses; the second half applies one value. That port is shared by the whole process,
 * so the default is read before the apply and restored after it.
 */
#include "programs/common/host_options.h"
#include "programs/common/host_setup.h"
#include "programs/common/net_host_setup.h"
#include "tnet/udp_net_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HostOptions, NetPortSetsThePortAHostBinds) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        long port;
    };
    // -1 stands for an option not given, which keeps it apart from 0, a port that may be asked
    // for. 65535 is the last value accepted.
    const Case cases[] = {{{"mpgame"}, true, -1},
                          {{"mpgame", "--net-port", "0"}, true, 0},
                          {{"mpgame", "--net-port", "65535", "SETTINGS"}, true, 65535},
                          {{"mpgame", "--net-port", "65536"}, false, -1},
                          {{"mpgame", "--net-port", "-1"}, false, -1},
                          {{"mpgame", "--net-port"}, false, -1}};
    for (const Case& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_EQ(ParseHostOptions(static_cast<int>(c.args.size()), c.args.data(), o, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(o.netPort, c.port);
        } else {
            EXPECT_NE(error.find("--net-port"), std::string::npos);
        }
    }
    EXPECT_EQ(NetHostPort(), 2000) << "the default";
    HostOptions o;
    std::string error;
    const char* args[] = {"mpgame", "--net-port", "4321"};
    ASSERT_TRUE(ParseHostOptions(3, args, o, error));
    ASSERT_TRUE(ApplyHostOptions(o, error) && ApplyNetworkHostOptions(o, error)) << error;
    EXPECT_EQ(NetHostPort(), 4321);
    SetNetHostPort(kDefaultNetHostPort);
    EXPECT_NE(HostOptionsUsage("mpgame", "").find("--net-port N"), std::string::npos);
}
