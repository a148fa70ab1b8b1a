#include "god/god_model_ref.h"

#include "god/god_database.h"
#include "god/god_model_lite.h"
#include "god/god_semaphore.h"

namespace {

constexpr int kModelType = 3;

}  // namespace

int GodModelRef::Read(GodStream& stream, const GodRecordHeader& header) {
    GodReadRefEntries(stream, header.BodyLength(), &entry, 1);
    if (entry.id.IsNone()) return 1;
    GodAssetSemaphoreLock lock(state != 0);
    if (state == 1) {
        GodAssetRequest(entry.id, GodModelLite::kType, nullptr, nullptr, nullptr);
        return 1;
    }
    GodAsset* model = GodAssetRequest(entry.id, kModelType, nullptr, nullptr, nullptr);
    // A model still to come reads in this reference's way; one that is in
    // has been read already.
    if (model && GodAssetLookup(entry.id) != model) model->state = state;
    return 1;
}

GodID GodModelRefTarget(GodID refId) {
    GodAsset* record = GodAssetFind(refId);
    if (!record || record->GetType() != GodModelRef::kType) return GodID{};
    return static_cast<GodModelRef*>(record)->entry.id;
}
