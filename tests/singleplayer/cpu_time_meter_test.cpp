#include "singleplayer/campaign/cpu_time_meter.h"

#include "audio/alias_sequence.h"
#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "platform/kernel/clock_source.h"
#include "platform/kernel/perf_counter.h"

#include <gtest/gtest.h>

namespace {

TEST(CpuTimeMeter, AVirtualFrameIsASixtiethOfASecond) {
    ClockSourceSetMode(ClockMode::Virtual);
    SinglePlayer::CpuTimeMeterEnable();
    EXPECT_EQ(PerfCounterControl(), 0x8008003Eu);
    ClockSourceWaitVBlank();
    SinglePlayer::CpuTimeMeterTick();
    EXPECT_EQ(SinglePlayer::GetCpuTimeMeter().lastCount, 4915200u);
    EXPECT_FLOAT_EQ(SinglePlayer::GetCpuTimeMeter().seconds, 0.016666668f);
    // Restarted: the next frame counts alone.
    ClockSourceWaitVBlank();
    SinglePlayer::CpuTimeMeterTick();
    EXPECT_EQ(SinglePlayer::GetCpuTimeMeter().lastCount, 4915200u);
    SinglePlayer::CpuTimeMeterStop();
    EXPECT_EQ(SinglePlayer::GetCpuTimeMeter().enabled, 0);
    ClockSourceReset();
}

TEST(CpuTimeMeter, ACountWithItsTopBitSetIsUnsigned) {
    EXPECT_NEAR(SinglePlayer::CpuCountSeconds(0x80000000u), 7.281778f, 1e-5f);
    EXPECT_NEAR(SinglePlayer::CpuCountSeconds(0xFFFFFFFFu), 14.563556f, 1e-5f);
}

// The delayed aliases step by the measured frame: a 0.49 s alias is due on
// the 30th update of virtual frames, none steps while paused, and the
// scaled clock stretches the measured time.
TEST(CpuTimeMeter, DelayedAliasesStepByTheMeasuredFrame) {
    ClockSourceSetMode(ClockMode::Virtual);
    SinglePlayer::CpuTimeMeterEnable();
    AliasSequence* s = &AliasSequenceTable()[0];
    // Updates until the alias is due; a sequence without an owner is
    // emptied then.
    const auto updatesUntilDue = [s](int limit) {
        AliasSequenceInsert(s, GodID{0xF1, 1}, 4.9f);
        int updates = 0;
        while (s->head && updates < limit) {
            ClockSourceWaitVBlank();
            SinglePlayer::CpuTimeMeterTick();
            AliasSequencesStep(SinglePlayer::DelayedAliasSeconds(1, 1.0f));
            ++updates;
        }
        return updates;
    };
    EXPECT_EQ(updatesUntilDue(100), 30);
    RunState |= eRunPaused;
    EXPECT_EQ(updatesUntilDue(100), 100) << "paused, nothing steps";
    EXPECT_EQ(s->elapsed, 0.0f);
    RunState &= ~eRunPaused;
    AliasSequencesReset();
    const std::int32_t mode = GameClockMode;
    const float scale = ClockTimeScale;
    GameClockMode = eClockScaled;
    ClockTimeScale = 0.5f;
    EXPECT_EQ(updatesUntilDue(200), 59);
    GameClockMode = mode;
    ClockTimeScale = scale;
    // Without the meter the clock's frame time steps them.
    SinglePlayer::CpuTimeMeterStop();
    EXPECT_FLOAT_EQ(SinglePlayer::DelayedAliasSeconds(1, 2.0f), 2.0f * 16.666666f * 0.001f);
    EXPECT_FLOAT_EQ(SinglePlayer::DelayedAliasSeconds(0, 1.0f), 16.666666f * 0.001f);
    AliasSequencesReset();
    ClockSourceReset();
}

}  // namespace
