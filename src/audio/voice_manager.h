#pragma once
// Voice managers: the voices an owner plays its sound aliases on.
// (Placeholder: there is no audio engine yet. A voice only records what it
// was asked to play; one small ring of voices serves every manager.)

#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"

class GodBasicSoundAlias;
struct AudioWave;

namespace AUDIO {

struct Voice {
    GodID alias;
    int category = 0;
    RwV3d position{0.0f, 0.0f, 0.0f};
    bool playing = false;
};

class VoiceManager {
public:
    // Starts the alias's wave on a voice of the category; none when there
    // is no wave or no voice.
    Voice* PlayAlias(GodBasicSoundAlias* alias, AudioWave* wave, int category, int steal, int noFade);

    // The voice of the last alias with a subtitle that started here.
    Voice* m_subtitleVoice = nullptr;
};

}  // namespace AUDIO

// The manager of level-wide sounds without an owner.
AUDIO::VoiceManager* AudioGlobalVoiceManager();
// Ducks the other sounds while a ducking alias plays.
void AudioDuckForAlias();
extern int DuckActive;
// Stops one voice (none does nothing).
void StopVoice(AUDIO::Voice* voice);
// Stops every placeholder voice (tests, level end).
void AudioStopAllVoices();
