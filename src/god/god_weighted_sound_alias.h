#pragma once
// Type 27: plays one of its sub-aliases, picked at random by weight.

#include "god/god_value_alias_container.h"

class GodWeightedSoundAlias final : public GodValueAliasContainer {
public:
    static constexpr int kType = 27;
    explicit GodWeightedSoundAlias(GodID assetId) : GodValueAliasContainer(assetId) {}

    int GetType() const override { return kType; }
    SoundPlayResult Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType, const RwV3d* position,
                         int steal, int noFade) override;
};
