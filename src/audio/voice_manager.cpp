#include "audio/voice_manager.h"

#include "god/god_basic_sound_alias.h"

namespace {

constexpr int kVoices = 32;

AUDIO::Voice g_voices[kVoices];
int g_nextVoice = 0;
AUDIO::VoiceManager g_globalVoices;

}  // namespace

int DuckActive = 0;

AUDIO::Voice* AUDIO::VoiceManager::PlayAlias(GodBasicSoundAlias* alias, AudioWave* wave, int category, int, int) {
    if (!alias || !wave) return nullptr;
    Voice* voice = &g_voices[g_nextVoice];
    g_nextVoice = (g_nextVoice + 1) % kVoices;
    *voice = Voice{alias->id, category, RwV3d{0.0f, 0.0f, 0.0f}, true};
    return voice;
}

AUDIO::VoiceManager* AudioGlobalVoiceManager() { return &g_globalVoices; }

void AudioDuckForAlias() { DuckActive = 1; }

void StopVoice(AUDIO::Voice* voice) {
    if (voice) voice->playing = false;
}

void AudioStopAllVoices() {
    for (AUDIO::Voice& v : g_voices) v = AUDIO::Voice{};
    g_nextVoice = 0;
    g_globalVoices.m_subtitleVoice = nullptr;
    DuckActive = 0;
}
