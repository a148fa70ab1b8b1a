#pragma once
// Clumps (chunk 16): a frame list with optional animation-hierarchy data,
// geometries with materials, user-data arrays and skins, atomics and lights.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rw/rw_types.h"
#include "rwwriter/material_writer.h"

namespace rwwriter {

struct HierarchyNodeDesc {
    std::int32_t id;
    std::uint32_t flags;  // 1 pop, 2 push
};

struct FrameDesc {
    RwV3d right{1, 0, 0};
    RwV3d up{0, 1, 0};
    RwV3d at{0, 0, 1};
    RwV3d pos{0, 0, 0};
    std::int32_t parent = -1;  // frame 0 is the root; others name an earlier frame
    std::optional<std::int32_t> nodeId;  // animation node id
    std::vector<HierarchyNodeDesc> hierarchy;  // non-empty: this frame owns a hierarchy
    std::int32_t hierarchyFlags = 0;
};

struct UserDataDesc {
    std::string name;
    std::int32_t format = 3;  // 1 int, 2 real, 3 string
    std::vector<std::int32_t> ints;
    std::vector<float> reals;
    std::vector<std::string> strings;
};

struct SkinDesc {
    std::int32_t numBones = 1;
    std::vector<std::uint32_t> indices;  // four 8-bit bone indices per vertex
    std::vector<float> weights;          // four per vertex
    std::vector<float> skinToBone;       // 16 floats (a 64-byte matrix) per bone
};

struct GeometryDesc {
    std::vector<RwV3d> vertices;
    std::vector<std::uint16_t> triangles;  // four per triangle: v0, v1, v2, material
    std::vector<MaterialDesc> materials;
    std::vector<RwTexCoords> texCoords;  // empty or one per vertex
    std::vector<RwRGBA> prelit;          // empty or one per vertex (sets flag 0x08)
    std::vector<RwV3d> normals;          // empty or one per vertex (sets flag 0x10)
    // Further format flags: 0x20 lit, 0x40 modulate by the material colour.
    std::uint32_t flags = 0;
    std::vector<UserDataDesc> userData;
    std::optional<SkinDesc> skin;
};

struct AtomicDesc {
    std::uint32_t frame = 0;
    std::uint32_t geometry = 0;
    std::uint32_t flags = 0x05;
};

// The atomic plug-in chunk naming its pipe (0x1F: plug-in 0x131, pipe id).
PluginChunk AtomicPipeChunk(std::uint32_t pipeId);

struct LightDesc {
    std::int32_t frame = 0;
    std::uint16_t type = 1;
    float radius = 0;
    float colour[3] = {1, 1, 1};
    float minusCosAngle = 0;
    std::uint16_t flags = 3;
};

struct ClumpDesc {
    std::vector<FrameDesc> frames{FrameDesc{}};
    std::vector<GeometryDesc> geometries;
    std::vector<AtomicDesc> atomics;
    std::vector<LightDesc> lights;
    std::vector<PluginChunk> plugins;
    // Extension chunks of atomic i (atomics past the end get none).
    std::vector<std::vector<PluginChunk>> atomicPlugins;
};

void WriteClump(ChunkWriter& out, const ClumpDesc& clump);
std::vector<std::uint8_t> WriteClump(const ClumpDesc& clump);

// One triangle list box of the given half size around the origin: a handy
// geometry with twelve triangles and one material.
GeometryDesc BoxGeometry(float half, const MaterialDesc& material = MaterialDesc{});
// That box stretched to run from min to max.
GeometryDesc BoxGeometryBetween(const RwV3d& min, const RwV3d& max, const MaterialDesc& material = MaterialDesc{});

}  // namespace rwwriter
