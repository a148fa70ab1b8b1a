#pragma once
// Type 29: plays the sub-alias whose key matches (footsteps by surface and
// the like). Its plain Play plays nothing.

#include "god/god_value_alias_container.h"

#include <cstdint>

class GodIndexSoundAlias final : public GodValueAliasContainer {
public:
    static constexpr int kType = 29;
    // Played, when the level asks for it, for a key that matches nothing.
    static constexpr GodID kFallbackAlias{0x9FAFD39B, 0xAB43C2E3};

    explicit GodIndexSoundAlias(GodID assetId) : GodValueAliasContainer(assetId) {}

    int GetType() const override { return kType; }
    SoundPlayResult Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType, const RwV3d* position,
                         int steal, int noFade) override {
        return SoundPlayResult::None();
    }
    virtual SoundPlayResult PlayIndexed(AUDIO::VoiceManager* manager, std::uint32_t key, GameEntity* source,
                                        int noiseType, const RwV3d* position, int steal, int noFade);
};
