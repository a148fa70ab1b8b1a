/*
 * Builds small wave dictionaries and stream containers in memory, reads them back, and checks what
 * the mixer makes of them. The mixer tests share one path: Read parses the bytes, Start sets a
 * virtual voice playing on a wave, and Rms mixes frames and returns their level. Voices, listener
 * and speaker configuration are shared by the whole process, so the fixture resets them between
 * tests. The remaining tests cover the library's open and close order and the readers' refusal of
 * damaged input.
 */
#include "platform/rwa/rwa_library.h"
#include "platform/rwa/rwa_mixer.h"
#include "platform/rwa/rwa_stream.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"
#include "soundtool/sound_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct DictDeleter {
    void operator()(RwaWaveDict* d) const { RwaWaveDict::Destroy(d); }
};
using Dict = std::unique_ptr<RwaWaveDict, DictDeleter>;

// Returns an empty pointer when the bytes are refused. The status is copied out only if the caller
// asked for it.
Dict Read(const SoundBytes& bytes, int* status = nullptr) {
    int s = 0;
    Dict d(RwaWaveDict::Read(bytes.data(), bytes.size(), &s));
    if (status) *status = s;
    return d;
}

class RwaMixerTest : public ::testing::Test {
protected:
    void SetUp() override { RwaVirtualVoicesReset(); }
    void TearDown() override {
        RwaVirtualVoicesReset();
        RwaMixerSetListener(0, 0, 0);
        RwaMixerSetSpeakerConfig(1);
    }
    // Attaching comes before the other settings because it sets the voice's frequency to the
    // wave's rate; a test that wants another frequency sets it after Start.
    RwaVirtualVoice* Start(RwaWave* wave, float gain, bool loop = true) {
        RwaVirtualVoice* v = RwaVirtualVoiceCreate();
        RwaVirtualVoiceAttachWave(v, wave);
        RwaVirtualVoiceSetGain(v, gain);
        RwaVirtualVoiceSetLoop(v, loop);
        RwaVirtualVoicePlay(v);
        return v;
    }
    // Measures the left channel only. Each call moves the playing voices on by the frames it
    // mixes, so consecutive calls hear consecutive stretches of a wave.
    double Rms(int frames, RwaMixStats* stats = nullptr) {
        std::vector<std::int16_t> out(2 * kRwaFrameSamples);
        double sum = 0;
        for (int f = 0; f < frames; ++f) {
            RwaMixFrame(out.data(), stats);
            for (int i = 0; i < kRwaFrameSamples; ++i) sum += double(out[2 * i]) * out[2 * i];
        }
        return std::sqrt(sum / (frames * kRwaFrameSamples));
    }
};

TEST_F(RwaMixerTest, ToneAtHalfGainHasHalfTheRms) {
    // 1 kHz at 22050 Hz, resampled to 48000.
    Dict dict = Read(WriteWaveDict({SoundTone(1000.0, 22050, 22050, 16000.0)}));
    ASSERT_TRUE(dict);
    RwaVirtualVoice* v = Start(dict->Get(0), 0.5f);
    EXPECT_EQ(v->freq, 22050.0f) << "attaching takes the wave's rate";
    // A sine's RMS is its peak over the square root of 2: 0.5 * 16000 / 1.414 is about 5657, and
    // the 2 percent allowed is about 113.
    double expected = 0.5 * 16000.0 / std::sqrt(2.0);
    EXPECT_NEAR(Rms(30), expected, expected * 0.02);
}

TEST_F(RwaMixerTest, ThirtySevenVoicesMixThirtySix) {
    // 4800 samples hold 50 whole periods of 500 Hz, so the loop has no jump. The low peak of 100
    // keeps even 37 voices, 3700 together, far inside 16 bits.
    Dict dict = Read(WriteWaveDict({SoundTone(500.0, 48000, 4800, 100.0)}));
    std::vector<RwaVirtualVoice*> voices;
    for (int i = 0; i < 37; ++i) voices.push_back(Start(dict->Get(0), 1.0f));
    RwaMixStats stats;
    double all = Rms(1, &stats);
    EXPECT_EQ(stats.mixed, 36);
    EXPECT_EQ(stats.unmixed, 1);
    EXPECT_NEAR(all, 36 * 100.0 / std::sqrt(2.0), 36 * 2.0);
    // The first started sound first: stopping one lets the 37th in.
    RwaVirtualVoiceStop(voices[0]);
    Rms(1, &stats);
    EXPECT_EQ(stats.mixed, 36);
    EXPECT_EQ(stats.unmixed, 0);
}

