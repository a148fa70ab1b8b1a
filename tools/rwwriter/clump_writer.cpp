/*
 * Serialises a clump description into nested chunks: counts, frame list, geometry list, atomics,
 * lights, then the clump's own extension. Atomics and lights refer to frames and geometries by
 * index, and the indices are written as given, so list order must not change on the way. Plug-in
 * payloads are first built as plain byte vectors by the helpers, then passed to WriteExtension as
 * typed chunks. The box helpers at the end make simple geometry to feed into the same path.
 */
#include "rwwriter/clump_writer.h"

#include <algorithm>
#include <cmath>

namespace rwwriter {
namespace {

constexpr std::uint32_t kTextured = 0x04;
constexpr std::uint32_t kPositions = 0x02;

// Goes through unsigned before shifting, so -1 comes out as four FF bytes, and the low byte is
// first on any host.
std::vector<std::uint8_t> Words(std::initializer_list<std::int32_t> words) {
    std::vector<std::uint8_t> out;
    for (std::int32_t w : words) {
        for (int k = 0; k < 4; ++k) {
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * k)));
        }
    }
    return out;
}

void Append(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// The length comes first and no NUL or padding follows, so later fields may start at an unaligned
// offset.
void AppendText(std::vector<std::uint8_t>& out, const std::string& text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    Append(out, &length, 4);
    Append(out, text.data(), text.size());
}

// Writes the fixed-size records of all frames in one struct chunk, then one extension a frame in
// the same order. A frame with nothing to attach still gets its WriteExtension call, because
// extensions are matched to frames by position alone.
void WriteFrameList(ChunkWriter& out, const ClumpDesc& clump) {
    out.Begin(0x0E);
    out.Begin(0x01);
    out.U32(static_cast<std::uint32_t>(clump.frames.size()));
    for (const FrameDesc& f : clump.frames) {
        for (const RwV3d* row : {&f.right, &f.up, &f.at, &f.pos}) {
            out.F32(row->x);
            out.F32(row->y);
            out.F32(row->z);
        }
        out.I32(f.parent);
        out.U32(0);
    }
    out.End();
    for (const FrameDesc& f : clump.frames) {
        std::vector<PluginChunk> plugins;
        // A frame that has a hierarchy but no node id is written with id -1.
        if (f.nodeId || !f.hierarchy.empty()) {
            std::vector<std::uint8_t> payload =
                Words({0x100, f.nodeId.value_or(-1), static_cast<std::int32_t>(f.hierarchy.size())});
            // The flags and the 36 are present only when the node count is above zero. A bare id
            // takes 12 bytes; a hierarchy of two nodes takes 12 + 8 + 2 x 12 = 44.
            if (!f.hierarchy.empty()) {
                const std::vector<std::uint8_t> more = Words({f.hierarchyFlags, 36});
                payload.insert(payload.end(), more.begin(), more.end());
                for (std::size_t i = 0; i < f.hierarchy.size(); ++i) {
                    const std::vector<std::uint8_t> node =
                        Words({f.hierarchy[i].id, static_cast<std::int32_t>(i),
                               static_cast<std::int32_t>(f.hierarchy[i].flags)});
                    payload.insert(payload.end(), node.begin(), node.end());
                }
            }
            plugins.push_back(PluginChunk{0x11E, payload});
        }
        WriteExtension(out, plugins);
    }
    out.End();
}

// Format 1 takes its values from ints, 2 from reals, and any other number from strings. Only the
// array matching the format is written; values left in the others are ignored.
std::vector<std::uint8_t> UserDataPayload(const std::vector<UserDataDesc>& arrays) {
    std::vector<std::uint8_t> out;
    const auto count = static_cast<std::uint32_t>(arrays.size());
    Append(out, &count, 4);
    for (const UserDataDesc& a : arrays) {
        AppendText(out, a.name);
        const auto format = static_cast<std::uint32_t>(a.format);
        Append(out, &format, 4);
        if (a.format == 1) {
            const auto n = static_cast<std::uint32_t>(a.ints.size());
            Append(out, &n, 4);
            Append(out, a.ints.data(), 4 * a.ints.size());
        } else if (a.format == 2) {
            const auto n = static_cast<std::uint32_t>(a.reals.size());
            Append(out, &n, 4);
            Append(out, a.reals.data(), 4 * a.reals.size());
        } else {
            const auto n = static_cast<std::uint32_t>(a.strings.size());
            Append(out, &n, 4);
            for (const std::string& s : a.strings) {
                AppendText(out, s);
            }
        }
    }
    return out;
}

// Fits the skin to the vertex count: vertices without data get index word 0 and four zero weights,
// and surplus entries are cut. Each vertex has one 32-bit index word and four weights.
std::vector<std::uint8_t> SkinPayload(const SkinDesc& skin, std::size_t numVertices) {
    std::vector<std::uint8_t> out = Words({skin.numBones, static_cast<std::int32_t>(numVertices)});
    std::vector<std::uint32_t> indices = skin.indices;
    indices.resize(numVertices, 0);
    std::vector<float> weights = skin.weights;
    weights.resize(4 * numVertices, 0.0f);
    std::vector<float> matrices = skin.skinToBone;
    // Adds a filler matrix for each bone that has none, since the copy below reads 16 floats for
    // every bone. With 3 bones and 16 floats given, two are added.
    for (std::size_t b = matrices.size() / 16; b < static_cast<std::size_t>(skin.numBones); ++b) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
        matrices.insert(matrices.end(), identity, identity + 16);
    }
    Append(out, indices.data(), 4 * indices.size());
    Append(out, weights.data(), 4 * weights.size());
    Append(out, matrices.data(), 4 * 16 * static_cast<std::size_t>(skin.numBones));
    return out;
}

