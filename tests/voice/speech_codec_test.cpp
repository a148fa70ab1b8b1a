/*
 * Checks the speech codec through its public calls: the order of argument checks, the life of
 * handles, failing allocations, the voice detector, and encoding, decoding and mixing over ring
 * buffers. The encoder turns 160 samples into an 8-byte frame and moves the stream's write
 * position; the decoder gives a frame back in two halves of 80 samples and moves the read position
 * only after the second. The vector unit mode and the allocation failure switch are shared by the
 * whole process, so tests that change them rely on the fixture to put them back.
 */
#include "voice/speech_codec.h"
#include "voice/speech_decoder.h"
#include "voice/speech_encoder.h"
#include "voice/speech_memory_testing.h"
#include "voice/speech_vad.h"
#include "platform/gs/vu0_memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Fixture with one encoder, one decoder, a frame of input and a ring of 16 bytes, room for two
// frames. Both handles are made with the vector unit mode off, which decides whether they get save
// buffers.
class Codec : public testing::Test {
protected:
    void SetUp() override {
        SpeechCodecSetVectorUnitMode(eSpeechVuOff);
        ASSERT_EQ(SpeechEncoderCreate(&enc), eSpeechOk);
        ASSERT_EQ(SpeechDecoderCreate(&dec), eSpeechOk);
        std::memset(bytes, 0, sizeof bytes);
        // One frame of a sine with amplitude 4000. At 8000 samples a second, 0.2 radians a step is
        // a tone of about 255 Hz.
        for (int i = 0; i < 160; ++i) samples[i] = static_cast<std::int16_t>(4000 * std::sin(0.2 * i));
        stream = Stream();
    }
    void TearDown() override {
        // Disarmed first, so that a test stopped halfway by a failed assertion does not leave the
        // next allocation failing.
        SpeechMemoryFailAt(-1);
        // A test may have destroyed the encoder already, which clears the variable.
        if (enc) SpeechVadDetach(enc);
        SpeechEncoderDestroy(&enc);
        SpeechDecoderDestroy(&dec);
        SpeechCodecSetVectorUnitMode(eSpeechVuOff);
    }
    // The zeroed stream starts reading and writing at bit 0 of byte 0. It only points at the
    // fixture's arrays, so streams made here share the same samples and bytes.
    SpeechStream Stream() {
        SpeechStream s{};
        s.samples = samples;
        s.bytes = bytes;
        s.length = sizeof bytes;
        return s;
    }

    SpeechCodecHandle* enc = nullptr;
    SpeechCodecHandle* dec = nullptr;
    std::int16_t samples[160];
    std::uint8_t bytes[16];
    SpeechStream stream;
};

}  // namespace

// Several cases break two things at once and expect the code of the one checked first. "read
// position", for instance, sets both positions to 16 in a 16-byte ring and must name the read one.
// A change in the order of the checks shows up here even if every single check still works.
TEST_F(Codec, StreamChecksComeInOrder) {
    struct Case {
        const char* what;
        void (*spoil)(SpeechStream&);
        int code;
    } cases[] = {
        {"no bytes", [](SpeechStream& s) { s.bytes = nullptr; s.samples = nullptr; }, eSpeechErrNoBytes},
        {"no samples", [](SpeechStream& s) { s.samples = nullptr; s.readPos = 99; }, eSpeechErrNoSamples},
        {"read position", [](SpeechStream& s) { s.readPos = s.length; s.writePos = s.length; }, eSpeechErrBadReadPos},
        {"write position", [](SpeechStream& s) { s.writePos = s.length; s.readBit = 9; }, eSpeechErrBadWritePos},
        {"read bit", [](SpeechStream& s) { s.readBit = 8; s.writeBit = 8; }, eSpeechErrBadReadBit},
        {"write bit", [](SpeechStream& s) { s.writeBit = 8; }, eSpeechErrBadWriteBit},
        {"empty ring", [](SpeechStream& s) { s.length = 0; }, eSpeechErrBadReadPos},
        // Rings too small for a frame to leave its own first bits alone.
        {"ring shorter than a frame", [](SpeechStream& s) { s.length = 7; }, eSpeechErrBadReadPos},
        {"one-frame ring, write inside a byte", [](SpeechStream& s) { s.length = 8; s.writeBit = 3; },
         eSpeechErrBadWriteBit},
    };
    for (const Case& c : cases) {
        SpeechStream s = Stream();
        c.spoil(s);
        // Kept to show that a refused call writes nothing, neither positions nor the produced
        // count.
        const SpeechStream before = s;
        EXPECT_EQ(SpeechEncode(enc, &s), c.code) << c.what;
        EXPECT_EQ(SpeechDecode(dec, &s), c.code) << c.what;
        EXPECT_EQ(0, std::memcmp(&before, &s, sizeof s)) << c.what << ": nothing changes";
    }
    EXPECT_EQ(SpeechEncode(enc, nullptr), eSpeechErrNullArgument);
    EXPECT_EQ(SpeechDecode(dec, nullptr), eSpeechErrNullArgument);
    // A bad stream with a bad handle: encode names the stream, decode the handle.
    SpeechStream bad = Stream();
    bad.writePos = bad.length;
    EXPECT_EQ(SpeechEncode(nullptr, &bad), eSpeechErrBadWritePos);
    EXPECT_EQ(SpeechDecodeEx(nullptr, &bad, nullptr), eSpeechErrBadHandle);
    // Handles of the wrong kind get a different code on each side: not an encoder for encoding,
    // wrong kind for decoding.
    EXPECT_EQ(SpeechEncode(dec, &stream), eSpeechErrNotEncoder);
    EXPECT_EQ(SpeechDecode(enc, &stream), eSpeechErrWrongKind);
}

