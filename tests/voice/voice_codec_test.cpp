/*
 * Exercises the wrapper that voice chat puts around the codec: opening and closing, coding whole
 * frames, and decoding several talkers into one output. Sizes are given in bytes on both sides,
 * and each call reports how much it produced. The tests vary input and output sizes separately,
 * because the smaller of the two decides how many frames are done. Filler values behind the
 * expected end show that nothing is written past it.
 */
#include "voice/voice_codec.h"
#include "speechsignal/speech_signal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class VoiceCodec : public testing::Test {
protected:
    void TearDown() override {
        encoder.close();
        decoder.close();
        // Opening changes this mode for all codecs, not just for one wrapper, so it is put back
        // after each test.
        SpeechCodecSetVectorUnitMode(eSpeechVuOff);
    }
    cVoiceCodec encoder, decoder;
};

}  // namespace

TEST_F(VoiceCodec, OpenFollowsVoiceChatsOrder) {
    encoder.open(cVoiceCodec::kOpenEncoder);
    EXPECT_EQ(SpeechCodecGetVectorUnitMode(), eSpeechVuLoadEachCall);
    ASSERT_NE(encoder.encoder(), nullptr);
    EXPECT_EQ(encoder.decoder(), nullptr);
    EXPECT_EQ(encoder.flags(), cVoiceCodec::kOpenEncoder);
    EXPECT_EQ(encoder.format().frameSampleBytes, 320u);
    EXPECT_EQ(encoder.format().frameBytes, 8u);
    // 8 bytes are 64 bits, and 50 frames a second make 3200.
    EXPECT_EQ(encoder.format().bitRate, 3200u);
    EXPECT_EQ(encoder.format().sampleRate, 8000u);
    std::uint16_t active = 7;
    EXPECT_EQ(SpeechVadIsActive(encoder.encoder(), &active), eSpeechOk) << "the detector is attached";
    EXPECT_EQ(SpeechVadSetThreshold(encoder.encoder(), 175), eSpeechOk);
    encoder.close();
    EXPECT_EQ(encoder.encoder(), nullptr);
}

TEST_F(VoiceCodec, WholeFramesOnly) {
    encoder.open(cVoiceCodec::kOpenEncoder);
    decoder.open(cVoiceCodec::kOpenDecoder);
    const SpeechSignal speech = SpeechSignalReference(5, 1.0);
    std::uint8_t out[40] = {};
    std::uint32_t produced = 0;
    bool talking = false;
    // 960 bytes are three frames; 24 bytes of output hold all three. The
    // first blocks are silence; speech starts at frame 10.
    bool anyTalk = false;
    for (int block = 0; block < 8; ++block) {
        encoder.encode(speech.samples.data() + 480 * block, 960, out, 24, produced, talking);
        EXPECT_EQ(produced, 24u);
        // Block b holds frames 3b to 3b + 2, so frame 10 lies in block 3 and blocks 0 to 2 must
        // stay quiet.
        if (block < 3) {
            EXPECT_FALSE(talking) << block;
        }
        anyTalk = anyTalk || talking;
    }
    EXPECT_TRUE(anyTalk);
    EXPECT_TRUE(talking);
    // 20 bytes hold two frames only: the third is not written.
    std::uint8_t small[20];
    std::fill(small, small + 20, 0xAB);
    encoder.encode(speech.samples.data(), 960, small, 20, produced, talking);
    EXPECT_EQ(produced, 16u);
    // Two frames fill bytes 0 to 15. Byte 16 would be the first of the third frame, of which only
    // 4 bytes would fit.
    EXPECT_EQ(small[16], 0xAB);

    std::int16_t samples[400];
    std::fill(samples, samples + 400, static_cast<std::int16_t>(0x5555));
    decoder.decode(out, 16, samples, 640, produced);
    EXPECT_EQ(produced, 640u) << "16 bytes decode to 640 in four calls";
    std::uint8_t done = 0;
    SpeechDecoderIsFrameDone(decoder.decoder(), &done);
    // A decoder call gives half a frame of 160 bytes. After four calls the decoder stands at the
    // end of a frame, not in the middle of one.
    EXPECT_EQ(done, 1);
    // An output of 500 bytes holds one frame of 320.
    decoder.decode(out, 16, samples, 500, produced);
    EXPECT_EQ(produced, 320u);
    // 640 bytes are 320 samples, so the last of the 400 lies beyond all that these calls may
    // write.
    EXPECT_EQ(samples[399], static_cast<std::int16_t>(0x5555));
    // Seven bytes are no frame at all.
    decoder.decode(out, 7, samples, 640, produced);
    EXPECT_EQ(produced, 0u);
}

TEST_F(VoiceCodec, WithoutHandlesNothingIsClaimed) {
    cVoiceCodec closed;
    std::int16_t samples[320] = {};
    std::uint8_t bytes[16];
    // Starting values that differ from the expected ones show that the calls set both results even
    // when they do nothing.
    std::uint32_t produced = 99;
    bool talking = true;
    closed.encode(samples, 640, bytes, 16, produced, talking);
    EXPECT_EQ(produced, 0u);
    EXPECT_FALSE(talking);
    closed.decode(bytes, 16, samples, 640, produced);
    EXPECT_EQ(produced, 0u);
    encoder.open(cVoiceCodec::kOpenEncoder);
    encoder.decode(bytes, 16, samples, 640, produced);
    EXPECT_EQ(produced, 0u) << "an encoder-only wrapper decodes nothing";
}

TEST_F(VoiceCodec, MixingDecodes) {
    cVoiceCodec talkers[4];
    for (cVoiceCodec& t : talkers) t.open(cVoiceCodec::kOpenDecoder);
    encoder.open(cVoiceCodec::kOpenEncoder);
    const SpeechSignal speech = SpeechSignalReference(6, 1.0);
    std::uint8_t frames[4][32];
    std::uint32_t produced = 0;
    bool talking = false;
    // 1280 bytes are four frames, 32 bytes coded. Each talker gets the next 640 samples of the
    // same voice, beginning at sample 1280.
    for (int t = 0; t < 4; ++t) encoder.encode(speech.samples.data() + 640 * (t + 2), 1280, frames[t], 32, produced, talking);
    cVoiceCodec::mix3(talkers[0], talkers[1], talkers[2], 0.5f, 0.5f, 0.5f);
    std::int16_t out[640];
    // The number in the name counts the other talkers: three streams go in, one for this object
    // and two for the wrappers passed along. One stream of 640 samples comes out.
    talkers[0].decodeMix2(frames[0], frames[1], frames[2], 32, out, sizeof out, talkers[1], talkers[2], produced);
    EXPECT_EQ(produced, 1280u);
    cVoiceCodec::mix4(talkers[0], talkers[1], talkers[2], talkers[3], 1, 1, 1, 1);
    talkers[0].decodeMix3(frames[0], frames[1], frames[2], frames[3], 32, out, sizeof out, talkers[1], talkers[2],
                          talkers[3], produced);
    EXPECT_EQ(produced, 1280u);
    // A closed talker stops the mix before anything is claimed.
    talkers[3].close();
    talkers[0].decodeMix3(frames[0], frames[1], frames[2], frames[3], 32, out, sizeof out, talkers[1], talkers[2],
                          talkers[3], produced);
    // It held 1280 from the call before, so 0 shows that the result is reset.
    EXPECT_EQ(produced, 0u);
    for (cVoiceCodec& t : talkers) t.close();
}
