/*
 * Takes up to six reference entries from the body and requests the one of kind 4 as a type 6
 * record.
 */
#include "god/god_model_lite.h"

#include "god/god_database.h"
#include "god/god_ref_entry.h"
#include "god/god_semaphore.h"

namespace {

constexpr int kEntries = 6;
constexpr int kDffClumpType = 6;

}  // namespace

int GodModelLite::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    const GodRefEntry collision = GodRefEntryOfKind(entries, kEntries, 4);
    // Lives until the function returns, so it spans the request below.
    GodAssetSemaphoreLock lock(state != 0);
    GodAssetRequest(collision.id, kDffClumpType, nullptr, nullptr, nullptr);
    return 0;
}
