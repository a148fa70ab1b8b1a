/*
 * Loads a pickup asset and, once its number has arrived, copies the model's id into the pickup
 * type that number selects; the link is made in the callback, not in Read.
 */
#include "actors/defs/god_pickup_def.h"

#include "levelobjects/spawning/pickup_types.h"
#include "god/god_database.h"
#include "god/god_semaphore.h"
#include "god/god_value.h"

namespace {

constexpr int kEntries = 2;
constexpr int kModelType = 3;

}  // namespace

int GodPickupDef::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    GodAssetSemaphoreLock lock(state != 0);
    model = GodRefEntryOfKind(entries, kEntries, 1);
    GodAssetRequest(model.id, kModelType, nullptr, nullptr, nullptr);
    // The model field is filled before this request because the callback reads it from the object
    // passed as user2.
    GodAssetRequest(GodRefEntryOfKind(entries, kEntries, 2).id, GodValue::kType, GodPickupDefNumberArrived, nullptr,
                    this);
    return 1;
}

int GodPickupDefNumberArrived(GodAsset* record, void*, void* user2) {
    GodValue* number = GodAsValue(record);
    auto* def = static_cast<GodPickupDef*>(user2);
    if (!number || !def) return 0;
    if (PickupType* type = GetPickupType(static_cast<int>(number->value))) type->model = def->model.id;
    return 0;
}
