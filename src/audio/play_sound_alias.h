#pragma once
// Playing a sound alias by id through its record's play operation.

#include "god/god_id.h"
#include "god/sound_play_result.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GameEntity;

namespace AUDIO {
class VoiceManager;
}

// source: the entity that makes the noise, or none; noiseType goes to AI
// hearing; position: where the voice plays, or none; steal allows stealing
// a voice in the categories that steal only on request; noFade keeps the
// sound out of ducking and the fades.
SoundPlayResult PlaySoundAlias(AUDIO::VoiceManager* manager, GodID aliasId, GameEntity* source, int noiseType,
                               const RwV3d* position, int steal, int noFade);
// As PlaySoundAlias, playing the sub-alias whose key matches.
SoundPlayResult PlaySoundAliasIndexed(AUDIO::VoiceManager* manager, GodID aliasId, std::uint32_t key,
                                      GameEntity* source, int noiseType, const RwV3d* position, int steal,
                                      int noFade);
