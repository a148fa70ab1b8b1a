/*
 * Runs synthetic signals through the speech encoder's analysis and checks the pitch, voicing, gain
 * and energy that come out. Feed cuts a signal into 160-sample frames and calls
 * SpeechEncoderAnalyse on one SpeechEncoderState, which must be initialised first and carries
 * history between frames. The other tests call the onset search directly and attach a voice
 * activity detector to the encoder.
 */
#include "voice/speech_encoder.h"
#include "voice/speech_pitch.h"
#include "voice/speech_vad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Feeds frames of a signal; returns the last frame's parameters.
template <typename Signal>
SpeechFrameParams Feed(SpeechEncoderState& s, int frames, Signal signal, const SpeechEffort& effort = kSpeechFullEffort) {
    // n runs on across frames, so the signal has no jump at frame edges, and is called once per
    // sample in order, which signals with their own memory rely on. A new call to Feed starts
    // again at 0.
    SpeechFrameParams p{};
    std::int16_t x[160];
    long n = 0;
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 160; ++i, ++n) x[i] = signal(n);
        SpeechEncoderAnalyse(s, x, effort, p);
    }
    return p;
}

// Exact float comparison is intended: a period must be a table entry or the half sum of two
// neighbours, computed by this same expression. The last entry has no right neighbour, hence the
// bound check.
bool OnGridOrMidpoint(float p) {
    for (int i = 0; i < kSpeechCandidateCount; ++i) {
        if (p == kSpeechCandidatePeriod[i]) return true;
        if (i + 1 < kSpeechCandidateCount && p == (kSpeechCandidatePeriod[i] + kSpeechCandidatePeriod[i + 1]) * 0.5f) return true;
    }
    return false;
}

}  // namespace

TEST(SpeechEncoder, TonesAndPulseTrainsGiveTheirPeriod) {
    for (const SpeechEffort& effort : {kSpeechFullEffort, kSpeechReducedEffort}) {
        SpeechEncoderState s;
        SpeechEncoderInit(s);
        const SpeechFrameParams p = Feed(s, 10, [](long n) {
            // A sine of period 40 also repeats after 80 samples, so the search could settle on a
            // multiple.
            return static_cast<std::int16_t>(8000 * std::sin(6.283185307179586 * static_cast<double>(n) / 40));
        }, effort);
        EXPECT_NEAR(p.pitch, 40, 1.0) << "not 20 or 80";
    }
    // Glottal-like pulse trains are voiced and keep their period.
    for (double period : {36.0, 53.0, 80.0}) {
        SpeechEncoderState s;
        SpeechEncoderInit(s);
        double g1 = 0, g2 = 0, prev = 0;
        const SpeechFrameParams p = Feed(s, 12, [&](long n) {
            // One sample per period is 1. Two 0.9 recursions and a difference shape it into a
            // decaying pulse, and the captured variables keep the ringing going across frames.
            const double e = std::fmod(static_cast<double>(n), period) < 1 ? 1 : 0;
            g1 = e + 0.9 * g1;
            g2 = g1 + 0.9 * g2;
            const double y = g2 - prev;
            prev = g2;
            return static_cast<std::int16_t>(3000 * y);
        });
        EXPECT_NEAR(p.pitch, period, 0.03 * period);
        EXPECT_GT(p.voicing, 0.8f) << period;
    }
}

TEST(SpeechEncoder, SilenceGivesAGridPeriodAndNoVoicing) {
    SpeechEncoderState s;
    SpeechEncoderInit(s);
    for (int f = 0; f < 6; ++f) {
        // One frame at a time, so the first frames after initialisation are checked too. Zero
        // energy is where a logarithm or a normalising division would give infinity or NaN.
        const SpeechFrameParams p = Feed(s, 1, [](long) { return std::int16_t{0}; });
        EXPECT_TRUE(OnGridOrMidpoint(s.pitchTrack[0])) << s.pitchTrack[0];
        EXPECT_EQ(p.voicing, 0);
        EXPECT_TRUE(std::isfinite(p.gain));
        EXPECT_GE(p.pitch, 8);
        EXPECT_LE(p.pitch, 160);
        for (float t : p.theta) EXPECT_TRUE(std::isfinite(t));
        EXPECT_EQ(s.energy, 0);
    }
}

TEST(SpeechEncoder, OnsetOffsetStaysInRange) {
    std::mt19937 rng(3);
    SpeechOnset o{};
    float x[161];
    for (int round = 0; round < 500; ++round) {
        const int onset = static_cast<int>(rng() % 161);
        const float loud = static_cast<float>(rng() % 20000);
        // Noise at level 10 jumps to loud at onset. Onset 160 leaves a single loud sample, and a
        // loud below 10 makes the level drop instead.
        for (int i = 0; i < 161; ++i) x[i] = (i >= onset ? loud : 10.0f) * (static_cast<float>(rng() % 2001) / 1000 - 1);
        for (int length : {161, 181, 201, 221, 241, 261}) {
            const int offset = SpeechOnsetOffset(o, x, length);
            EXPECT_GE(offset, -40);
            EXPECT_LE(offset, 40);
            // For length 161 this allows 65, so the limit of 40 governs; from 221 on it is
            // tighter, at 35, and for 261 only 15 remains.
            EXPECT_LE(std::abs(offset), 145 - length / 2) << "the window never passes the newest sample";
        }
    }
    SpeechOnset quiet{};
    for (float& v : x) v = 0;
    EXPECT_EQ(SpeechOnsetOffset(quiet, x, 161), 0) << "nothing beats the 0.16 ratio";
    EXPECT_EQ(quiet.lastPos, 0);
}

TEST(SpeechEncoder, FeedsAnAttachedDetectorOncePerFrame) {
    SpeechEncoderState s;
    SpeechEncoderInit(s);
    // The detector and encoder hold plain pointers to these locals, so they must outlive the Feed
    // call.
    SpeechVad vad{};
    SpeechVadTracker tracker;
    SpeechVadHistogram histogram;
    SpeechVadTrackerInit(tracker);
    SpeechVadHistogramInit(histogram);
    vad.tracker = &tracker;
    vad.histogram = &histogram;
    s.detector = &vad;
    const SpeechFrameParams p = Feed(s, 3, [](long n) { return static_cast<std::int16_t>(n % 80 < 40 ? 9000 : -9000); });
    EXPECT_EQ(tracker.warmup, 1);
    // The detector must see the same energy and voicing that the encoder keeps for the frame.
    EXPECT_FLOAT_EQ(vad.energy, s.energy);
    EXPECT_GT(vad.energy, 1e7f);
    EXPECT_FLOAT_EQ(vad.voicing, s.prevVoicing);
    EXPECT_GE(p.pitch, 8);
}
