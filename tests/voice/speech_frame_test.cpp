/*
 * Checks the 64-bit speech frame from both ends: its bit layout in a ring of bytes, and the
 * quantisers that turn parameters into field indices and back. SpeechQuantise also rewrites its
 * parameters and the previous voicing with the values a decoder will rebuild, so a round trip can
 * be compared closely with them. The last tests hold the codebooks behind those indices to their
 * ranges and require the trainer to repeat its result exactly.
 */
#include "voice/speech_frame.h"
#include "voice/speech_tables.h"
#include "speechtrain/speech_trainer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Values go in from field 0 and the rest stay 0. Nothing bounds i, so a list may not be longer
// than the field array.
SpeechFrameIndices Fields(std::initializer_list<std::uint32_t> v) {
    SpeechFrameIndices f{};
    int i = 0;
    for (std::uint32_t x : v) f.field[i++] = x;
    return f;
}

// Each value fits its field's width. Fields 12 and 14 are zero bits wide, so they must be 0 here
// to compare equal after unpacking.
const SpeechFrameIndices kExample = Fields({42, 9, 195, 17, 5, 31, 9, 3, 6, 20, 2, 11, 0, 27, 0, 0, 0});

// The stream only points at the caller's bytes, and both cursors start at byte 0, bit 0. length is
// where they wrap.
SpeechStream Ring(std::uint8_t* bytes, std::uint16_t length) {
    SpeechStream s{};
    s.bytes = bytes;
    s.length = length;
    return s;
}

}  // namespace

TEST(SpeechFramePacking, ExampleFramePacksToItsBytes) {
    int offset = 0;
    const int expected[17] = {0, 6, 10, 18, 23, 28, 33, 37, 42, 45, 50, 52, 57, 57, 62, 62, 63};
    // The expected values are start bits, so two equal neighbours, such as 57 and 57, mark a field
    // with no bits.
    for (int i = 0; i < kSpeechFieldCount; ++i) {
        EXPECT_EQ(offset, expected[i]) << i;
        offset += kSpeechFieldWidth[i];
    }
    EXPECT_EQ(offset, 64);

    std::uint8_t bytes[10];
    std::memset(bytes, 0xFF, sizeof bytes);  // stale bytes must not leak
    SpeechStream s = Ring(bytes, 10);
    SpeechPackFrame(kExample, s);
    // Fields go in lowest bit first. Byte 0 holds 42 in its low six bits and the low two bits of 9
    // above them: 42 + 64 = 0x6A. Byte 1 takes the remaining 2 and the low six bits of 195, 3 <<
    // 2, which gives 0x0E.
    const std::uint8_t want[8] = {0x6A, 0x0E, 0xC7, 0xF2, 0x73, 0x98, 0xBA, 0x36};
    EXPECT_EQ(0, std::memcmp(bytes, want, 8));
    EXPECT_EQ(bytes[8], 0xFF) << "the next byte is untouched";
    EXPECT_EQ(s.writePos, 8);
    EXPECT_EQ(s.writeBit, 0);

    SpeechFrameIndices back;
    SpeechUnpackFrame(s, back);
    for (int i = 0; i < kSpeechFieldCount; ++i) EXPECT_EQ(back.field[i], kExample.field[i]) << i;
    EXPECT_EQ(s.readPos, 8);
}

