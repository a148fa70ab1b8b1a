// The load keep-alive: its thread, woken on the eleventh vertical blank
// after it slept, and the handler's alternating result.

#include "session_fixture.h"

#include "platform/kernel/kernel.h"
#include "platform/kernel/vblank.h"

namespace {

using KeepAlive = SessionTest;

}  // namespace

TEST_F(KeepAlive, TheHandlerReturnsMinusOneAndZeroInTurn) {
    cNetLoadKeepAlive::resetTicks();
    const int expected[] = {-1, 0, -1, 0, -1, 0};
    for (int r : expected) EXPECT_EQ(cNetLoadKeepAlive::VBlankHandler(2), r);
}

TEST_F(KeepAlive, ElevenBlanksWakeItOnceAndNeverAgainBeforeItSleeps) {
    cNetLoadKeepAlive::start();
    ASSERT_TRUE(cNetLoadKeepAlive::isRunning());
    EXPECT_EQ(KernelIntcHandlerCount(INTC_VBLANK_S), 1);
    for (int i = 0; i < 10; ++i) KernelRaiseIntc(INTC_VBLANK_S);
    EXPECT_EQ(cNetLoadKeepAlive::wakes(), 0);
    KernelRaiseIntc(INTC_VBLANK_S);
    EXPECT_EQ(cNetLoadKeepAlive::wakes(), 1) << "the eleventh";
    // The thread has not run its loop since (the main thread holds the
    // processor), so it has not gone to sleep again.
    for (int i = 0; i < 30; ++i) KernelRaiseIntc(INTC_VBLANK_S);
    EXPECT_EQ(cNetLoadKeepAlive::wakes(), 1);
    cNetLoadKeepAlive::stop();
    EXPECT_FALSE(cNetLoadKeepAlive::isRunning());
    EXPECT_EQ(KernelIntcHandlerCount(INTC_VBLANK_S), 0);
}

TEST_F(KeepAlive, TheClockSourceRaisesTheBlanksItPasses) {
    int before = 0;
    static int blanks = 0;
    blanks = 0;
    const int id = AddIntcHandler(INTC_VBLANK_S, [](int) {
        ++blanks;
        return 0;
    }, 0);
    EnableIntc(INTC_VBLANK_S);
    before = blanks;
    ClockSourceWaitVBlank();
    EXPECT_EQ(blanks, before + 1);
    ClockSourceAdvance(kBusCyclesPerFrame * 5);
    EXPECT_EQ(blanks, before + 6) << "each boundary passed";
    ClockSourceAdvance(kBusCyclesPerFrame / 3);
    EXPECT_LE(blanks, before + 7);
    DisableIntc(INTC_VBLANK_S);
    RemoveIntcHandler(INTC_VBLANK_S, id);
}
