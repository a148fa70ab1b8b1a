/*
 * Checks how packed 8-byte speech frames turn into samples. FieldsOf fills a frame's indices,
 * Frame packs them, and Talker or a test's own stream hands the bytes to SpeechDecoderDecode,
 * which produces 80 samples a call. A frame therefore takes two calls, and its SpeechDecoderState
 * has to be kept between them and from frame to frame, since pitch, voicing and the cross-fade
 * tail carry over. The mixing test runs several states and streams through SpeechDecoderDecodeMix
 * into one shared buffer.
 */
#include "voice/speech_decoder.h"
#include "voice/speech_frame.h"
#include "voice/speech_numerics.h"
#include "speechsignal/speech_quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// One frame's 8 bytes from its fields.
struct Frame {
    std::uint8_t bytes[8];
    // The zeroed local stream starts at bit 0, so the frame's 64 bits fill the whole array, which
    // holds indeterminate values until then.
    explicit Frame(const SpeechFrameIndices& f) {
        SpeechStream s{};
        s.bytes = bytes;
        s.length = 8;
        SpeechPackFrame(f, s);
    }
};

// The low three bits of voicing pick the level and adding 8 sets the first-half flag, so 7 + 8 is
// the top level with the flag. Fields not named here stay at index 0.
SpeechFrameIndices FieldsOf(std::uint32_t gain, std::uint32_t voicing, std::uint32_t pitch) {
    SpeechFrameIndices f{};
    f.field[0] = gain;
    f.field[1] = voicing;
    f.field[2] = pitch;
    return f;
}

struct Talker {
    SpeechDecoderState state;
    std::int16_t out[160];
    SpeechStream stream{};
    Talker() { SpeechDecoderInit(state); }
    void Decode(std::uint8_t* bytes, float* extra = nullptr) {
        stream.bytes = bytes;
        stream.length = 8;
        stream.readPos = 0;
        stream.readBit = 0;
        // The state remembers which half comes next, so both halves must run before new bytes are
        // passed in.
        for (int half = 0; half < 2; ++half) {
            stream.samples = out + 80 * half;
            SpeechDecoderDecode(state, stream, extra);
        }
    }
};

double Rms(const std::int16_t* x, long n) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += static_cast<double>(x[i]) * x[i];
    return std::sqrt(s / n);
}

}  // namespace

TEST(SpeechDecoder, VoicedFramesUseExactHarmonicsAndNoNoise) {
    // Level 1.0 with the first-half flag: h = 1 and no random phases.
    Talker t;
    Frame f(FieldsOf(40, 7 + 8, 255));
    t.stream.bytes = f.bytes;
    t.stream.length = 8;
    t.stream.samples = t.out;
    SpeechDecoderDecode(t.state, t.stream, nullptr);
    // Pitch index 255 is a period of 8 samples, so harmonics lie 512 / 8 = 64 bins apart and only
    // 64, 128 and 192 stay below 256.
    EXPECT_EQ(t.state.compCount, 3) << "pitch 8: the 4th harmonic would reach bin 256";
    EXPECT_FLOAT_EQ(t.state.compSpacing, 64);
    EXPECT_EQ(t.state.seed, 1);
    EXPECT_EQ(t.out[0], 0) << "cross-faded from a zero tail";
}

TEST(SpeechDecoder, UnvoicedFramesSpreadComponentsWithRandomPhases) {
    // Period 8 spaces harmonics 64 bins apart and 33 components share each, giving 3 * 33 = 99.
    // Period 160 spaces them 3.2 bins apart with one component each: the 79th lies at 252.8 and an
    // 80th would reach 256.
    struct Case {
        std::uint32_t pitch;
        int components;
        int perHarmonic;
    } cases[] = {{255, 99, 33}, {0, 79, 1}};
    for (const Case& c : cases) {
        Talker t;
        t.state.prevPitch = SpeechPitchOfIndex(static_cast<int>(c.pitch));  // the first half keeps the pitch
        Frame f(FieldsOf(40, 0, c.pitch));
        t.stream.bytes = f.bytes;
        t.stream.length = 8;
        t.stream.samples = t.out;
        SpeechDecoderDecode(t.state, t.stream, nullptr);
        EXPECT_EQ(t.state.compCount, c.components) << c.pitch;
        EXPECT_NEAR(t.state.compSpacing * c.perHarmonic, 512.0f / SpeechPitchOfIndex(static_cast<int>(c.pitch)), 1e-3);
        // Replays the generator from the starting seed, one step per component; a skipped or extra
        // draw would leave a different value.
        std::int32_t seed = 1;
        for (int i = 0; i < c.components; ++i) seed = SpeechRandom(seed);
        EXPECT_EQ(t.state.seed, seed) << "every component drew a phase";
    }
}

