#pragma once
// What the entities' shot reach test reads of a shot or explosion: the
// object it comes from (its position and its kind) and its range. The
// weapons' records and projectiles implement these.

#include "platform/rw/rw_types.h"

class ShotSource {
public:
    virtual ~ShotSource() = default;
    virtual const RwV3d* ShotPosition() const = 0;
    // The weapons' kind of the source (3, 4 and 6 are blasts that reach
    // whatever lies within half their range).
    virtual int ShotKind() const = 0;
    // Its velocity, world units per frame (none for a source that does not fly).
    virtual const RwV3d* ShotVelocity() const { return nullptr; }
};

struct ShotRecord {
    const ShotSource* source = nullptr;
    float range = 0.0f;
};
