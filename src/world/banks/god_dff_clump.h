#pragma once
// Type 6: one DFF clump of a model (the one drawn or the one collided
// with), read with its model's texture dictionary current. Records whose
// header gives the same file key and length share the first one's clump.

#include "god/god_asset.h"
#include "platform/rw/rw_types.h"
#include "world/entity/clump_ref.h"

struct RpClump;
struct RtDict;
struct RwTexDictionary;

class GodDffClump final : public GodAsset {
public:
    static constexpr int kType = 6;
    explicit GodDffClump(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // Takes the clump's materials off the animated-texture list and drops
    // the reference (the last one destroys the clump).
    void Release() override;
    int GetType() const override { return kType; }

    RpClump* GetClump() const { return clump.Get(); }
    // The sphere around the vertices, or none for a clump without vertices.
    const RwSphere* GetBoundingSphere() const { return hasSphere ? &sphere : nullptr; }

    RwTexDictionary* texDictionary = nullptr;  // current while the clump is read
    RtDict* uvAnimDictionary = nullptr;        // the same
    ClumpRef clump;
    RwSphere sphere{};
    std::uint32_t hasSphere = 0;
};

// The record as a DFF clump, or none when it is of another type.
GodDffClump* GodAsDffClump(GodAsset* record);
