#pragma once
// Type 9: a deferred reference. Its requester sets the type to request and
// the callback before it arrives; on arrival it requests what it names.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

class GodRef final : public GodAsset {
public:
    static constexpr int kType = 9;
    explicit GodRef(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }

    void SetCallback(GodAssetCallback cb, void* u1, void* u2) {
        callback = cb;
        user1 = u1;
        user2 = u2;
    }

    // Requests the reference of the id (kept loaded) and sets it up to
    // request its target as the type with the callback. (A reference that
    // has already arrived has made its request: setting it up does nothing.)
    static GodRef* RequestConfigured(GodID refId, int type, GodAssetCallback cb, void* u1, void* u2);

    GodRefEntry entry;
    int requestType = 0;
    GodAssetCallback callback = nullptr;
    void* user1 = nullptr;
    void* user2 = nullptr;
};
