#pragma once
// Type 30: plays one of its sub-aliases, picked at random with equal chance.

#include "god/god_ref_entry.h"
#include "god/god_sound_alias.h"

class GodUniformSoundAlias final : public GodSoundAlias {
public:
    static constexpr int kType = 30;
    static constexpr int kListType = 31;

    explicit GodUniformSoundAlias(GodID assetId) : GodSoundAlias(assetId) {}

    // The level record: one reference entry naming the sub-alias list.
    int Read(GodStream& stream, const GodRecordHeader& header) override;
    void Release() override;
    int GetType() const override { return kType; }
    SoundPlayResult Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType, const RwV3d* position,
                         int steal, int noFade) override;
    // The asset set form: a count, then the sub-alias ids.
    int ReadSet(GodStream& stream, const GodRecordHeader& header);

    GodSoundAlias* LoadedSubAlias(int i) const;
    // Empty ids for n sub-aliases (none for n = 0); false without memory.
    bool AllocateIds(int n);

    GodID* ids = nullptr;
    int count = 0;
    GodRefEntry* rawList = nullptr;
};

// Request callback for the alias's list (user1: the alias).
int GodUniformListArrived(GodAsset* record, void* user1, void* user2);
