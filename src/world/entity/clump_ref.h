#pragma once
// A tracking reference to a clump, the usual holder of an entity's model.

#include "framework/tracking_ref.h"

class GameEntity;
struct RpClump;

class ClumpRef : public TrackingRef {
public:
    ClumpRef() = default;
    ~ClumpRef();

    RpClump* Get() const { return static_cast<RpClump*>(Target()); }
    void Set(RpClump* clump);
    // The owner of every atomic (and its frame's direct children and the
    // frame), every light, the root frame's direct children and the root
    // frame, and the clump; nothing for an empty reference.
    void SetOwner(const GameEntity* entity);
    // Drops the reference; the last one (or any, with force) destroys the
    // clump, letting parts owned by other entities survive: their atomics and
    // lights leave the clump (staying in their worlds) and their frames hung
    // directly under the root frame are detached where they stand.
    bool Release(bool force = false);
};