TEST(SpeechFramePacking, UnalignedFramesSpanNineBytesAndRingsWrap) {
    std::uint8_t bytes[12];
    std::memset(bytes, 0xFF, sizeof bytes);
    SpeechStream s = Ring(bytes, 12);
    // Starting at bit 3, the 64 bits end at bit 3 of byte 8, so nine bytes are touched. The low
    // three bits of byte 0 must survive and byte 9 must stay as it was.
    s.writeBit = 3;
    s.readBit = 3;
    bytes[0] = 0x05;  // the three bits before the frame belong to someone else
    SpeechPackFrame(kExample, s);
    EXPECT_EQ(s.writePos, 8);
    EXPECT_EQ(s.writeBit, 3);
    EXPECT_EQ(bytes[0] & 7, 5);
    EXPECT_EQ(bytes[9], 0xFF);
    SpeechFrameIndices back;
    SpeechUnpackFrame(s, back);
    for (int i = 0; i < kSpeechFieldCount; ++i) EXPECT_EQ(back.field[i], kExample.field[i]) << i;
    EXPECT_EQ(s.readPos, 8);
    EXPECT_EQ(s.readBit, 3);

    // An 8-byte ring holds one frame; both cursors come back to 0 each time.
    std::uint8_t ring[8];
    SpeechStream r = Ring(ring, 8);
    for (int round = 0; round < 3; ++round) {
        SpeechFrameIndices f = kExample;
        // A different gain each round shows that the frame just written is read, not the one left
        // from the round before.
        f.field[0] = static_cast<std::uint32_t>(round);
        SpeechPackFrame(f, r);
        EXPECT_EQ(r.writePos, 0);
        SpeechUnpackFrame(r, back);
        EXPECT_EQ(r.readPos, 0);
        EXPECT_EQ(back.field[0], static_cast<std::uint32_t>(round));
    }
    // A frame starting at bit 5 of the last byte wraps into byte 0.
    std::uint8_t ring10[10] = {};
    r = Ring(ring10, 10);
    // Byte 9, bit 5 is bit 77. Adding 64 gives 141, which wraps at 80 to 61: byte 7, bit 5.
    r.writePos = r.readPos = 9;
    r.writeBit = r.readBit = 5;
    SpeechPackFrame(kExample, r);
    EXPECT_EQ(r.writePos, 7);
    EXPECT_EQ(r.writeBit, 5);
    SpeechUnpackFrame(r, back);
    for (int i = 0; i < kSpeechFieldCount; ++i) EXPECT_EQ(back.field[i], kExample.field[i]) << i;
}

TEST(SpeechQuantisers, PitchScale) {
    // The scale is geometric and runs backwards, from 160 samples at index 0 to 8 at index 255.
    // Index 128 gives 160 * (1/20)^(128/255), about 35.57. Periods outside the range clamp to the
    // end indices.
    EXPECT_EQ(SpeechPitchIndex(8.0f), 255);
    EXPECT_EQ(SpeechPitchIndex(160.0f), 0);
    EXPECT_EQ(SpeechPitchIndex(200.0f), 0);
    EXPECT_EQ(SpeechPitchIndex(1.0f), 255);
    EXPECT_NEAR(SpeechPitchOfIndex(128), 35.5675, 1e-3);
    EXPECT_NEAR(SpeechPitchOfIndex(0), 159.9999, 1e-3);
    EXPECT_NEAR(SpeechPitchOfIndex(255), 8.0, 1e-3);
}

TEST(SpeechQuantisers, NearestLevelTiesGoLow) {
    // 0.5 and 1.5 are exact in binary, so these are true ties; a value above the top level takes
    // the last index.
    const float levels[3] = {0, 1, 2};
    EXPECT_EQ(SpeechNearestLevel(levels, 3, 0.5f), 0);
    EXPECT_EQ(SpeechNearestLevel(levels, 3, 1.5f), 1);
    EXPECT_EQ(SpeechNearestLevel(levels, 3, 1.6f), 2);
    EXPECT_EQ(SpeechNearestLevel(kSpeechGainLevel, kSpeechGainLevels, 100.0f), 63);
}