// Centres on the middle of the bounding box and reaches to the farthest vertex, so it encloses all
// vertices but need not be the smallest such sphere. The empty case returns early because the box
// starts from vertex 0.
RwSphere Sphere(const std::vector<RwV3d>& vertices) {
    if (vertices.empty()) {
        return RwSphere{RwV3d{0, 0, 0}, 0};
    }
    RwV3d lo = vertices[0];
    RwV3d hi = vertices[0];
    for (const RwV3d& p : vertices) {
        lo = RwV3d{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = RwV3d{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const RwV3d c{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    float r = 0;
    for (const RwV3d& p : vertices) {
        r = std::max(r, std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z)));
    }
    return RwSphere{c, r};
}

void WriteGeometry(ChunkWriter& out, const GeometryDesc& g) {
    const bool textured = !g.texCoords.empty();
    const bool prelit = !g.prelit.empty();
    const bool normals = !g.normals.empty();
    out.Begin(0x0F);
    out.Begin(0x01);
    // The low five bits come from the arrays present, and only higher bits are taken from g.flags.
    // With flags 0x75 and texture coordinates alone the result is 0x02 | 0x04 | 0x60 = 0x66.
    out.U32(kPositions | (textured ? kTextured : 0) | (prelit ? 0x08u : 0u) | (normals ? 0x10u : 0u) |
            (g.flags & ~0x1Fu));
    // Four 16-bit values make one triangle. A leftover part of a group is neither counted here nor
    // written below.
    out.I32(static_cast<std::int32_t>(g.triangles.size() / 4));
    out.I32(static_cast<std::int32_t>(g.vertices.size()));
    out.U32(1);
    // No array length is stored, only the flags and the vertex count, so prelit, texCoords and
    // normals must match that count when present. Otherwise everything after them is read from the
    // wrong place.
    if (prelit) {
        out.Bytes(g.prelit.data(), sizeof(RwRGBA) * g.prelit.size());
    }
    if (textured) {
        out.Bytes(g.texCoords.data(), sizeof(RwTexCoords) * g.texCoords.size());
    }
    out.Bytes(g.triangles.data(), sizeof(std::uint16_t) * (g.triangles.size() / 4 * 4));
    const RwSphere s = Sphere(g.vertices);
    out.Bytes(&s, sizeof s);
    out.Bytes(g.vertices.data(), sizeof(RwV3d) * g.vertices.size());
    if (normals) {
        out.Bytes(g.normals.data(), sizeof(RwV3d) * g.normals.size());
    }
    out.End();
    WriteMaterialList(out, g.materials);
    std::vector<PluginChunk> plugins;
    if (!g.userData.empty()) {
        plugins.push_back(PluginChunk{0x11F, UserDataPayload(g.userData)});
    }
    if (g.skin) {
        plugins.push_back(PluginChunk{0x116, SkinPayload(*g.skin, g.vertices.size())});
    }
    WriteExtension(out, plugins);
    out.End();
}

}  // namespace

void WriteClump(ChunkWriter& out, const ClumpDesc& clump) {
    out.Begin(0x10);
    out.Begin(0x01);
    out.U32(static_cast<std::uint32_t>(clump.atomics.size()));
    out.U32(static_cast<std::uint32_t>(clump.lights.size()));
    out.U32(0);
    out.End();
    WriteFrameList(out, clump);
    out.Begin(0x1A);
    out.Begin(0x01);
    out.U32(static_cast<std::uint32_t>(clump.geometries.size()));
    out.End();
    for (const GeometryDesc& g : clump.geometries) {
        WriteGeometry(out, g);
    }
    out.End();
    for (std::size_t i = 0; i < clump.atomics.size(); ++i) {
        const AtomicDesc& a = clump.atomics[i];
        out.Begin(0x14);
        out.Begin(0x01);
        out.U32(a.frame);
        out.U32(a.geometry);
        out.U32(a.flags);
        out.U32(0);
        out.End();
        // atomicPlugins runs parallel to atomics but may be shorter; atomics past its end get an
        // empty plug-in list.
        WriteExtension(out, i < clump.atomicPlugins.size() ? clump.atomicPlugins[i] : std::vector<PluginChunk>{});
        out.End();
    }
    for (const LightDesc& l : clump.lights) {
        // The light chunk holds no frame, so its index goes in a struct chunk directly before it.
        // The two must stay adjacent, in this order.
        out.Begin(0x01);
        out.I32(l.frame);
        out.End();
        out.Begin(0x12);
        out.Begin(0x01);
        out.F32(l.radius);
        out.F32(l.colour[0]);
        out.F32(l.colour[1]);
        out.F32(l.colour[2]);
        out.F32(l.minusCosAngle);
        out.U16(l.flags);
        out.U16(l.type);
        out.End();
        out.EmptyExtension();
        out.End();
    }
    WriteExtension(out, clump.plugins);
    out.End();
}

std::vector<std::uint8_t> WriteClump(const ClumpDesc& clump) {
    ChunkWriter out;
    WriteClump(out, clump);
    return out.Take();
}

PluginChunk AtomicPipeChunk(std::uint32_t pipeId) {
    PluginChunk chunk{0x1F, {}};
    for (std::uint32_t word : {0x131u, pipeId}) {
        for (int b = 0; b < 4; ++b) chunk.payload.push_back(static_cast<std::uint8_t>(word >> (8 * b)));
    }
    return chunk;
}

// A cube of side 2h centred on the origin: corners 0 to 3 lie at z = -h, 4 to 7 at z = h. Corners
// run counter-clockwise seen from outside, so reordering a face turns it inward.
GeometryDesc BoxGeometry(float h, const MaterialDesc& material) {
    GeometryDesc g;
    g.vertices = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                  {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const std::uint16_t faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                        {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    for (const auto& f : faces) {
        // The fourth value completes the group WriteGeometry counts by: 12 faces give 48 values,
        // hence 12 triangles.
        g.triangles.insert(g.triangles.end(), {f[0], f[1], f[2], 0});
    }
    g.materials.push_back(material);
    return g;
}

// Starts from a unit cube and maps -0.5 to min and 0.5 to max on each axis; with x from 2 to 6,
// -0.5 becomes 2 and 0.5 becomes 6. Keep min below max: swapping them on one axis mirrors the box
// and turns its faces inward.
GeometryDesc BoxGeometryBetween(const RwV3d& min, const RwV3d& max, const MaterialDesc& material) {
    GeometryDesc box = BoxGeometry(0.5f, material);
    for (RwV3d& v : box.vertices)
        v = RwV3d{min.x + (v.x + 0.5f) * (max.x - min.x), min.y + (v.y + 0.5f) * (max.y - min.y),
                  min.z + (v.z + 0.5f) * (max.z - min.z)};
    return box;
}

}  // namespace rwwriter