TEST_F(RwaMixerTest, FrequencyAndGainOutsideTheirRangesHoldStill) {
    Dict dict = Read(WriteWaveDict({SoundTone(1000.0, 48000, 48000)}));
    // A frequency that is zero, negative or not finite leaves the voice silent with its cursor at
    // the start. Each voice is destroyed before the next, so Rms hears one at a time.
    for (float freq : {0.0f, -5.0f, NAN, INFINITY}) {
        RwaVirtualVoice* v = Start(dict->Get(0), 1.0f);
        RwaVirtualVoiceSetFreq(v, freq);
        EXPECT_EQ(Rms(2), 0.0) << freq;
        EXPECT_EQ(v->cursor, 0.0) << freq;
        RwaVirtualVoiceDestroy(v);
    }
    RwaVirtualVoice* v = Start(dict->Get(0), 1.0f);
    RwaVirtualVoiceSetGain(v, NAN);
    EXPECT_EQ(v->gain, 0.0f);
    EXPECT_EQ(Rms(1), 0.0);
}

TEST_F(RwaMixerTest, OneShotEndsAndFallOffSilencesFarVoices) {
    Dict dict = Read(WriteWaveDict({SoundTone(1000.0, 48000, 1000)}));
    // At 800 samples a frame, the first frame leaves 200 of the 1000 samples to play, and the
    // second runs out of them.
    RwaVirtualVoice* v = Start(dict->Get(0), 1.0f, false);
    Rms(1);
    EXPECT_TRUE(RwaVirtualVoiceIsPlaying(v));
    Rms(1);
    EXPECT_FALSE(RwaVirtualVoiceIsPlaying(v)) << "1000 samples end in the second frame";

    EXPECT_EQ(RwaFallOff(5, 10, 100), 1.0f);
    // Linear between near and far: (100 - 55) / (100 - 10) = 0.5. Nearer than near gives 1, and
    // far itself gives 0.
    EXPECT_EQ(RwaFallOff(55, 10, 100), 0.5f);
    EXPECT_EQ(RwaFallOff(100, 10, 100), 0.0f);
    v = Start(dict->Get(0), 1.0f);
    RwaVirtualVoiceSetNear(v, 10);
    RwaVirtualVoiceSetFar(v, 100);
    // 500 is well past the far distance of 100. This voice loops, so the silence can't come from
    // the wave having ended.
    RwaMixerSetListener(0, 0, 500);
    EXPECT_EQ(Rms(1), 0.0);
}

TEST_F(RwaMixerTest, HandlesAndDictionaryDestruction) {
    Dict dict = Read(WriteWaveDict({SoundTone(1000.0, 48000, 4800), SoundTone(2000.0, 48000, 4800)}));
    ASSERT_EQ(dict->Count(), 2);
    EXPECT_EQ(dict->Get(2), nullptr) << "past the dictionary";
    EXPECT_EQ(dict->Get(-1), nullptr);
    RwaVirtualVoice* v = Start(dict->Get(1), 1.0f);
    std::int32_t handle = RwaVirtualVoiceHandle(v);
    EXPECT_NE(handle, 0);
    EXPECT_NE(handle, -1);
    EXPECT_EQ(RwaVirtualVoiceFromHandle(handle), v);
    EXPECT_EQ(RwaVirtualVoiceFromHandle(-1), nullptr);

    // release() gives up ownership first; otherwise the Dict would destroy the same dictionary
    // again at the end of the test.
    RwaWaveDict::Destroy(dict.release());
    EXPECT_FALSE(RwaVirtualVoiceIsPlaying(v)) << "a destroyed dictionary stops its voices";
    EXPECT_EQ(v->wave, nullptr);
    RwaVirtualVoiceDestroy(v);
    EXPECT_EQ(RwaVirtualVoiceFromHandle(handle), nullptr) << "stale";
    RwaVirtualVoice* again = RwaVirtualVoiceCreate();
    EXPECT_EQ(again, v) << "the slot is reused";
    EXPECT_EQ(RwaVirtualVoiceFromHandle(handle), nullptr) << "with a new generation";
}