TEST(SpeechQuantisers, VoicingFieldAndFirstHalfFlag) {
    // The flag, worth 8, is set when the first half's voicing is nearer the new level than the
    // previous value. In the first row the distances are 0 and 1, giving 7 + 8; in the second they
    // are 1 and 0, giving 7.
    struct Case {
        float voicing, firstHalf, prev;
        std::uint32_t field;
        float firstHalfAfter;
    } cases[] = {
        {1.0f, 1.0f, 0.0f, 7 + 8, 1.0f},        // the first half is nearer this level
        {1.0f, 0.0f, 0.0f, 7, 0.0f},            // nearer the previous one
        {0.45f, 0.45f, 0.45f, 3, 0.45f},        // the previous value is nearer still
    };
    for (const Case& c : cases) {
        SpeechFrameParams p{};
        p.voicing = c.voicing;
        p.firstHalfVoicing = c.firstHalf;
        p.pitch = 100;
        float prev = c.prev;
        SpeechFrameIndices f;
        SpeechQuantise(p, prev, 2, f);
        EXPECT_EQ(f.field[1], c.field) << c.voicing << " " << c.firstHalf;
        // The previous voicing becomes the quantised level, not the input, so that the next
        // frame's choice rests on a value the decoder also has.
        EXPECT_EQ(prev, kSpeechVoicingLevel[c.field & 7]);
        EXPECT_FLOAT_EQ(p.firstHalfVoicing, c.firstHalfAfter);
    }
    // Flag tie: the level and the previous value equally far from the first half.
    SpeechFrameParams p{};
    p.voicing = 1.0f;
    p.firstHalfVoicing = 0.5f;
    float prev = 0.0f;
    SpeechFrameIndices f;
    SpeechQuantise(p, prev, 2, f);
    // Both distances are 0.5, and the flag stays clear: the new level has to be strictly nearer.
    EXPECT_EQ(f.field[1], 7u);
}

TEST(SpeechQuantisers, ZeroFrameDecodes) {
    SpeechFrameIndices zero{};
    SpeechFrameParams p;
    // With the flag clear, the first half takes the previous voicing passed in, here 0.429.
    SpeechDequantise(zero, 100.0f, 0.429f, p);
    EXPECT_FLOAT_EQ(p.gain, -2.67846f);
    EXPECT_EQ(p.voicing, 0);
    EXPECT_FLOAT_EQ(p.firstHalfVoicing, 0.429f) << "the previous level";
    EXPECT_NEAR(p.pitch, 159.9999, 1e-3);
    const SpeechCodebooks& b = kSpeechCodebooks;
    // Pair 0 of the unvoiced set: its entry 0 plus book A or B entry 0, plus the mean.
    const SpeechTwoStageBook& p0 = b.pair0[kSpeechUnvoicedSet];
    // The first-stage entry decides which second-stage book applies, so no bit in the frame is
    // spent on that choice.
    const float* q = b.UsesBookB(kSpeechUnvoicedSet, 0, 0) ? p0.bookB[0] : p0.bookA[0];
    // c and s form a rotation with a scale. The two lines below undo it: with c = 4 and s = 0, n
    // is 16 and the second-stage vector is simply divided by 4.
    const float c = p0.transform[0][0], s = p0.transform[0][1], n = c * c + s * s;
    EXPECT_NEAR(p.theta[0], p0.first[0][0] + (c * q[0] - s * q[1]) / n + b.mean[1][0], 1e-5);
    EXPECT_NEAR(p.theta[1], p0.first[0][1] + (s * q[0] + c * q[1]) / n + b.mean[1][1], 1e-5);
}

TEST(SpeechQuantisers, FirstHalfPitchRule) {
    // The arguments are two pitches, then their two voicings in the same order. 100 and 110 are
    // close enough to average, while 100 and 60 are too far apart and voicing decides.
    EXPECT_FLOAT_EQ(SpeechFirstHalfPitch(100, 110, 0.5f, 0.5f), 105);  // close: the mean
    EXPECT_FLOAT_EQ(SpeechFirstHalfPitch(100, 60, 1.0f, 0.0f), 100);   // the more voiced frame's pitch
    EXPECT_FLOAT_EQ(SpeechFirstHalfPitch(100, 60, 0.0f, 1.0f), 60);
    EXPECT_FLOAT_EQ(SpeechFirstHalfPitch(10, 20, 0.0f, 0.05f), 20);    // short and barely voiced: the longer
    // This row sets the exception apart from the general rule: the more voiced side has 10, yet 20
    // is chosen, because the pitches are short and the voicing is only 0.05.
    EXPECT_FLOAT_EQ(SpeechFirstHalfPitch(20, 10, 0.0f, 0.05f), 20);
    EXPECT_FLOAT_EQ(SpeechFirstHalfPitch(20, 10, 1.0f, 0.0f), 20);
    EXPECT_FLOAT_EQ(SpeechFirstHalfPitch(8, 20, 0.0f, 1.0f), 20);
}

