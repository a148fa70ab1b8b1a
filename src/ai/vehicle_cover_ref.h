#pragma once
// A reference to one cover point of a vehicle: the vehicle and the point's
// index among its cover points.

#include "world/entity/entity_handle.h"

#include <cstdint>

struct VehicleCoverRef {
    EntityHandle vehicle = 0;
    std::int32_t index = -1;
    void Clear() {
        vehicle = 0;
        index = -1;
    }
};