TEST_F(RwaMixerTest, BrokenDictionariesAreRefused) {
    const SoundBytes good = WriteWaveDict({SoundTone(1000.0, 22050, 100)});
    int status = 0;
    EXPECT_TRUE(Read(good, &status));
    EXPECT_EQ(status, kRwaStatusLoaded);
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    const Case cases[] = {{"chunk type", 0, 0x77},   {"chunk size", 4, 0x10},   {"wave count", 12, 2},
                          {"rate 0", 16, 0},          {"frames", 20, 0xFF},      {"format", 24, 2}};
    for (const Case& c : cases) {
        SoundBytes bad = good;
        bad[c.offset] = c.value;
        // The rate takes four bytes, and clearing only the lowest would leave 22050 as 22016, so
        // all four are cleared.
        if (c.offset == 16) bad[17] = bad[18] = bad[19] = 0;
        EXPECT_FALSE(Read(bad, &status)) << c.what;
        EXPECT_EQ(status, 0) << c.what;
    }
    SoundBytes shorter(good.begin(), good.end() - 1);
    EXPECT_FALSE(Read(shorter)) << "one byte short";
}

TEST(RwaLibraryTest, OutputListenerAndReplies) {
    ASSERT_TRUE(RwaOpen());
    ASSERT_TRUE(RwaVoiceLayerOpen());
    ASSERT_TRUE(RwaOutputLayerOpen());
    std::uint32_t format[4];
    ASSERT_TRUE(RwaOutputGetDefaultFormat(kRwaOutputDeviceType, format));
    EXPECT_EQ(format[0], 48000u);
    RwaOutput* out = RwaOutputCreate(format);
    ASSERT_NE(out, nullptr);
    // 4 is accepted and 3 refused; the refused call leaves the earlier 4 in place.
    EXPECT_TRUE(RwaOutputSetSpeakerConfig(out, 4));
    EXPECT_FALSE(RwaOutputSetSpeakerConfig(out, 3));
    EXPECT_EQ(out->speakerConfig, 4);
    EXPECT_TRUE(RwaOutputSetVoicePool(out, 36));
    RwaIopCommand(kRwaCommandFileSystem, 7);
    EXPECT_EQ(RwaReplySemaCount(), 1) << "answered at once";
    EXPECT_EQ(RwaIopFileSystemValue(), 7u);
    // The command left one reply on the semaphore, and the service call takes it.
    RwaService();
    EXPECT_EQ(RwaReplySemaCount(), 0);
    RwaOutputDestroy(out);
    // The layers close in the reverse of the order they were opened in.
    RwaOutputLayerClose();
    RwaVoiceLayerClose();
    RwaClose();
}

}  // namespace

namespace {

TEST(RwaStreamContainerTest, FindsItsSubStreamAndRefusesBrokenFields) {
    const SoundBytes good = WriteStreamContainer({{"0001", 48000, 1, std::vector<std::int16_t>(10, 7)},
                                                  {"0002", 22050, 2, std::vector<std::int16_t>(8, -3)}});
    std::int32_t rate = 0, channels = 0;
    std::vector<std::int16_t> samples;
    ASSERT_TRUE(RwaReadStreamContainer(good.data(), good.size(), "0002", &rate, &channels, &samples));
    EXPECT_EQ(rate, 22050);
    EXPECT_EQ(channels, 2);
    // The count is of single samples, not frames: 8 over two channels are 4 frames.
    EXPECT_EQ(samples.size(), 8u);
    EXPECT_FALSE(RwaReadStreamContainer(good.data(), good.size(), "0003", &rate, &channels, &samples)) << "no such";
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    // header 12, count 4, then name 8, rate 4, channels 4, frames 4
    const Case cases[] = {{"chunk type", 0, 0x01}, {"chunk size", 4, 0x03}, {"count", 12, 3},
                          {"channels", 28, 3},     {"frames", 32, 11},      {"rate", 24 + 3, 0x7F}};
    // The first entry starts at 16, so its rate is at 24, channels at 28 and frames at 32. Asking
    // for "0001" reads the damaged entry itself: 11 frames where 10 are stored, or a top rate byte
    // that turns 48000 into over two billion.
    for (const Case& c : cases) {
        SoundBytes bad = good;
        bad[c.offset] = c.value;
        EXPECT_FALSE(RwaReadStreamContainer(bad.data(), bad.size(), "0001", &rate, &channels, &samples)) << c.what;
    }
}

}  // namespace