TEST(SpeechQuantisers, ThetaSurvivesTheRoundTrip) {
    // Quantised values are what the decoder rebuilds, for both sets and efforts.
    for (float voicing : {0.0f, 1.0f}) {
        for (int candidates : {1, 2}) {
            SpeechFrameParams p{};
            p.voicing = voicing;
            p.firstHalfVoicing = voicing;
            p.pitch = 57;
            p.gain = 4.2f;
            const float theta[12] = {0.9f, -0.6f, 0.3f, -0.3f, 0.1f, -0.1f, 0.15f, -0.1f, 0.05f, -0.1f, 0.06f, -0.1f};
            std::memcpy(p.theta, theta, sizeof theta);
            float prev = 0;
            SpeechFrameIndices f;
            // p is both input and output. Afterwards it holds quantised values, which is why it is
            // compared with the decoded d to 1e-5 but with the original theta only to 0.25.
            SpeechQuantise(p, prev, candidates, f);
            SpeechFrameParams d;
            SpeechDequantise(f, 100, 0, d);
            for (int i = 0; i < 12; ++i) {
                EXPECT_NEAR(d.theta[i], p.theta[i], 1e-5) << i;
                EXPECT_NEAR(p.theta[i], theta[i], 0.25) << i;
            }
            EXPECT_FLOAT_EQ(d.gain, p.gain);
            EXPECT_NEAR(d.pitch, p.pitch, 1e-3);
            // These two fields have no bits in the frame, so any other value would be lost in
            // packing.
            EXPECT_EQ(f.field[12], 0u);
            EXPECT_EQ(f.field[14], 0u);
        }
    }
}

