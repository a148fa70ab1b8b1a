/*
 * Reads five entries and requests two models and one value, the weapon bank number. The number
 * arrives through GodWeaponDefBankArrived, which stores it and in state 2 also passes it to
 * WeaponBanks under bankSlot, so the slot has to be set before then.
 */
#include "world/banks/god_weapon_def.h"

#include "god/god_database.h"
#include "god/god_model_lite.h"
#include "god/god_semaphore.h"
#include "god/god_value.h"
#include "world/banks/god_clump.h"
#include "world/banks/weapon_banks.h"

namespace {

constexpr int kEntries = 5;

}  // namespace

int GodWeaponDef::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    GodAssetSemaphoreLock lock(state != 0);
    const int modelType = state == 0 ? GodClump::kType : GodModelLite::kType;
    model0 = GodRefEntryOfKind(entries, kEntries, 1);
    GodAssetRequest(model0.id, modelType, nullptr, nullptr, nullptr);
    model1 = GodRefEntryOfKind(entries, kEntries, 3);
    GodAssetRequest(model1.id, modelType, nullptr, nullptr, nullptr);
    GodAssetRequest(GodRefEntryOfKind(entries, kEntries, 4).id, GodValue::kType, GodWeaponDefBankArrived, nullptr, this);
    return 1;
}

int GodWeaponDefBankArrived(GodAsset* record, void*, void* user2) {
    GodValue* value = GodAsValue(record);
    auto* def = static_cast<GodWeaponDef*>(user2);
    // A record that is not a value leaves weaponBank as it was, at kNoBank if nothing came before.
    if (!value || !def) return 0;
    def->weaponBank = value->value;
    if (def->state == 2) WeaponBanks::RecordWantedBank(def->bankSlot, static_cast<int>(value->value));
    return 0;
}
