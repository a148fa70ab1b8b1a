#pragma once
// Base of the sound alias records (types 25, 27, 28, 29, 30 and 42): what
// is heard when an alias plays is chosen by the record's type.

#include "god/god_asset.h"
#include "god/sound_play_result.h"
#include "platform/rw/rw_v3d.h"

class GameEntity;

namespace AUDIO {
class VoiceManager;
}

class GodSoundAlias : public GodAsset {
public:
    explicit GodSoundAlias(GodID assetId) : GodAsset(assetId) {}

    // Plays on the manager's voices: source makes the noise (or none), the
    // position is where (or none), steal and noFade go to the voice manager.
    virtual SoundPlayResult Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType,
                                 const RwV3d* position, int steal, int noFade) = 0;
    virtual int IsSoundAlias() const { return 1; }

protected:
    ~GodSoundAlias() = default;
};

// The record as a sound alias, or none for the other types.
GodSoundAlias* GodAsSoundAlias(GodAsset* record);

// How deep aliases may play their sub-aliases: a container that holds
// itself, directly or through others, stops there.
constexpr int kGodSoundAliasMaxNesting = 8;
// A container playing its chosen sub-alias.
SoundPlayResult GodPlaySubAlias(GodSoundAlias* sub, AUDIO::VoiceManager* manager, GameEntity* source, int noiseType,
                                const RwV3d* position, int steal, int noFade);