// The smallest rings the checks let through hold a whole frame: the bits a
// fresh encoder writes are those of a roomy ring, and the bits around the
// frame stay as they were.
TEST_F(Codec, TheSmallestRingsThatPassHoldTheWholeFrame) {
    // Encodes one frame with an encoder of its own, so that no earlier frame can influence the
    // bits and the results for different rings can be compared. Reading and writing both start at
    // the given bit of byte 0.
    auto encodeFresh = [this](std::uint8_t* ring, std::uint16_t length, std::uint8_t bit) {
        SpeechCodecHandle* fresh = nullptr;
        EXPECT_EQ(SpeechEncoderCreate(&fresh), eSpeechOk);
        SpeechStream s{samples, 0, ring, length, 0, bit, 0, bit};
        EXPECT_EQ(SpeechEncode(fresh, &s), eSpeechOk);
        SpeechEncoderDestroy(&fresh);
        return s;
    };
    // Collects 64 bits from the given bit on, lowest bit of each byte first: from bit 3, the sixth
    // bit is at 8, bit 0 of byte 1. It does not wrap, so the ring must hold all of them; nine
    // bytes have 72 and the frame ends before bit 67.
    auto bitsFrom = [](const std::uint8_t* ring, int bit) {
        std::uint64_t v = 0;
        for (int i = 0; i < 64; ++i) {
            const int at = bit + i;
            v |= static_cast<std::uint64_t>((ring[at / 8] >> (at % 8)) & 1u) << i;
        }
        return v;
    };
    std::uint8_t roomy[16] = {};
    encodeFresh(roomy, sizeof roomy, 0);
    const std::uint64_t frame = bitsFrom(roomy, 0);

    std::uint8_t one[8];
    std::memset(one, 0xA5, sizeof one);
    // Eight bytes are filled exactly, so the write position comes round to 0.
    const SpeechStream wrapped = encodeFresh(one, sizeof one, 0);
    EXPECT_EQ(bitsFrom(one, 0), frame);
    EXPECT_EQ(wrapped.writePos, 0);
    EXPECT_EQ(wrapped.writeBit, 0);

    std::uint8_t nine[9];
    std::memset(nine, 0xA5, sizeof nine);
    const SpeechStream shifted = encodeFresh(nine, sizeof nine, 3);
    EXPECT_EQ(bitsFrom(nine, 3), frame) << "the frame's last bits do not reach its first byte";
    EXPECT_EQ(nine[0] & 7, 0xA5 & 7) << "the bits before the frame are kept";
    // Bit 3 plus 64 is bit 67, which is byte 8, bit 3; in a ring of nine bytes that is not yet a
    // wrap.
    EXPECT_EQ(shifted.writePos, 8);
    EXPECT_EQ(shifted.writeBit, 3);
}

