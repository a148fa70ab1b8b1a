// The power-off handler: its thread takes each press of the button once,
// and presses while it is busy count as one more request.

#include "platform/kernel/kernel.h"
#include "platform/netstack/power_off.h"
#include "tnet/net_adapter.h"

#include <gtest/gtest.h>

namespace {

int g_offs = 0;

// Lets the handler's thread (priority 1) run until it waits again.
void LetItRun() { ChangeThreadPriority(TH_SELF, 2); }

}  // namespace

TEST(PowerOff, PressesWhileBusyAreOneMoreRequest) {
    // The first power-off is slow: the button is pressed twice meanwhile.
    NetStackSetPowerOffAction([] {
        if (++g_offs == 1) {
            NetStackPressPowerButton();
            NetStackPressPowerButton();
        }
    });
    const int before = PowerOffRequestsTaken();
    const int downs = NetStackAdapterPowerDowns();
    StartPowerOffHandler();
    ASSERT_TRUE(PowerOffHandlerRunning());
    NetStackPressPowerButton();
    LetItRun();
    EXPECT_EQ(PowerOffRequestsTaken() - before, 2) << "two presses while busy: one more request";
    EXPECT_EQ(g_offs, 2);
    EXPECT_GE(NetStackAdapterPowerDowns() - downs, 2) << "the adapter powered down each time";
    NetStackPressPowerButton();
    LetItRun();
    EXPECT_EQ(PowerOffRequestsTaken() - before, 3);
    ShutdownNetAdapter();
    EXPECT_FALSE(PowerOffHandlerRunning());
    NetStackPressPowerButton();
    LetItRun();
    EXPECT_EQ(PowerOffRequestsTaken() - before, 3) << "no callback after shut-down";
    NetStackSetPowerOffAction(nullptr);
    g_offs = 0;
}
