// The sound layer's start-up takes its speaker mode from the host record.

#include "audio/audio_layer.h"
#include "audio/sound_layer.h"
#include "core/settings_record.h"

#include <gtest/gtest.h>

namespace {

// A mode the output does not have (anything but 1, 2 and 4) is stereo;
// without a host (thread word -1) the mode is 1 whatever the record holds.
TEST(AudioStartup, TheHostRecordsSpeakerModeOrStereo) {
    const struct {
        std::int32_t thread;
        std::uint32_t mode;
        int config;
    } cases[] = {{7, 1, 1}, {7, 2, 2}, {7, 4, 4}, {7, 0, 1}, {7, 3, 1}, {7, 5, 1}, {7, 0xFFFFFFFFu, 1}, {-1, 4, 1}};
    const int kept = AudioSpeakerConfig;
    for (const auto& c : cases) {
        SettingsRecord host{};
        host.hostWord0 = c.thread;
        host.speakerMode = c.mode;
        SetSettingsRecord(&host);
        AudioSpeakerConfig = -5;
        AudioOpen();
        EXPECT_TRUE(AudioStartup());
        EXPECT_EQ(AudioSpeakerConfig, c.config) << "thread " << c.thread << ", mode " << c.mode;
        AudioShutdown();
    }
    AudioSpeakerConfig = kept;
    SetSettingsRecord(nullptr);
    ProfileDefaults();
}

}  // namespace
