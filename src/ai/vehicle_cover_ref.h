#pragma once
// A reference to one cover point of a vehicle: the vehicle and the point's
// index among its cover points (its id). The references a search compares
// keep where the point stood when it was taken (VehicleCoverPlace); the
// others stay small, as a soldier's record must fit its pool.

#include "platform/rw/rw_v3d.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

struct VehicleCoverRef {
    EntityHandle vehicle = 0;
    std::int32_t index = -1;
    void Clear() {
        vehicle = 0;
        index = -1;
    }
    // The same point of the same vehicle.
    static bool SameIds(const VehicleCoverRef& a, const VehicleCoverRef& b) {
        return a.vehicle == b.vehicle && a.index == b.index;
    }
};

struct VehicleCoverPlace : VehicleCoverRef {
    RwV3d position{0.0f, 0.0f, 0.0f};
    void Clear() {
        VehicleCoverRef::Clear();
        position = RwV3d{0.0f, 0.0f, 0.0f};
    }
    // The same point, and it has not moved 500 since either was taken.
    static bool SamePlace(const VehicleCoverPlace& a, const VehicleCoverPlace& b) {
        const float dx = a.position.x - b.position.x, dy = a.position.y - b.position.y,
                    dz = a.position.z - b.position.z;
        return SameIds(a, b) && dx * dx + dy * dy + dz * dz < 250000.0f;
    }
};
