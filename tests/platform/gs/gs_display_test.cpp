#include "platform/gs/gs_display.h"

#include "platform/kernel/clock_source.h"

#include <gtest/gtest.h>

namespace {

// Under the virtual clock a frame is one sixtieth of a second whether its
// flip waits for the vertical blank or not, so the game's time never stands
// still while the frame pacing has the wait off.
TEST(GsDisplay, EveryPresentedFrameMovesTheVirtualClockOneSixtieth) {
    const ClockMode mode = ClockSourceMode();
    ClockSourceSetMode(ClockMode::Virtual);
    ClockSourceReset();
    const unsigned frames = GsPresentedFrames();
    GsPresentFrame();
    EXPECT_EQ(ClockSourceNow(), kBusCyclesPerFrame);
    for (int i = 0; i < 3; ++i) GsPresentFrameAtOnce();
    EXPECT_EQ(ClockSourceNow(), 4 * kBusCyclesPerFrame);
    EXPECT_EQ(GsPresentedFrames(), frames + 4);
    GsHoldFrame();
    EXPECT_EQ(ClockSourceNow(), 4 * kBusCyclesPerFrame) << "a held frame is no new frame";
    ClockSourceReset();
    ClockSourceSetMode(mode);
}

}  // namespace
