/*
 * Loads a mounted gun's asset in two stages. Read takes the references out of the stream and
 * requests the assets they name. The kind number comes back through the callback, which links this
 * asset to its record in the shared table, and Release undoes that link.
 */
#include "actors/defs/god_mounted_weapon_def.h"

#include "actors/defs/mounted_weapon_def.h"
#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_semaphore.h"
#include "god/god_string.h"
#include "god/god_value.h"

namespace {

constexpr int kEntries = 6;
constexpr int kModelType = 3;

}  // namespace

int GodMountedWeaponDef::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    GodAssetSemaphoreLock lock(state != 0);
    model0 = GodRefEntryOfKind(entries, kEntries, 1);
    GodAssetRequest(model0.id, kModelType, nullptr, nullptr, nullptr);
    model1 = GodRefEntryOfKind(entries, kEntries, 2);
    GodAssetRequest(model1.id, kModelType, nullptr, nullptr, nullptr);
    const struct {
        std::uint32_t kind;
        std::uint32_t* hash;
    } names[] = {{3, &fireAnimation}, {4, &altFireAnimation}, {6, &restAnimation}};
    // Each hash pointer leads into this object, not into the local array, so it still holds after
    // Read returns.
    for (const auto& n : names)
        GodAssetRequest(GodRefEntryOfKind(entries, kEntries, n.kind).id, GodString::kType, GodStringHash, nullptr, n.hash);
    // Requested last: the callback copies the ids of model0 and model1, which must be set by then.
    GodAssetRequest(GodRefEntryOfKind(entries, kEntries, 5).id, GodValue::kType, GodMountedWeaponDefKindArrived,
                    nullptr, this);
    return 1;
}

void GodMountedWeaponDef::Release() {
    MountedWeaponDef* target = MountedWeaponDef::Get(number);
    // The number is still -1 if no kind arrived, and Get then gives null. When two assets name one
    // kind, the later arrival owns the record and the earlier must leave it alone.
    if (!target || target->kindAsset != this) return;
    target->kindAsset = nullptr;
    target->loaded = 0;
}

int GodMountedWeaponDefKindArrived(GodAsset* record, void*, void* user2) {
    GodValue* kind = GodAsValue(record);
    auto* def = static_cast<GodMountedWeaponDef*>(user2);
    if (!kind || !def) return 0;
    MountedWeaponDef* target = MountedWeaponDef::Get(static_cast<int>(kind->value));
    if (!target) return 0;
    target->modelId = def->model0.id;
    target->secondAssetId = def->model1.id;
    def->number = static_cast<std::int32_t>(kind->value);
    target->kindAsset = def;
    target->loaded = 1;
    return 0;
}
