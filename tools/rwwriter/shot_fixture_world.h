#pragma once
// A small world for the shooting tests: a floor, a wall across the z axis
// and, in front of the wall, a pane whose surface lets bullets through.

#include "rwwriter/world_writer.h"

#include <cstdint>

namespace rwwriter {

struct ShotFixtureDesc {
    float floorY = -100.0f;
    float paneZ = 100.0f;
    float wallZ = 300.0f;
    std::uint32_t floorSurface = 1;
    std::uint32_t wallSurface = 5;
    std::uint32_t paneSurface = 56;  // the pass-through surface
};

// Materials 0 floor, 1 wall, 2 pane; the wall and pane 1000 across the z axis.
WorldDesc ShotFixtureWorld(const ShotFixtureDesc& desc = {});

}  // namespace rwwriter
