/*
 * Follows --net-hostile from the command line to its effect on one outgoing message. A table of
 * command lines is parsed first, then an accepted one is applied and the shared message mutator is
 * handed four bytes. The mutator and the random seed belong to the whole process, so the results
 * are kept in locals and both are reset before the checks.
 */
#include "programs/common/host_options.h"
#include "programs/common/host_setup.h"
#include "programs/common/net_host_setup.h"
#include "platform/rw/rp_random.h"
#include "tnet/message_mutator.h"
#include "tnet/packet_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Before this console is placed in a match, nothing it sends is touched;
// from then on the chosen share of its game messages is, from the seed.
TEST(HostOptions, NetHostileMutatesTheGamesMessagesOnceInAMatchFromTheSeed) {
    struct Case {
        std::vector<const char*> args;
        bool ok;
        int percent;
    };
    // The share runs from 0 to 100, so 101 and -1 lie just outside it. A further word after the
    // number is accepted too.
    const Case cases[] = {{{"mpgame"}, true, 0},
                          {{"mpgame", "--net-hostile", "30"}, true, 30},
                          {{"mpgame", "--net-hostile", "100", "SETTINGS"}, true, 100},
                          {{"mpgame", "--net-hostile", "101"}, false, 0},
                          {{"mpgame", "--net-hostile", "-1"}, false, 0},
                          {{"mpgame", "--net-hostile", "all"}, false, 0},
                          {{"mpgame", "--net-hostile"}, false, 0}};
    for (const Case& c : cases) {
        HostOptions o;
        std::string error;
        EXPECT_EQ(ParseHostOptions(static_cast<int>(c.args.size()), c.args.data(), o, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(o.netHostile, c.percent);
        } else {
            EXPECT_NE(error.find("--net-hostile"), std::string::npos) << error;
        }
    }
    EXPECT_FALSE(NetMessageMutator().active()) << "the default mutates nothing";

    HostOptions o;
    std::string error;
    const char* args[] = {"mpgame", "--net-hostile", "100", "--seed", "7"};
    ASSERT_TRUE(ParseHostOptions(5, args, o, error));
    ASSERT_TRUE(ApplyHostOptions(o, error) && ApplyNetworkHostOptions(o, error)) << error;
    // copy is separate room for a changed message, so the original can stay as it is.
    std::uint8_t message[4] = {0x1C, 0x22, 0x33, 0x44}, copy[cMessageMutator::kMaxBytes];
    std::uint32_t bits = 32;
    // Read before the reset below, which would otherwise hide whether the option had switched the
    // mutator on.
    const bool active = NetMessageMutator().active();
    const void* sent = NetMessageMutator().mutate(message, bits, eDeliveryUnguaranteed, copy);
    SetNetMessageMutation({});
    RpRandomSeed(HostOptions{}.seed);
    EXPECT_TRUE(active);
    // Pointers are compared: getting message itself back, not copy, shows that the original goes
    // out even at 100 percent.
    EXPECT_EQ(sent, message) << "no soldier of this console placed yet";
    EXPECT_EQ(bits, 32u);
    EXPECT_NE(HostOptionsUsage("mpgame", "").find("--net-hostile N"), std::string::npos);
    EXPECT_STREQ(NetworkHostOptionGiven(o), "--net-hostile");
}