TEST_F(Codec, DeadForeignAndNullHandlesAreRefusedUnread) {
    SpeechCodecHandle* gone = nullptr;
    ASSERT_EQ(SpeechDecoderCreate(&gone), eSpeechOk);
    // A second variable with the old address, as a caller might still hold after the handle is
    // destroyed.
    SpeechCodecHandle* copy = gone;
    EXPECT_EQ(SpeechDecoderDestroy(&gone), eSpeechOk);
    EXPECT_EQ(gone, copy) << "a decoder's variable is left for its caller to clear";
    EXPECT_EQ(SpeechDecoderDestroy(&gone), eSpeechErrBadHandle) << "destroying it twice is refused";
    SpeechCodecHandle* encoder = nullptr;
    ASSERT_EQ(SpeechEncoderCreate(&encoder), eSpeechOk);
    EXPECT_EQ(SpeechEncoderDestroy(&encoder), eSpeechOk);
    EXPECT_EQ(encoder, nullptr) << "an encoder's variable is cleared";
    // A record that looks alive but was never made by the codec.
    SpeechCodecHandle fake{};
    // The right magic and kind are not enough: a handle is valid only if the codec made it,
    // whatever the record says.
    fake.magic = kSpeechHandleMagic;
    fake.kind = kSpeechKindDecoder;
    for (SpeechCodecHandle* h : {copy, &fake, static_cast<SpeechCodecHandle*>(nullptr)}) {
        EXPECT_EQ(SpeechDecode(h, &stream), eSpeechErrBadHandle);
        std::uint8_t flag = 7;
        EXPECT_EQ(SpeechDecoderIsFrameDone(h, &flag), eSpeechErrBadHandle);
        // A refused query leaves the caller's flag as it was.
        EXPECT_EQ(flag, 7);
        EXPECT_EQ(SpeechEncode(h, &stream), eSpeechErrBadHandle);
        EXPECT_EQ(SpeechVadAttach(h), eSpeechErrBadHandle);
        SpeechCodecHandle* var = h;
        EXPECT_EQ(SpeechDecoderDestroy(&var), eSpeechErrBadHandle);
        // The bad handle stands between two good ones, so checking only the first or the last
        // would miss it.
        EXPECT_EQ(SpeechDecoderSetMixGains3(dec, h, dec, 1, 1, 1), eSpeechErrBadHandle);
        EXPECT_EQ(SpeechDecodeMix3(dec, h, dec, &stream, &stream, &stream), eSpeechErrBadHandle);
    }
    EXPECT_EQ(SpeechEncoderDestroy(nullptr), eSpeechErrNullArgument);
    EXPECT_EQ(SpeechEncoderCreate(nullptr), eSpeechErrNullArgument);
}

// A refused destroy changes neither the variable nor the handle, and both handles still encode or
// decode afterwards.
TEST_F(Codec, DestroyThroughTheWrongKindLeavesTheHandleUsable) {
    SpeechCodecHandle* var = enc;
    EXPECT_EQ(SpeechDecoderDestroy(&var), eSpeechErrWrongKind);
    EXPECT_EQ(var, enc);
    EXPECT_EQ(SpeechEncode(enc, &stream), eSpeechOk);
    var = dec;
    EXPECT_EQ(SpeechEncoderDestroy(&var), eSpeechErrWrongKind);
    EXPECT_EQ(SpeechDecode(dec, &stream), eSpeechOk);
}

TEST_F(Codec, ModesAndFormat) {
    EXPECT_EQ(SpeechCodecSetVectorUnitMode(2), eSpeechOk);
    EXPECT_EQ(SpeechCodecGetVectorUnitMode(), 2);
    EXPECT_EQ(SpeechCodecSetVectorUnitMode(4), eSpeechErrBadMode);
    // A bad mode is not just refused: the mode falls back to 0 and does not stay at the 2 set
    // before.
    EXPECT_EQ(SpeechCodecGetVectorUnitMode(), 0);
    EXPECT_EQ(SpeechCodecSetVectorUnitMode(-1), eSpeechErrBadMode);

    SpeechCodecFormat f;
    EXPECT_EQ(SpeechCodecGetFormat(nullptr), eSpeechErrNullArgument);
    ASSERT_EQ(SpeechCodecGetFormat(&f), eSpeechOk);
    EXPECT_EQ(f.recordVersion, 4);
    EXPECT_STREQ(f.versionText, "SC3.01.05.03");
    EXPECT_EQ(f.info1, 100);
    EXPECT_EQ(f.info2, 3000);
    EXPECT_EQ(f.sampleRate, 8000);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.samplesPerFrame, 160);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.fixed1, 1);
    // 8000 samples a second in frames of 160 are 50 frames, and 50 times 64 bits is 3200.
    EXPECT_EQ(f.bitRate, 3200);
    EXPECT_EQ(f.frameBits1, 64);
    EXPECT_EQ(f.frameBits2, 64);
    EXPECT_EQ(f.frameBits3, 64);
    EXPECT_EQ(f.delayFrames, 1);
    EXPECT_EQ(f.delayExtra, 15);
    EXPECT_EQ(enc->info1, 100);
    EXPECT_EQ(enc->info2, 3000);
    EXPECT_EQ(enc->kind, kSpeechKindEncoder);
    EXPECT_EQ(dec->kind, kSpeechKindDecoder);
}

