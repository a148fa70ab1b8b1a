/*
 * Checks the opened library's thread wakeups, its voice group reservation and its suspend and
 * resume. The fixture opens the library and installs Measure as the live sink, which adds the
 * absolute value of the samples it gets to g_energy. A test therefore zeroes g_energy before
 * RwaRenderFrame and reads that frame's loudness after it.
 */
#include "platform/kernel/kernel.h"
#include "platform/rwa/rwa_library.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wav_sink.h"
#include "platform/rwa/rwa_wave_dict.h"
#include "soundtool/sound_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// File scope: the live sink is a plain function.
double g_energy = 0.0;
void Measure(const std::int16_t* samples, int frames) {
    for (int i = 0; i < 2 * frames; ++i) g_energy += std::abs(static_cast<double>(samples[i]));
}

float g_external = 0.0f;
void External(float* accum, int samples) {
    for (int i = 0; i < 2 * samples; ++i) accum[i] += g_external;
}

class RwaDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        RwaOpen();
        RwaSinkSetLive(Measure);
    }
    void TearDown() override {
        // Both callbacks go first, so neither the close nor a later test can call back into this
        // file.
        RwaSinkSetLive(nullptr);
        RwaSetExternalSource(nullptr);
        RwaClose();
    }
};

TEST_F(RwaDriverTest, CommandsSeventyTwoAndSeventyFourWakeTheCaller) {
    for (int command : {kRwaCommandLendVoices, kRwaCommandReclaimVoices}) {
        RwaIopCommand(command, static_cast<std::uint32_t>(GetThreadId()));
        // The answer came before the sleep; the sleep returns at once.
        EXPECT_EQ(SleepThread(), GetThreadId());
        // Zero left over: the sleep used up the only wakeup. A second one would make a later
        // SleepThread return early.
        EXPECT_EQ(CancelWakeupThread(TH_SELF), 0);
    }
    // Another command wakes nobody.
    RwaIopCommand(kRwaCommandFileSystem, static_cast<std::uint32_t>(GetThreadId()));
    EXPECT_EQ(CancelWakeupThread(TH_SELF), 0);
}

TEST_F(RwaDriverTest, VoiceGroupOneIsReservedOnceWithItsTwelveVoices) {
    EXPECT_FALSE(RwaVoiceGroupReserve(2, 12));
    EXPECT_FALSE(RwaVoiceGroupReserve(1, 11));
    EXPECT_TRUE(RwaVoiceGroupReserve(1, 12));
    EXPECT_TRUE(RwaVoiceGroupReserved(1));
    EXPECT_FALSE(RwaVoiceGroupReserve(1, 12));
    RwaVoiceGroupRelease(1);
    EXPECT_FALSE(RwaVoiceGroupReserved(1));
    EXPECT_TRUE(RwaVoiceGroupReserve(1, 12));
    // Closing drops the reservation too. TearDown then closes again, so RwaClose must accept a
    // library already closed.
    RwaClose();
    EXPECT_FALSE(RwaVoiceGroupReserved(1));
}

TEST_F(RwaDriverTest, SuspendedTheEngineMixesNothingButTheExternalSource) {
    const SoundBytes bytes = WriteWaveDict({SoundTone(440.0, 22050, 22050, 8000.0)});
    int status = 0;
    RwaWaveDict* dict = RwaWaveDict::Read(bytes.data(), bytes.size(), &status);
    ASSERT_NE(dict, nullptr);
    RwaVirtualVoice* v = RwaVirtualVoiceCreate();
    RwaVirtualVoiceAttachWave(v, dict->Get(0));
    RwaVirtualVoiceSetLoop(v, true);
    RwaVirtualVoicePlay(v);
    g_energy = 0;
    RwaRenderFrame();
    EXPECT_GT(g_energy, 0.0);
    RwaSuspend();
    g_energy = 0;
    RwaRenderFrame();
    EXPECT_EQ(g_energy, 0.0);
    g_external = 100.0f;
    RwaSetExternalSource(External);
    g_energy = 0;
    RwaRenderFrame();
    // 800 frames of two channels at 100 each sum to 160000 exactly, so the looping voice adds
    // nothing while suspended.
    EXPECT_DOUBLE_EQ(g_energy, 100.0 * 2 * 800);
    RwaSetExternalSource(nullptr);
    RwaResume();
    EXPECT_TRUE(RwaVirtualVoiceIsPlaying(v));
    g_energy = 0;
    RwaRenderFrame();
    EXPECT_GT(g_energy, 0.0);
    RwaWaveDict::Destroy(dict);
}

}  // namespace
