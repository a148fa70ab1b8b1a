#pragma once
// Voice managers: the virtual voices an owner plays its sound aliases on,
// in 8 categories sized from the voice-count table. A full category steals
// its voices in turn; ducking aliases lower every other sound.

#include "core/fixed_pool.h"
#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GodBasicSoundAlias;
struct RwaVirtualVoice;
struct RwaWave;

namespace AUDIO {

using Voice = ::RwaVirtualVoice;

constexpr int kCategories = 8;
constexpr int kMaxManagerVoices = 1000;

class VoiceManager {
public:
    VoiceManager() = default;
    ~VoiceManager();
    VoiceManager(const VoiceManager&) = delete;
    VoiceManager& operator=(const VoiceManager&) = delete;

    // Sizes the manager from voice-count entry 0 to 9 and creates its
    // voices (a released manager first).
    void Setup(int entry);
    // Sizes from the given counts (negative counts are 0, at most 1000 in all).
    void SetupCounts(const std::int32_t counts[kCategories]);
    void ReleaseVoices();
    void SetPosition(const RwV3d& position);
    Voice* GetVoice(int category, int steal);
    Voice* PlayAlias(GodBasicSoundAlias* alias, RwaWave* wave, int category, int steal, int noFade);

    int Count(int category) const { return category >= 0 && category < kCategories ? m_counts[category] : 0; }
    Voice* VoiceAt(int category, int index) const;
    int Total() const;

    // The voice of the last alias with a subtitle that started here.
    Voice* m_subtitleVoice = nullptr;

private:
    Voice** m_voices[kCategories] = {};
    FixedPool m_pool;
    bool m_poolMade = false;
    std::int32_t m_counts[kCategories] = {};
    std::int32_t m_cursors[kCategories] = {};
};

}  // namespace AUDIO

// The manager of level-wide sounds without an owner.
AUDIO::VoiceManager* AudioGlobalVoiceManager();
// Drops the voice's AI long sound and stops it.
void StopVoice(AUDIO::Voice* voice);
bool IsVoicePlaying(const AUDIO::Voice* voice);
// Multiplies the voice's volume by the factor (within 0..1 after).
void ScaleVoiceVolume(AUDIO::Voice* voice, float factor);
// Ducks every playing voice and the stream channels for a ducking alias.
void AudioDuckForAlias();
// Keeps the manager's subtitle on screen while its voice plays.
void AudioShowVoiceSubtitle(AUDIO::VoiceManager* manager);
// Stops every voice of the master list (tests, level end).
void AudioStopAllVoices();