TEST(SpeechCodebooks, TrainedTablesKeepTheirBounds) {
    const SpeechCodebooks& b = kSpeechCodebooks;
    for (int set = 0; set < 2; ++set) {
        // Exact equality is meant here: means and prediction weights must match the constant
        // tables, not merely lie near them.
        for (int i = 0; i < 12; ++i) EXPECT_EQ(b.mean[set][i], kSpeechThetaMean[set][i]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(b.prediction[set][0][i], kSpeechPair1Prediction[set][i]);
    }
    for (int set = 0; set < 2; ++set) {
        for (int pair = 0; pair < 4; ++pair) {
            const SpeechTwoStageBook& book = b.Book(set, pair);
            // Pair 0 has a wider range, and one that is not symmetric about zero, unlike the other
            // three pairs.
            const float lo = pair == 0 ? -1.8f : -0.75f, hi = pair == 0 ? 1.2f : 0.75f;
            for (int f = 0; f < 32; ++f) {
                for (int c = 0; c < 2; ++c) {
                    EXPECT_GE(book.first[f][c], lo);
                    EXPECT_LE(book.first[f][c], hi);
                }
                // The length of (c, s) is the scale that decoding divides by. The limits are 4 and
                // 20 with a little room for rounding; at 4 a second-stage vector shrinks to a
                // quarter of its length.
                const float scale = std::hypot(book.transform[f][0], book.transform[f][1]);
                EXPECT_GE(scale, 3.999f) << set << " " << pair << " " << f;
                EXPECT_LE(scale, 20.001f);
            }
            for (int g = 0; g < kSpeechSecondStageSize[pair]; ++g) {
                for (int c = 0; c < 2; ++c) {
                    EXPECT_LE(std::fabs(book.bookA[g][c]), 1.5f);
                    EXPECT_LE(std::fabs(book.bookB[g][c]), 2.9f);
                }
            }
            // The B list names distinct entries.
            bool seen[32] = {};
            for (int i = 0; i < kSpeechBListSize[pair]; ++i) {
                // ASSERT rather than EXPECT, because the entry indexes the 32 flags of seen on the
                // next lines and the test must stop before reading past them.
                ASSERT_LT(book.bList[i], 32);
                EXPECT_FALSE(seen[book.bList[i]]);
                seen[book.bList[i]] = true;
            }
        }
    }
    for (int pair = 0; pair < 2; ++pair) {
        for (int i = 0; i < 32; ++i) {
            EXPECT_LE(std::fabs(b.single[pair][i][0]), 0.4f);
            EXPECT_LE(std::fabs(b.single[pair][i][1]), 0.4f);
        }
    }
    EXPECT_EQ(kSpeechBListSize[0], 11);
    EXPECT_EQ(kSpeechBListSize[1], 14);
    EXPECT_EQ(kSpeechBListSize[2], 13);
    EXPECT_EQ(kSpeechBListSize[3], 12);
}

TEST(SpeechCodebooks, TrainerIsDeterministicAndInBounds) {
    SpeechTrainerOptions options;
    options.seconds = 20;
    SpeechCodebooks a, b;
    SpeechTrainerReport ra, rb;
    SpeechTrainCodebooks(options, a, ra);
    SpeechTrainCodebooks(options, b, rb);
    // Comparing the generated source text covers the printed contents of both books in one check.
    // Training twice from the same options must not depend on anything left over from the first
    // run.
    EXPECT_EQ(SpeechCodebooksSource(a, "x"), SpeechCodebooksSource(b, "x"));
    EXPECT_GT(ra.frames, 900);
    EXPECT_GT(ra.voicedFrames, 0);
    for (double e : ra.pairError) EXPECT_LT(e, 0.01);
    for (int i = 0; i < 32; ++i) {
        // One lower and one upper limit are sampled here, on different books; the checks on the
        // built-in tables go through both limits.
        EXPECT_GE(a.pair0[0].first[i][0], kSpeechPair0Low);
        EXPECT_LE(a.shared[0].first[i][1], kSpeechFirstStageReach);
    }
}

TEST(SpeechFramePacking, AFramePackedIntoARingOfOneFrameAtAnyBitLeavesItsOwnStart) {
    // Its end meets its start inside one byte: a frame written at bit b of
    // byte p reads back whole, from the same place, in the same ring.
    for (std::uint16_t pos = 0; pos < kSpeechFrameBytes; ++pos) {
        for (std::uint8_t bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(testing::Message() << "byte " << pos << " bit " << int(bit));
            std::uint8_t ring[kSpeechFrameBytes];
            // The fill has both set and clear bits, so a write that fails to clear or set its own
            // bits shows up in the fields read back.
            std::memset(ring, 0xA5, sizeof ring);  // stale bits of an older frame
            SpeechStream s = Ring(ring, kSpeechFrameBytes);
            // From byte 7, bit 3, for example, the frame takes bits 3 to 7 of byte 7, then bytes 0
            // to 6, then bits 0 to 2 of byte 7. That is 5 + 56 + 3 = 64 bits, and the last write
            // must keep the five bits written first.
            s.writePos = s.readPos = pos;
            s.writeBit = s.readBit = bit;
            SpeechPackFrame(kExample, s);
            // 64 bits in a 64-bit ring bring the cursor back to where it began, so its position
            // cannot tell a full ring from an empty one.
            EXPECT_EQ(s.writePos, pos);
            EXPECT_EQ(s.writeBit, bit);
            SpeechFrameIndices back;
            SpeechUnpackFrame(s, back);
            for (int i = 0; i < kSpeechFieldCount; ++i) EXPECT_EQ(back.field[i], kExample.field[i]) << "field " << i;
            EXPECT_EQ(s.readPos, pos);
            EXPECT_EQ(s.readBit, bit);
        }
    }
}
