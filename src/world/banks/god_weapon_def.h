#pragma once
// Type 5: a player weapon's definition: its two models and its weapon bank.
// A weapon the player does not have yet is asked for in state 1 and then
// loads only the collision of its models.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

#include <cstdint>

class GodWeaponDef final : public GodAsset {
public:
    static constexpr int kType = 5;
    explicit GodWeaponDef(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    // A definition whose bank number does not come names none: no bank is
    // loaded for it (bank 0 is another weapon's).
    static constexpr std::uint32_t kNoBank = 0xFFFFFFFFu;

    std::int32_t bankSlot = -1;  // the weapon slot of a start weapon
    GodRefEntry model0;          // kind 1
    GodRefEntry model1;          // kind 3
    std::uint32_t weaponBank = kNoBank;  // the kind-4 value
};

// The weapon-bank callback of the definitions (user2: the definition).
int GodWeaponDefBankArrived(GodAsset* record, void* user1, void* user2);