// In shared mode an encoder saves the vector unit's two memories before its work and puts them
// back after it. The save buffers are made with the handle, so one created in another mode has
// none and encodes without saving.
TEST_F(Codec, SharedModeKeepsTheVectorUnitsMemories) {
    EXPECT_EQ(enc->vuProgramSave, nullptr) << "made in mode 0: no save buffers";
    ASSERT_EQ(SpeechCodecSetVectorUnitMode(eSpeechVuShared), eSpeechOk);
    EXPECT_EQ(SpeechEncode(enc, &stream), eSpeechOk) << "skips the save and still works";
    SpeechCodecHandle* shared = nullptr;
    ASSERT_EQ(SpeechEncoderCreate(&shared), eSpeechOk);
    ASSERT_NE(shared->vuProgramSave, nullptr);
    ASSERT_NE(shared->vuDataSave, nullptr);
    // Two different patterns, so that memories that were swapped or only partly restored would be
    // noticed.
    for (std::size_t i = 0; i < kVu0MemorySize; ++i) {
        Vu0MicroMemory()[i] = static_cast<std::uint8_t>(i * 7);
        Vu0DataMemory()[i] = static_cast<std::uint8_t>(i * 13);
    }
    EXPECT_EQ(SpeechEncode(shared, &stream), eSpeechOk);
    for (std::size_t i = 0; i < kVu0MemorySize; ++i) {
        ASSERT_EQ(Vu0MicroMemory()[i], static_cast<std::uint8_t>(i * 7));
        ASSERT_EQ(Vu0DataMemory()[i], static_cast<std::uint8_t>(i * 13));
    }
    // 5 * 13 is 65: the buffer still holds the data memory as it was before the encoding.
    EXPECT_EQ(shared->vuDataSave[5], static_cast<std::uint8_t>(65));
    EXPECT_EQ(SpeechEncoderDestroy(&shared), eSpeechOk);
}

TEST_F(Codec, FailedCreationLeavesNothing) {
    SpeechCodecSetVectorUnitMode(eSpeechVuShared);
    for (int fail = 0; fail < 4; ++fail) {
        // Starts as a pointer that is not null, so the check below shows that a failed creation
        // clears the variable.
        SpeechCodecHandle* h = reinterpret_cast<SpeechCodecHandle*>(&fail);
        // Fails the first, second, third and fourth allocation in turn; each must end in the same
        // error. Shared mode is set so that the save buffers are among what creation needs.
        SpeechMemoryFailAt(fail);
        EXPECT_EQ(SpeechDecoderCreate(&h), eSpeechErrNoMemory) << fail;
        EXPECT_EQ(h, nullptr);
    }
    SpeechMemoryFailAt(-1);
}

