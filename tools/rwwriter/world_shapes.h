#pragma once
// Shapes to build collision worlds from: each appends its vertices and
// triangles to a world description, wound so that every triangle's normal
// ((v1 - v0) x (v2 - v0)) faces out of the solid or up from the floor.

#include <cstdint>

#include "rwwriter/world_writer.h"

namespace rwwriter {

// A floor at height y over [x0, x1] x [z0, z1], tiles by tiles quads.
void AddFloor(WorldDesc& world, float x0, float z0, float x1, float z1, float y, int tiles = 1,
              std::uint16_t material = 0);
// A box from min to max, its six faces facing out.
void AddBox(WorldDesc& world, const RwV3d& min, const RwV3d& max, std::uint16_t material = 0);
// A quad v0 v1 v2 v3, counter-clockwise seen from the side it faces.
void AddQuad(WorldDesc& world, const RwV3d& v0, const RwV3d& v1, const RwV3d& v2, const RwV3d& v3,
             std::uint16_t material = 0);
void AddTriangle(WorldDesc& world, const RwV3d& v0, const RwV3d& v1, const RwV3d& v2, std::uint16_t material = 0);

// A world description whose materials are the given surface values (the
// game's plug-in 1959).
WorldDesc SurfaceWorld(std::initializer_list<std::uint32_t> surfaces);

}  // namespace rwwriter
