#pragma once
// The sound layer's player of sound alias records: basic aliases start a
// voice (with their subtitle and the noise the AI hears), stream aliases
// their stream channel, sequence aliases an alias sequence.

#include "god/sound_alias_player.h"

#include <cstdint>

class AudioSoundAliasPlayer final : public SoundAliasPlayer {
public:
    SoundPlayResult PlayBasic(GodBasicSoundAlias& alias, AUDIO::VoiceManager* manager, GameEntity* source,
                              int noiseType, const RwV3d* position, int steal, int noFade) override;
    SoundPlayResult PlayStream(GodStreamSoundAlias& alias) override;
    SoundPlayResult PlaySequence(GodSequenceSoundAlias& alias, AUDIO::VoiceManager* manager,
                                 const RwV3d* position) override;
    void PlayIndexFallback() override;
    void StreamAliasReleased(const GodStreamSoundAlias& alias) override;
    void BasicAliasReleased(const GodBasicSoundAlias& alias) override;
};

// The player the game installs at start-up.
AudioSoundAliasPlayer& GetAudioSoundAliasPlayer();

// Where a subtitle goes when its line starts (the HUD shows it and restarts
// its scroll); none drops it. Installed at start-up.
using SubtitleHook = void (*)(const char* text);
void SetSubtitleHook(SubtitleHook hook);
// Where a subtitle goes again each frame while its voice plays (the HUD
// shows it); none drops it. Installed at start-up.
void SetSubtitleRepeatHook(SubtitleHook hook);
void AudioRepeatSubtitle(const char* text);

// Whether the game is paused (a paused game makes no noise for the AI);
// none counts as running. Installed at start-up.
using GamePausedQuery = bool (*)();
void SetSoundPausedQuery(GamePausedQuery query);

// Whether the bank is on the reduced-volume list: its aliases play softer.
bool AudioIsReducedVolumeBank(GodID bank);
// The bank loader's record of a bank that lists the alias at a wave index.
void AudioAddAliasBank(GodBasicSoundAlias* alias, GodID bank, std::int32_t wave);