TEST(SpeechDecoder, HalvesMoveTheCursorOnlyOnTheSecondCall) {
    Talker t;
    // Two frames long on purpose: in an 8-byte ring the cursor would wrap to 0 after a frame and
    // look as if it had not moved.
    std::uint8_t ring[16];
    Frame a(FieldsOf(50, 7, 100)), b(FieldsOf(30, 0, 20));
    std::memcpy(ring, a.bytes, 8);
    std::memcpy(ring + 8, b.bytes, 8);
    t.stream.bytes = ring;
    t.stream.length = 16;
    t.stream.samples = t.out;
    float extra[25];
    SpeechDecoderDecode(t.state, t.stream, extra);
    EXPECT_EQ(t.stream.readPos, 0);
    EXPECT_EQ(t.stream.produced, 80);
    EXPECT_EQ(t.state.halfFlag, 0);
    EXPECT_FLOAT_EQ(extra[0], t.state.frame.gain);
    EXPECT_EQ(extra[1], 1.0f) << "the predictor's leading 1";
    // extra holds the gain at 0, the predictor from its leading 1 at 1 to 12, and the twelve
    // reflection coefficients at 13 to 24. Stepping the latter up must give the former again; the
    // predictor's last coefficient is not stored.
    float k[13];
    k[0] = 0;
    for (int i = 1; i <= 12; ++i) k[i] = extra[12 + i];
    float a2[13];
    SpeechStepUp(k, a2);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(extra[1 + i], a2[i], 1e-5);
    SpeechDecoderDecode(t.state, t.stream, extra);
    EXPECT_EQ(t.stream.readPos, 8);
    EXPECT_EQ(t.state.halfFlag, 1);
    EXPECT_NEAR(t.state.prevPitch, SpeechPitchOfIndex(100), 1e-4);
    EXPECT_EQ(t.state.prevVoicing, 1.0f);
    EXPECT_EQ(t.state.position, 80.0f);
}

TEST(SpeechDecoder, RandomFramesDecodeToFiniteBoundedSamples) {
    std::mt19937 rng(7);
    Talker t;
    std::uint8_t bytes[8];
    for (int i = 0; i < 10000; ++i) {
        // All zeros, all ones and all zeros again put the extreme indices next to each other;
        // random bytes follow on the same state, so any damage would carry forward.
        if (i < 3) {
            std::memset(bytes, i == 1 ? 0xFF : 0, 8);
        } else {
            for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
        }
        t.Decode(bytes);
        // The float state is checked because the samples cannot show a fault: SpeechToSample turns
        // a NaN into 0.
        for (float v : t.state.tail) ASSERT_TRUE(std::isfinite(v)) << i;
        for (float v : t.state.amp) ASSERT_TRUE(std::isfinite(v)) << i;
        ASSERT_TRUE(std::isfinite(t.state.phase0));
    }
}

