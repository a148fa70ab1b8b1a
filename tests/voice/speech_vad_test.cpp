/*
 * Drives the activity detector directly with energy and voicing values, one update per frame,
 * without coding audio. The fixture hangs a tracker and a histogram on the detector, and their
 * state carries over from frame to frame. Most results therefore depend on the order and number of
 * frames fed, usually a quiet stretch first and then a loud one.
 */
#include "voice/speech_vad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A detector with voice chat's settings and a quiet history behind it.
class Detector : public testing::Test {
protected:
    // Also called inside tests to begin a new case. It re-initialises the tracker and histogram
    // and restores the settings, but does not touch vad.active.
    void SetUp() override {
        SpeechVadTrackerInit(tracker);
        SpeechVadHistogramInit(histogram);
        vad.tracker = &tracker;
        vad.histogram = &histogram;
        vad.threshold = 175;
        vad.hangover = 800;
    }
    void Feed(float energy, float voicing, int frames) {
        for (int i = 0; i < frames; ++i) SpeechVadUpdate(vad, energy, voicing);
    }

    SpeechVadTracker tracker;
    SpeechVadHistogram histogram;
    SpeechVad vad{};
};

// The level is logarithmic: a factor of 10^6 in energy adds 170, or 28.3 per factor of ten.
constexpr float kQuiet = 100.0f;  // level 56.7
constexpr float kLoud = 1e8f;     // level 226.7

}  // namespace

TEST_F(Detector, OneLoudFrameNeverActivates) {
    Feed(kQuiet, 0, 20);
    for (int i = 0; i < 5; ++i) {
        Feed(kLoud, 1, 1);
        EXPECT_EQ(vad.active, 0);
        Feed(kQuiet, 0, 3);
        EXPECT_EQ(vad.active, 0);
    }
    Feed(kLoud, 1, 1);
    EXPECT_EQ(vad.active, 0);
    Feed(kLoud, 1, 1);
    EXPECT_EQ(vad.active, 1) << "the second frame in a row";
}

TEST_F(Detector, HangoverCountsFramesAfterTheLastDetection) {
    for (int ms : {800, 90, 0}) {
        SetUp();
        vad.hangover = static_cast<std::uint16_t>(ms);
        // At 20 ms a frame, 800 ms are 40 frames, and 90 ms are 4.5, rounded up to 5.
        const int frames = ms == 800 ? 40 : 5;  // 0 acts as 90
        Feed(kQuiet, 0, 20);
        Feed(kLoud, 1, 10);
        ASSERT_EQ(vad.active, 1);
        for (int i = 1; i <= frames; ++i) {
            Feed(kQuiet, 0, 1);
            EXPECT_EQ(vad.active, 1) << ms << " frame " << i;
        }
        Feed(kQuiet, 0, 1);
        EXPECT_EQ(vad.active, 0) << ms;
        // The detector writes the replacement for 0 back into the setting.
        EXPECT_EQ(vad.hangover, ms ? ms : 90);
    }
}

TEST_F(Detector, ThresholdDecidesTheOnLevel) {
    // Level of 1e6 is 170: enough to qualify (132.5) but not to turn on at 175.
    Feed(kQuiet, 0, 20);
    Feed(1e6f, 1, 10);
    EXPECT_EQ(vad.active, 0);
    vad.threshold = 0;  // acts as 1
    Feed(1e6f, 1, 2);
    EXPECT_EQ(vad.threshold, 1);
    EXPECT_EQ(vad.active, 1);
}

TEST_F(Detector, SilenceFloorInAndAfterWarmup) {
    const float f0 = tracker.floor;
    SpeechVadUpdate(vad, 0, 0);
    // Zero energy counts as 1, so the floor moves towards 1 and never to 0: with weight 0.9 during
    // warm-up, 0.35 afterwards.
    EXPECT_FLOAT_EQ(tracker.floor, 0.1f * f0 + 0.9f);
    // The counter reads -1 after one update and 1 after three, then stays there.
    EXPECT_EQ(tracker.warmup, -1);
    SpeechVadUpdate(vad, 0, 0);
    SpeechVadUpdate(vad, 0, 0);
    EXPECT_EQ(tracker.warmup, 1);
    const float f = tracker.floor;
    SpeechVadUpdate(vad, 0, 0);
    EXPECT_FLOAT_EQ(tracker.floor, 0.65f * f + 0.35f);
    EXPECT_EQ(tracker.warmup, 1);
    EXPECT_EQ(SpeechVadLevel(0), 0);
    // The floor never rises above its start.
    Feed(1e12f, 0, 200);
    EXPECT_LE(tracker.floor, 5059644.0f);
}

TEST_F(Detector, SpeechLevelHistogramAndFullScale) {
    Feed(kQuiet, 0, 20);
    Feed(kLoud, 0.9f, 30);
    EXPECT_GT(histogram.speechLevel, 200);
    EXPECT_EQ(histogram.idle, 0);
    // The histogram takes the level as a byte: 255 is the top bin, and a
    // full-scale frame's 256 wraps to bin 0.
    const struct {
        // A bin spans 8 levels: 255 / 8 is bin 31, and 256 as a byte is 0, bin 0.
        float energy;
        int bin;
    } levels[] = {{1.0e9f, 31}, {1.07e9f, 0}};
    for (const auto& c : levels) {
        SetUp();
        Feed(kQuiet, 0, 20);
        Feed(c.energy, 1, 30);
        EXPECT_GT(histogram.bins[c.bin], 0.5f) << c.energy;
        EXPECT_EQ(histogram.bins[31 - c.bin], 0) << c.energy;
        EXPECT_GT(vad.active, 0) << "the detection itself takes the level unwrapped";
    }
    // Idle: 85 decays, then the bins stay.
    Feed(kQuiet, 0, 200);
    EXPECT_EQ(histogram.idle, 85);
    const float kept = histogram.bins[0];
    Feed(kQuiet, 0, 10);
    EXPECT_EQ(histogram.bins[0], kept);
    // Of the 30 loud frames the first is not yet a detection. The other 29 each add 1/32 of the
    // remainder, about 0.60 in all, and 85 decays by 0.992 leave about 0.30.
    EXPECT_NEAR(kept, std::pow(0.992f, 85) * (1 - std::pow(0.96875f, 29)), 0.02);
}
