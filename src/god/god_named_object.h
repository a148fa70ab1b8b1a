#pragma once
// Type 44: a named place in the level (an entity, a trigger or a path
// point). Whoever requests it says what it stands for through flags and
// target; its position and direction follow from them.

#include "god/god_place.h"
#include "god/god_ref_entry.h"

#include <cstdint>

class GodNamedObject : public GodPlace {
public:
    static constexpr int kType = 44;

    // flags
    static constexpr std::uint32_t kOwnPlace = 0x1;      // placeObject holds position and direction
    static constexpr std::uint32_t kEntity = 0x2;        // target is an EntityHandle
    static constexpr std::uint32_t kPathNode = 0x10;     // target is a PathGraphNode
    static constexpr std::uint32_t kLevelObject = 0x80;  // target is a level object; no place here

    explicit GodNamedObject(GodID assetId) : GodPlace(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    int GetType() const override { return kType; }
    const RwV3d* GetPosition() override;
    const RwV3d* GetDirection() override;

    std::uint32_t flags = 0;
    char* name = nullptr;
    GodRefEntry nameEntry;  // kind 1: the name's GodString
    // An EntityHandle or an object's address, as flags say.
    std::uintptr_t target = 0;
    RwV3d direction{0.0f, 0.0f, 0.0f};
    GodPlaceSource* placeObject = nullptr;
};

// Where a named object finds the place of what it stands for: the world
// resolves entity handles, the AI its path nodes. Installed at start-up; a
// kind without a resolver has no place.
struct GodNamedPlaceResolvers {
    const RwV3d* (*entityPosition)(std::uint32_t handle) = nullptr;
    const RwV3d* (*entityDirection)(std::uint32_t handle) = nullptr;
    const RwV3d* (*pathNodePosition)(const void* node) = nullptr;
    // The node's facing written to out (and answered), none without one.
    const RwV3d* (*pathNodeDirection)(const void* node, RwV3d* out) = nullptr;
};
void SetGodNamedPlaceResolvers(const GodNamedPlaceResolvers& resolvers);
