/*
 * Builds test-sized geometry by appending vertices and triangles to a world description. Floors
 * and boxes come down to AddQuad, which adds four new vertices and two triangles, so neighbouring
 * faces share no vertices. Material indices are stored unchecked here and are tested when
 * WriteWorld runs.
 */
#include "rwwriter/world_shapes.h"

#include <initializer_list>

namespace rwwriter {

void AddTriangle(WorldDesc& world, const RwV3d& v0, const RwV3d& v1, const RwV3d& v2, std::uint16_t material) {
    // Taken before the insert, so the new indices point at the vertices added here.
    const auto base = static_cast<std::uint32_t>(world.vertices.size());
    world.vertices.insert(world.vertices.end(), {v0, v1, v2});
    world.triangles.push_back({{base, base + 1, base + 2}, material});
}

void AddQuad(WorldDesc& world, const RwV3d& v0, const RwV3d& v1, const RwV3d& v2, const RwV3d& v3,
             std::uint16_t material) {
    const auto base = static_cast<std::uint32_t>(world.vertices.size());
    world.vertices.insert(world.vertices.end(), {v0, v1, v2, v3});
    // The quad is cut along v0-v2, and both halves keep its winding.
    world.triangles.push_back({{base, base + 1, base + 2}, material});
    world.triangles.push_back({{base, base + 2, base + 3}, material});
}

void AddFloor(WorldDesc& world, float x0, float z0, float x1, float z1, float y, int tiles, std::uint16_t material) {
    // Keeps the divisions below away from zero or negative tile counts.
    if (tiles < 1) tiles = 1;
    const float dx = (x1 - x0) / static_cast<float>(tiles);
    const float dz = (z1 - z0) / static_cast<float>(tiles);
    for (int j = 0; j < tiles; ++j) {
        for (int i = 0; i < tiles; ++i) {
            // From 0 to 8 with 4 tiles, dx is 2 and tile 3 covers 6 to 8. The faces point up as
            // long as x1 > x0 and z1 > z0.
            const float ax = x0 + dx * static_cast<float>(i), az = z0 + dz * static_cast<float>(j);
            const float bx = ax + dx, bz = az + dz;
            // Counter-clockwise seen from above: the normal faces up.
            AddQuad(world, {ax, y, az}, {ax, y, bz}, {bx, y, bz}, {bx, y, az}, material);
        }
    }
}

void AddBox(WorldDesc& world, const RwV3d& a, const RwV3d& b, std::uint16_t m) {
    // Corners 0 to 3 lie at a.z and 4 to 7 at b.z. The faces point outwards only if a is the
    // smaller corner on each axis.
    const RwV3d c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                        {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
    AddQuad(world, c[0], c[3], c[2], c[1], m);  // -z
    AddQuad(world, c[4], c[5], c[6], c[7], m);  // +z
    AddQuad(world, c[0], c[4], c[7], c[3], m);  // -x
    AddQuad(world, c[1], c[2], c[6], c[5], m);  // +x
    AddQuad(world, c[0], c[1], c[5], c[4], m);  // -y
    AddQuad(world, c[3], c[7], c[6], c[2], m);  // +y
}

WorldDesc SurfaceWorld(std::initializer_list<std::uint32_t> surfaces) {
    WorldDesc world;
    for (std::uint32_t s : surfaces) {
        MaterialDesc m;
        m.surface = s;
        world.materials.push_back(m);
    }
    // The shapes use material 0 by default, so there must be at least one.
    if (world.materials.empty()) world.materials.emplace_back();
    return world;
}

}  // namespace rwwriter
