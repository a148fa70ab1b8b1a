/*
 * Sends a synthetic speech signal through encoder and decoder and measures what survives: pitch,
 * level, spectral envelope, voicing and the activity decision. One helper does the coding and
 * keeps the decoded samples together with one voicing level and one detector flag per frame. The
 * tests index these by the signal's own frame list, so both sides must count the same frames of
 * 160 samples.
 */
#include "voice/speech_codec.h"
#include "voice/speech_frame.h"
#include "voice/speech_tables.h"
#include "speechsignal/speech_quality.h"
#include "speechsignal/speech_signal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct Coded {
    std::vector<std::int16_t> decoded;
    std::vector<float> voicing;  // quantised level per frame
    std::vector<int> active;
};

// Codes and decodes the signal frame by frame with fresh handles; samples beyond the last whole
// frame are dropped. The vector unit mode belongs to no handle, so it is set before the handles
// are created and put back to off at the end, or it would carry over into later tests.
Coded RoundTrip(const SpeechSignal& signal, int mode) {
    SpeechCodecSetVectorUnitMode(mode);
    SpeechCodecHandle *enc = nullptr, *dec = nullptr;
    SpeechEncoderCreate(&enc);
    SpeechDecoderCreate(&dec);
    SpeechVadAttach(enc);
    SpeechVadSetHangover(enc, 800);
    SpeechVadSetThreshold(enc, 175);
    Coded c;
    const std::size_t frames = signal.samples.size() / 160;
    c.decoded.resize(frames * 160);
    for (std::size_t f = 0; f < frames; ++f) {
        std::uint8_t bytes[8];
        SpeechStream s{};
        // The stream uses one pointer for encoder input and decoder output, so it cannot be const.
        s.samples = const_cast<std::int16_t*>(signal.samples.data() + f * 160);
        s.bytes = bytes;
        s.length = 8;
        SpeechEncode(enc, &s);
        std::uint16_t active = 0;
        SpeechVadIsActive(enc, &active);
        c.active.push_back(active);
        SpeechFrameIndices fields;
        SpeechUnpackFrame(s, fields);
        c.voicing.push_back(kSpeechVoicingLevel[fields.field[1] & 7]);
        // Unpacking has already read these 8 bytes; the decoder must start again at the first.
        s.readPos = 0;
        for (int half = 0; half < 2; ++half) {
            // One decoder call yields 80 samples, half a frame, so the second call writes 80
            // further on.
            s.samples = c.decoded.data() + f * 160 + 80 * half;
            SpeechDecode(dec, &s);
        }
    }
    SpeechVadDetach(enc);
    SpeechEncoderDestroy(&enc);
    SpeechDecoderDestroy(&dec);
    SpeechCodecSetVectorUnitMode(eSpeechVuOff);
    return c;
}

}  // namespace

// The reference signal through the codec: what a listener keeps of speech.
TEST(SpeechQuality, ReferenceSignalKeepsPitchLevelAndEnvelope) {
    const SpeechSignal signal = SpeechSignalReference(1, 4.0);
    // Bounds from the first measurement (mode 0: 1.000, 0.17 %, 1.61 dB,
    // 4.39 dB, noise 0.15; mode 1: 1.000, 0.24 %, 1.70 dB, 4.66 dB, 0.29).
    struct Bounds {
        int mode;
        double lsd, noiseVoicing;
    } const bounds[] = {{eSpeechVuOff, 4.8, 0.2}, {eSpeechVuLoadEachCall, 5.0, 0.3}};
    for (const Bounds& b : bounds) {
        const int mode = b.mode;
        const Coded c = RoundTrip(signal, mode);
        const int delay = SpeechQualityDelay(signal.samples, c.decoded, 400);
        const SpeechQuality q = SpeechQualityMeasure(signal, c.decoded, delay);
        std::printf("mode %d: delay %d, F0 within 5%% %.3f (median error %.4f), level %.2f dB, LSD %.2f dB\n", mode,
                    q.delay, q.f0Within5, q.f0MedianError, q.levelMedianDb, q.lsdMeanDb);
        EXPECT_NEAR(delay, 163, 8) << "analysis centre 145 behind plus the synthesis overlap";
        EXPECT_GT(q.voicedFrames, 80);
        EXPECT_GE(q.f0Within5, 0.98);
        EXPECT_LE(q.f0MedianError, 0.005);
        EXPECT_LE(q.levelMedianDb, 2.0);
        EXPECT_LE(q.lsdMeanDb, b.lsd);

        double noise = 0;
        int noiseFrames = 0;
        for (std::size_t f = 0; f < signal.frames.size(); ++f) {
            if (signal.frames[f].kind == SpeechSignalKind::Noise) {
                noise += c.voicing[f];
                ++noiseFrames;
            }
        }
        // Without noise frames the mean below would divide by zero.
        ASSERT_GT(noiseFrames, 0);
        std::printf("mode %d: mean voicing on noise %.3f\n", mode, noise / noiseFrames);
        EXPECT_LE(noise / noiseFrames, b.noiseVoicing) << "noise is coded mostly unvoiced";
    }
}

TEST(SpeechQuality, DetectorFollowsTheTalk) {
    const SpeechSignal signal = SpeechSignalReference(2, 8.0);
    const Coded c = RoundTrip(signal, eSpeechVuLoadEachCall);
    // Talk starts after each long silence; the detector is on within 3 frames.
    int onsets = 0, offsets = 0;
    for (std::size_t f = 1; f < signal.frames.size(); ++f) {
        const bool wasQuiet = signal.frames[f - 1].kind == SpeechSignalKind::Silence;
        // An onset counts only if the detector was off just before. After a pause shorter than the
        // hangover it is still on, which would prove nothing about turning on.
        if (wasQuiet && signal.frames[f].kind == SpeechSignalKind::Voiced && !c.active[f - 1]) {
            bool on = false;
            for (std::size_t k = f; k <= f + 3; ++k) on = on || c.active[k];
            EXPECT_TRUE(on) << "onset at frame " << f;
            ++onsets;
        }
        // The long silence: off 40 frames after the last talk (the hangover of 800 ms).
        if (signal.frames[f - 1].kind != SpeechSignalKind::Silence && signal.frames[f].kind == SpeechSignalKind::Silence &&
            f + 60 < signal.frames.size() && signal.frames[f + 60].kind == SpeechSignalKind::Silence) {
            std::size_t off = f;
            while (off < signal.frames.size() && c.active[off]) ++off;
            // 800 ms are 40 frames of 20 ms. The upper bound leaves four frames for the detector
            // to see that the speech has ended.
            EXPECT_GE(off - f, 40u);
            EXPECT_LE(off - f, 44u);
            ++offsets;
        }
    }
    // The exact counts keep the test from passing when the loop finds no onset or pause to check.
    EXPECT_EQ(onsets, 2);
    EXPECT_EQ(offsets, 2);
}