TEST(SpeechDecoder, MixAgreesWithSeparateDecodesAndSaturates) {
    // Three talkers with steady frames; their mix and their separate decodes.
    Talker solo[3], mixed[3];
    const SpeechFrameIndices frames[3] = {FieldsOf(45, 7 + 8, 120), FieldsOf(40, 3 + 8, 80), FieldsOf(35, 0, 160)};
    std::vector<std::int16_t> sum, mix;
    for (int round = 0; round < 12; ++round) {
        std::int16_t part[160] = {};
        for (int t = 0; t < 3; ++t) {
            Frame f(frames[t]);
            solo[t].Decode(f.bytes);
            // Dividing by 4 before adding matches the mixGain of 0.25 below and keeps the sum in
            // 16 bits: three talkers reach at most 3 * 8192 = 24576.
            for (int n = 0; n < 160; ++n) part[n] = static_cast<std::int16_t>(part[n] + solo[t].out[n] / 4);
        }
        sum.insert(sum.end(), part, part + 160);
        Frame f0(frames[0]), f1(frames[1]), f2(frames[2]);
        std::uint8_t* bytes[3] = {f0.bytes, f1.bytes, f2.bytes};
        SpeechDecoderState* states[3] = {&mixed[0].state, &mixed[1].state, &mixed[2].state};
        SpeechStream streams[3]{};
        SpeechStream* sp[3] = {&streams[0], &streams[1], &streams[2]};
        std::int16_t out[160];
        for (int t = 0; t < 3; ++t) {
            streams[t].bytes = bytes[t];
            streams[t].length = 8;
            mixed[t].state.mixGain = 0.25f;
        }
        for (int half = 0; half < 2; ++half) {
            // All three streams point at the same 80 samples, where the mix is written.
            for (int t = 0; t < 3; ++t) streams[t].samples = out + 80 * half;
            SpeechDecoderDecodeMix(states, sp, nullptr, 3);
        }
        for (int t = 0; t < 3; ++t) EXPECT_EQ(streams[t].readPos, 0) << "a whole frame each (ring of 8)";
        mix.insert(mix.end(), out, out + 160);
    }
    // Random phases differ between the two ways: compare level and envelope.
    const long from = 160 * 3, to = 160 * 11;
    // Frames 3 to 10 are compared, leaving out the start-up from empty state. A limit of 2 dB
    // allows an RMS ratio of about 1.26.
    EXPECT_NEAR(20 * std::log10(Rms(mix.data() + from, to - from) / Rms(sum.data() + from, to - from)), 0, 2.0);
    double lsd = 0;
    int count = 0;
    // Centres run from sample 640 to 1600 in steps of a frame, seven in all, so 160 samples on
    // either side stay inside the compared span.
    for (long centre = from + 160; centre + 160 <= to; centre += 160) {
        double a[128], b[128];
        ASSERT_TRUE(SpeechQualityEnvelope(mix, centre, a));
        ASSERT_TRUE(SpeechQualityEnvelope(sum, centre, b));
        double d = 0;
        for (int k = 0; k < 128; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
        lsd += std::sqrt(d / 128);
        ++count;
    }
    EXPECT_LT(lsd / count, 4.0) << "the mix has the talkers' spectral envelope";

    // Four loud talkers at gain 1 pass 16 bits: the mix saturates.
    Talker loud[4];
    SpeechDecoderState* states[4];
    SpeechStream streams[4]{};
    SpeechStream* sp[4];
    std::int16_t out[80];
    Frame f(FieldsOf(63, 7 + 8, 200));
    bool clipped = false;
    // Each round is one half frame, so six rounds decode three frames. The four streams can share
    // f's bytes because decoding only reads them, while each keeps its own cursor.
    for (int round = 0; round < 6; ++round) {
        for (int t = 0; t < 4; ++t) {
            states[t] = &loud[t].state;
            streams[t].bytes = f.bytes;
            streams[t].length = 8;
            streams[t].samples = out;
            sp[t] = &streams[t];
        }
        SpeechDecoderDecodeMix(states, sp, nullptr, 4);
        for (std::int16_t v : out) clipped = clipped || v == 32767 || v == -32768;
    }
    EXPECT_TRUE(clipped);
}

TEST(SpeechDecoder, SampleConversionSaturates) {
    // Half is added before truncation: 1.6 becomes 2.1 and gives 2, but -1.6 becomes -1.1 and
    // gives -1. Values beyond 16 bits clamp to the nearest limit.
    EXPECT_EQ(SpeechToSample(0.4f), 0);
    EXPECT_EQ(SpeechToSample(1.6f), 2);
    EXPECT_EQ(SpeechToSample(-1.6f), -1) << "(int)(x + 0.5) truncates towards zero";
    EXPECT_EQ(SpeechToSample(1e9f), 32767);
    EXPECT_EQ(SpeechToSample(-1e9f), -32768);
    EXPECT_EQ(SpeechToSample(NAN), 0);
}