TEST_F(Codec, DetectorLifecycle) {
    std::uint16_t active = 9;
    // Nothing attached: setters and query change nothing and say so.
    EXPECT_EQ(SpeechVadIsActive(enc, &active), eSpeechErrVadIncomplete);
    // Unlike the decoder's frame query, this one writes its result even when it fails: the 9
    // becomes 0.
    EXPECT_EQ(active, 0);
    EXPECT_EQ(SpeechVadSetHangover(enc, 800), eSpeechErrVadIncomplete);
    EXPECT_EQ(SpeechVadSetThreshold(enc, 175), eSpeechErrVadIncomplete);
    EXPECT_EQ(SpeechVadDetach(enc), eSpeechErrVadIncomplete);
    // The null pointer is reported ahead of the missing detector.
    EXPECT_EQ(SpeechVadIsActive(enc, nullptr), eSpeechErrNullArgument);
    EXPECT_EQ(SpeechVadAttach(dec), eSpeechErrNotEncoder);
    EXPECT_EQ(SpeechVadIsActive(dec, &active), eSpeechErrNotEncoder);

    // Each of the three allocations failing leaves no detector behind.
    for (int fail = 0; fail < 3; ++fail) {
        SpeechMemoryFailAt(fail);
        EXPECT_EQ(SpeechVadAttach(enc), eSpeechErrNoMemory) << fail;
        EXPECT_EQ(static_cast<SpeechEncoderState*>(enc->state)->detector, nullptr);
        // The encoder has to go on working without a detector after the failed attach.
        EXPECT_EQ(SpeechEncode(enc, &stream), eSpeechOk);
        stream.writePos = 0;
    }
    SpeechMemoryFailAt(-1);

    ASSERT_EQ(SpeechVadAttach(enc), eSpeechOk);
    ASSERT_EQ(SpeechVadAttach(enc), eSpeechOk) << "a second attach replaces the first (no leak)";
    EXPECT_EQ(SpeechVadSetThreshold(enc, 255), eSpeechOk);
    EXPECT_EQ(SpeechVadSetThreshold(enc, 256), eSpeechErrBadThreshold);
    // The refused 256 leaves the 255 stored before it.
    EXPECT_EQ(static_cast<SpeechEncoderState*>(enc->state)->detector->threshold, 255);
    EXPECT_EQ(SpeechVadSetHangover(enc, 800), eSpeechOk);
    EXPECT_EQ(SpeechEncode(enc, &stream), eSpeechOk);
    EXPECT_EQ(SpeechVadIsActive(enc, &active), eSpeechOk);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(SpeechVadDetach(enc), eSpeechOk);
    EXPECT_EQ(static_cast<SpeechEncoderState*>(enc->state)->detector, nullptr);
    // Destroying an encoder with a detector still attached frees it too.
    ASSERT_EQ(SpeechVadAttach(enc), eSpeechOk);
    EXPECT_EQ(SpeechEncoderDestroy(&enc), eSpeechOk);
    EXPECT_EQ(enc, nullptr);
}

TEST_F(Codec, EncodeThenDecodeTwoHalvesPerFrame) {
    SpeechStream w = Stream();
    // Two frames of 8 bytes fill the ring, and the position wraps to 0 instead of staying at 16,
    // which the checks would refuse.
    ASSERT_EQ(SpeechEncode(enc, &w), eSpeechOk);
    EXPECT_EQ(w.writePos, 8);
    ASSERT_EQ(SpeechEncode(enc, &w), eSpeechOk);
    EXPECT_EQ(w.writePos, 0) << "a 16-byte ring wraps after two frames";

    std::int16_t out[160];
    SpeechStream r = Stream();
    std::uint8_t done = 9;
    EXPECT_EQ(SpeechDecoderIsFrameDone(dec, nullptr), eSpeechErrNullArgument);
    EXPECT_EQ(SpeechDecoderIsFrameDone(enc, &done), eSpeechErrWrongKind);
    ASSERT_EQ(SpeechDecoderIsFrameDone(dec, &done), eSpeechOk);
    // A new decoder counts as done, since no frame is half decoded.
    EXPECT_EQ(done, 1);
    r.samples = out;
    ASSERT_EQ(SpeechDecode(dec, &r), eSpeechOk);
    // After the first half the frame's bytes are still needed, so the read position stays and only
    // the 80 samples are reported. The caller calls again with the same stream, here with the
    // output moved on by 80.
    EXPECT_EQ(r.readPos, 0);
    EXPECT_EQ(r.produced, 80);
    // The handle keeps the address of the caller's stream, not a copy.
    EXPECT_EQ(dec->stream, &r);
    SpeechDecoderIsFrameDone(dec, &done);
    EXPECT_EQ(done, 0);
    r.samples = out + 80;
    float extra[25];
    // -99 marks the entries that the call does not write.
    std::fill(extra, extra + 25, -99.0f);
    ASSERT_EQ(SpeechDecodeEx(dec, &r, extra), eSpeechOk);
    EXPECT_EQ(r.readPos, 8);
    EXPECT_NE(extra[0], -99.0f);
    EXPECT_EQ(extra[1], -99.0f) << "the second half fills the gain only";
    SpeechDecoderIsFrameDone(dec, &done);
    EXPECT_EQ(done, 1);
}

