/*
 * Passes a request on in two steps: RequestConfigured asks for the reference and stores the type
 * and callback in it, and Read later uses them to request the target.
 */
#include "god/god_ref.h"

#include "god/god_database.h"

int GodRef::Read(GodStream& stream, const GodRecordHeader& header) {
    GodReadRefEntries(stream, header.BodyLength(), &entry, 1);
    GodAssetRequest(entry.id, requestType, callback, user1, user2);
    return 1;
}

GodRef* GodRef::RequestConfigured(GodID refId, int type, GodAssetCallback cb, void* u1, void* u2) {
    GodAsset* record = GodAssetRequest(refId, kType, nullptr, nullptr, nullptr);
    // The type check guards the downcast below.
    if (!record || record->GetType() != kType) return nullptr;
    auto* ref = static_cast<GodRef*>(record);
    ref->requestType = type;
    ref->SetCallback(cb, u1, u2);
    return ref;
}
