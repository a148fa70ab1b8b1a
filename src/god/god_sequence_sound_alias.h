#pragma once
// Type 28: plays its sub-aliases at their start times, through one of the
// sound layer's alias sequences.

#include "god/god_value_alias_container.h"

class GodSequenceSoundAlias final : public GodValueAliasContainer {
public:
    static constexpr int kType = 28;
    explicit GodSequenceSoundAlias(GodID assetId) : GodValueAliasContainer(assetId) {}

    int GetType() const override { return kType; }
    // Fills a sequence; answers none (the voices start later).
    SoundPlayResult Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType, const RwV3d* position,
                         int steal, int noFade) override;
};