TEST_F(Codec, MixingChecksAndGains) {
    SpeechCodecHandle *d2 = nullptr, *d3 = nullptr, *d4 = nullptr;
    ASSERT_EQ(SpeechDecoderCreate(&d2), eSpeechOk);
    ASSERT_EQ(SpeechDecoderCreate(&d3), eSpeechOk);
    ASSERT_EQ(SpeechDecoderCreate(&d4), eSpeechOk);
    SpeechStream s2 = Stream(), s3 = Stream(), s4 = Stream();
    s3.writeBit = 9;
    // The handles are checked before the streams: the bad bit set in s3 is not reported until all
    // three handles are decoders.
    EXPECT_EQ(SpeechDecodeMix3(enc, d2, d3, &stream, &s2, &s3), eSpeechErrWrongKind);
    EXPECT_EQ(SpeechDecodeMix3(dec, enc, d3, &stream, &s2, &s3), eSpeechErrWrongKind);
    EXPECT_EQ(SpeechDecodeMix3(dec, d2, d3, &stream, &s2, &s3), eSpeechErrBadWriteBit);
    s3.writeBit = 0;
    EXPECT_EQ(SpeechDecodeMix3(dec, d2, d3, &stream, &s2, &s3), eSpeechOk);
    EXPECT_EQ(stream.produced, 80);
    EXPECT_EQ(s3.produced, 80);
    EXPECT_EQ(SpeechDecodeMix4(dec, d2, d3, d4, &stream, &s2, &s3, &s4), eSpeechOk);

    // An encoder among the handles is a bad handle here, where mixing calls it the wrong kind. All
    // handles are checked before a gain is stored, so dec keeps 1 and does not get 2.
    EXPECT_EQ(SpeechDecoderSetMixGains3(dec, enc, d3, 2, 2, 2), eSpeechErrBadHandle);
    EXPECT_EQ(static_cast<SpeechDecoderState*>(dec->state)->mixGain, 1.0f) << "nothing stored";
    // NaN and infinity are stored as 0, so they can't spread through the mix; a negative gain is
    // kept as given.
    EXPECT_EQ(SpeechDecoderSetMixGains4(dec, d2, d3, d4, 0.5f, NAN, INFINITY, -0.25f), eSpeechOk);
    EXPECT_EQ(static_cast<SpeechDecoderState*>(dec->state)->mixGain, 0.5f);
    EXPECT_EQ(static_cast<SpeechDecoderState*>(d2->state)->mixGain, 0.0f);
    EXPECT_EQ(static_cast<SpeechDecoderState*>(d3->state)->mixGain, 0.0f);
    EXPECT_EQ(static_cast<SpeechDecoderState*>(d4->state)->mixGain, -0.25f);

    // Random, all-zero and all-one frames mixed stay finite and in range.
    std::mt19937 rng(11);
    std::int16_t out[80];
    SpeechCodecHandle* hs[4] = {dec, d2, d3, d4};
    SpeechDecoderSetMixGains4(dec, d2, d3, d4, 1, 1, 1, 1);
    std::uint8_t rings[4][8];
    SpeechStream ss[4];
    for (int i = 0; i < 2500; ++i) {  // 10000 frames
        for (int t = 0; t < 4; ++t) {
            // The first pass has all bits 0 and the second all bits 1, the ends of the range,
            // before the random ones.
            for (std::uint8_t& b : rings[t]) b = i == 0 ? 0 : i == 1 ? 0xFF : static_cast<std::uint8_t>(rng());
            // A ring of one frame, read from its start. The same streams serve both halves, since
            // the first leaves the read position where it was.
            ss[t] = SpeechStream{out, 0, rings[t], 8, 0, 0, 0, 0};
        }
        for (int half = 0; half < 2; ++half) {
            ASSERT_EQ(SpeechDecodeMix4(hs[0], hs[1], hs[2], hs[3], &ss[0], &ss[1], &ss[2], &ss[3]), eSpeechOk);
        }
        // Checked after each round of frames, so the test stops at the first one that gives a
        // value that is not finite.
        for (float v : static_cast<SpeechDecoderState*>(dec->state)->mixTail) ASSERT_TRUE(std::isfinite(v));
    }
    // The fixture only destroys its own two handles, so the extra decoders are given back here.
    SpeechDecoderDestroy(&d2);
    SpeechDecoderDestroy(&d3);
    SpeechDecoderDestroy(&d4);
}
