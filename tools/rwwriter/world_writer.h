#pragma once
// Worlds (chunk 11) from a triangle soup: the writer splits space into a
// plane-sector tree with at most a given number of triangles per world
// sector, gives each sector its own vertices, and (by default) a collision
// tree in the collision plug-in's chunk.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/rw/rw_types.h"
#include "rwwriter/material_writer.h"

namespace rwwriter {

struct WorldTriangle {
    std::uint32_t v[3];
    std::uint16_t material;
};

struct WorldDesc {
    std::vector<RwV3d> vertices;
    std::vector<WorldTriangle> triangles;
    std::vector<MaterialDesc> materials;
    int maxTrianglesPerSector = 64;
    bool collision = true;
    int leafSize = 4;
    std::optional<RwBBox> box;  // default: the vertices' bounds
    std::vector<PluginChunk> plugins;
    // Per vertex, by the vertices' indices: texture coordinates (given, the
    // world is textured) and pre-lit colours (given, the world is pre-lit).
    std::vector<RwTexCoords> uvs;
    std::vector<RwRGBA> prelit;
    // Further world flags or-ed into the format (0x20 lit, 0x40 modulate
    // material colour).
    std::uint32_t flags = 0;
};

// Throws std::invalid_argument for triangles naming missing vertices or
// materials, or per-vertex arrays that do not match the vertices.
void WriteWorld(ChunkWriter& out, const WorldDesc& world);
std::vector<std::uint8_t> WriteWorld(const WorldDesc& world);

}  // namespace rwwriter
