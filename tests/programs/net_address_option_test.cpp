// --net-address and --mm-service: what they take, what they refuse, and
// where they go.

#include "platform/matchmaking/mm_kit.h"
#include "platform/netstack/net_stack.h"
#include "programs/common/host_options.h"
#include "programs/common/host_setup.h"
#include "programs/common/net_host_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The table goes through the parser alone and changes no settings. One accepted pair is then
// applied to the process-wide network settings, read back, and undone.
TEST(NetAddressOption, AddressAndServiceAreCheckedAndApplied) {
    struct Case {
        // A whole argv with the program's name first; its size is passed as argc, so a row ending
        // in the option tests a missing value.
        std::vector<const char*> args;
        bool ok;
        const char* option;
    };
    const Case cases[] = {
        {{"mpgame", "--net-address", "10.1.2.3"}, true, ""},
        {{"mpgame", "--net-address", "10.1.2"}, false, "--net-address"},
        {{"mpgame", "--net-address", "10.1.2.300"}, false, "--net-address"},
        {{"mpgame", "--net-address", "10.1.2.3:80"}, false, "--net-address"},
        {{"mpgame", "--net-address"}, false, "--net-address"},
        {{"mpgame", "--mm-service", "127.0.0.1:27900"}, true, ""},
        {{"mpgame", "--mm-service", "localhost:27900"}, true, ""},
        {{"mpgame", "--mm-service", "127.0.0.1"}, false, "--mm-service"},
        {{"mpgame", "--mm-service", "127.0.0.1:0"}, false, "--mm-service"},
        {{"mpgame", "--mm-service", "example.com:27900"}, false, "--mm-service"},
    };
    for (const Case& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_EQ(ParseHostOptions(static_cast<int>(c.args.size()), c.args.data(), o, error), c.ok) << c.args[2];
        if (!c.ok) {
            EXPECT_NE(error.find(c.option), std::string::npos) << error;
        }
    }
    HostOptions o;
    std::string error;
    const char* args[] = {"mpgame", "--net-address", "10.1.2.3", "--mm-service", "localhost:27900"};
    ASSERT_TRUE(ParseHostOptions(5, args, o, error)) << error;
    // The network step runs only if the general one succeeded, so error belongs to the step that
    // failed.
    ASSERT_TRUE(ApplyHostOptions(o, error) && ApplyNetworkHostOptions(o, error)) << error;
    std::uint8_t address[4];
    NetStackGetAddress(address);
    EXPECT_EQ(address[0], 10);
    EXPECT_EQ(address[3], 3);
    EXPECT_FALSE(NetStackLanIsLoopback());
    EXPECT_EQ(MmServiceAddress().port, 27900);
    // The name localhost has become a numeric address.
    EXPECT_EQ(MmServiceAddress().address[0], 127);
    const std::uint8_t loopback[4] = {127, 0, 0, 1};
    // Both settings outlive the test, so they are reset for other tests in the process.
    NetStackSetAddress(loopback);
    MmSetServiceAddress(sUdpAddress{});
    EXPECT_NE(HostOptionsUsage("mpgame", "").find("--mm-service H:P"), std::string::npos);
}
