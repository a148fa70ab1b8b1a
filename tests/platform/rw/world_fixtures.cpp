/*
 * Builds small world descriptions whose sector and triangle counts can be worked out by hand, and
 * reads written worlds back for the tests.
 */
#include "world_fixtures.h"

#include "support/rw_engine_fixture.h"

rwwriter::WorldDesc GridWorld(int n, float size, int perSector) {
    rwwriter::WorldDesc w;
    // With n = 20 and size = 10 this is -100, so the grid runs from -100 to 100 on both axes.
    const float origin = -0.5f * size * static_cast<float>(n);
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) {
            w.vertices.push_back(RwV3d{origin + size * static_cast<float>(x), 0.0f, origin + size * static_cast<float>(z)});
        }
    }
    // Vertices lie row by row, n + 1 to a row: for n = 2, at(1, 2) is 7.
    auto at = [n](int x, int z) { return static_cast<std::uint32_t>(z * (n + 1) + x); };
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const auto m = static_cast<std::uint16_t>((x + z) % 2);
            // Both triangles of a quad are wound so that their normals point up.
            w.triangles.push_back({{at(x, z), at(x, z + 1), at(x + 1, z)}, m});
            w.triangles.push_back({{at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)}, m});
        }
    }
    rwwriter::MaterialDesc a;
    a.surface = 1;
    rwwriter::MaterialDesc b;
    b.surface = 2;
    w.materials = {a, b};
    w.maxTrianglesPerSector = perSector;
    return w;
}

rwwriter::WorldDesc FloorAndWall() {
    rwwriter::WorldDesc w;
    w.vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10},
                  {5, 0, -10},   {5, 10, -10}, {5, 10, 10}, {5, 0, 10}};
    // Floor wound so that (v1 - v0) x (v2 - v0) points up.
    w.triangles = {{{0, 2, 1}, 0}, {{0, 3, 2}, 0}, {{4, 5, 6}, 1}, {{4, 6, 7}, 1}};
    w.materials.resize(2);
    // Four triangles at two per sector force at least one split.
    w.maxTrianglesPerSector = 2;
    return w;
}

RpWorld* ReadWorld(const std::vector<std::uint8_t>& bytes, RwMemoryBlock* block) {
    return ReadChunk(bytes, rwID_WORLD,
                     [block](RwStream* s, RwUInt32 length) { return RpWorldStreamRead(s, block, length); });
}
