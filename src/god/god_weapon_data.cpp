/*
 * Keeps the entry of kind 1 as the weapon's model and requests that model without a callback.
 */
#include "god/god_weapon_data.h"

#include "god/god_database.h"
#include "god/god_semaphore.h"

namespace {

constexpr int kEntries = 2;
constexpr int kModelType = 3;

}  // namespace

int GodWeaponData::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    model = GodRefEntryOfKind(entries, kEntries, 1);
    // The lock lasts until the function returns, so it spans the request.
    GodAssetSemaphoreLock lock(state != 0);
    GodAssetRequest(model.id, kModelType, nullptr, nullptr, nullptr);
    return 1;
}
