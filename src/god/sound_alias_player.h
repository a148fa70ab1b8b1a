#pragma once
// What playing a sound alias needs beyond its records: the sound layer's
// voice managers, stream channels and alias sequences, the HUD's subtitles
// and the AI's hearing. The sound layer's player is installed at start-up;
// without one, aliases play nothing.

#include "god/god_id.h"
#include "god/sound_play_result.h"
#include "platform/rw/rw_v3d.h"

class GameEntity;
class GodBasicSoundAlias;
class GodSequenceSoundAlias;
class GodStreamSoundAlias;

namespace AUDIO {
class VoiceManager;
}

class SoundAliasPlayer {
public:
    // One wave of a bank on the manager's voices, with its subtitle and the
    // noise the AI hears (noiseType: the kind bits of that noise).
    virtual SoundPlayResult PlayBasic(GodBasicSoundAlias& alias, AUDIO::VoiceManager* manager, GameEntity* source,
                                      int noiseType, const RwV3d* position, int steal, int noFade) = 0;
    // Starts (or keeps) the alias's stream on its channel.
    virtual SoundPlayResult PlayStream(GodStreamSoundAlias& alias) = 0;
    // Fills an alias sequence, whose voices start later.
    virtual SoundPlayResult PlaySequence(GodSequenceSoundAlias& alias, AUDIO::VoiceManager* manager,
                                         const RwV3d* position) = 0;
    // An index alias found no sub-alias for its key.
    virtual void PlayIndexFallback() = 0;
    // The stream channel that last started the alias lets go of it.
    virtual void StreamAliasReleased(const GodStreamSoundAlias& alias) = 0;
    // A basic alias goes away: nothing may keep it as a voice's alias.
    virtual void BasicAliasReleased(const GodBasicSoundAlias& alias) = 0;

protected:
    ~SoundAliasPlayer() = default;
};

void SetSoundAliasPlayer(SoundAliasPlayer* player);
SoundAliasPlayer* GetSoundAliasPlayer();
