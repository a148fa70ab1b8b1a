/*
 * Collects the surface numbers of a level and tracks the highest valid one. Read requests one
 * value record per entry, and each callback leads to CountArrival. The last arrival completes the
 * list, which builds the table and requests the materials by name.
 */
#include "god/god_surface_list.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "god/god_ref_entry.h"
#include "god/god_value.h"

namespace {

constexpr int kMaterialList = 52;

}  // namespace

int GodSurfaceList::Read(GodStream& stream, const GodRecordHeader&) {
    expected = static_cast<std::int32_t>(stream.Remaining() / kGodRefEntrySize);
    highest = 0;
    arrived = 0;
    // With no entries no arrival would ever trigger completion, so it happens here, with one row.
    if (expected == 0) {
        Complete();
        return 1;
    }
    GodRefEntry e;
    for (std::int32_t i = 0; i < expected && GodReadRefEntry(stream, &e); ++i) {
        // A number that can never arrive is counted at once, so the table
        // is still built and the load does not wait for it.
        if (!GodAssetRequest(e.id, GodValue::kType, GodSurfaceNumberArrived, this, nullptr)) CountArrival(nullptr);
    }
    return 1;
}

void GodSurfaceList::CountArrival(const std::int32_t* surface) {
    if (surface) {
        if (*surface < 0 || *surface >= kLevelSurfaceRowLimit) {
            HostLog("god: surface number %d is outside 0 to %d; it is ignored\n", *surface, kLevelSurfaceRowLimit - 1);
        } else if (*surface > highest) {
            highest = *surface;
        }
    }
    // Rejected and unobtainable numbers count too, or the total would not be reached.
    if (++arrived == expected) Complete();
}

void GodSurfaceList::Complete() {
    // Turns the highest number into a row count: numbers 2, 7 and 5 need 8 rows, 0 to 7.
    highest += 1;
    if (!LevelSurfaceTableMake(highest, expected)) HostLog("god: no memory for %d surface rows\n", highest);
    --PendingLoadSteps;
    GodAssetRequestByName(kMaterialsKey, kMaterialList, nullptr, nullptr, nullptr);
}

int GodSurfaceNumberArrived(GodAsset* record, void* user1, void*) {
    auto* list = static_cast<GodSurfaceList*>(user1);
    if (!list) return 0;
    GodValue* value = GodAsValue(record);
    std::int32_t surface = value ? static_cast<std::int32_t>(value->value) : -1;
    // A record of another type still counts as an arrival, but without a number.
    list->CountArrival(value ? &surface : nullptr);
    return 0;
}
