/*
 * Runs the four VU1 programs on the host: each takes the matrices and colours an upload left in
 * VU1 data memory, works out a world position and colour for each mesh index, and hands triangles
 * in camera space to the software renderer. DrawMesh is the shared path, and the programs differ
 * in the vertex function they pass to it. The batch and clip programs tint prelit colours, the lit
 * program lights in object space, and the entity program skins and then lights in world space. The
 * uploads must have reached VU1 memory before a program runs. g_stats adds up over runs until it
 * is reset.
 */
#include "render/vu1_programs.h"

#include <algorithm>
#include <cmath>

#include "core/host_log.h"
#include "platform/gs/vu1_memory.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_texture.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rx_pipeline.h"
#include "render/vu1_uploads.h"

namespace {

// File scope: counters over every program run, read by tests.
Vu1ProgramStats g_stats;

struct Matrix4 {
    RwV3d row[4];
};

// Reads x, y and z of four consecutive quadwords and leaves w out: in an instance record the
// position's w holds the class word, not 1.
Matrix4 ReadMatrix(std::uint32_t address) {
    Matrix4 m{};
    for (int r = 0; r < 4; ++r) {
        m.row[r] = RwV3d{Vu1ReadFloat(address + static_cast<std::uint32_t>(r), 0),
                         Vu1ReadFloat(address + static_cast<std::uint32_t>(r), 1),
                         Vu1ReadFloat(address + static_cast<std::uint32_t>(r), 2)};
    }
    return m;
}

// Row-vector transform with the position row added in full, as if the point's w were 1.
RwV3d Point(const Matrix4& m, const RwV3d& v) {
    return RwV3d{v.x * m.row[0].x + v.y * m.row[1].x + v.z * m.row[2].x + m.row[3].x,
                 v.x * m.row[0].y + v.y * m.row[1].y + v.z * m.row[2].y + m.row[3].y,
                 v.x * m.row[0].z + v.y * m.row[1].z + v.z * m.row[2].z + m.row[3].z};
}

// Leaves the position row out, for directions. The result is not normalised, so a scale in the
// matrix also scales the lighting term computed from it.
RwV3d Vector(const Matrix4& m, const RwV3d& v) {
    return RwV3d{v.x * m.row[0].x + v.y * m.row[1].x + v.z * m.row[2].x,
                 v.x * m.row[0].y + v.y * m.row[1].y + v.z * m.row[2].y,
                 v.x * m.row[0].z + v.y * m.row[1].z + v.z * m.row[2].z};
}

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The bridge's material colour back in 0..1.
void MaterialFactor(const RxPS2AllPipeData* d, float out[4]) {
    // With a texture, matCol is on a smaller scale: 0.0019700117 * 255 is about 0.5024, so a
    // stored 0.5024 comes back as 1.0. Without one it is already in 0..1.
    const float scale = d->texture != nullptr ? 1.0f / (0.0019700117f * 255.0f) : 1.0f;
    for (int k = 0; k < 4; ++k) out[k] = d->matCol[k] * scale;
}

struct VertexOut {
    RwV3d world;
    float colour[4];  // 0..1
};

// Draws the mesh with a per-vertex function giving the world point and the
// colour (before the material colour); the renderer clips in camera space.
template <typename VertexFn>
void DrawMesh(RxPS2AllPipeData* d, VertexFn vertexFn) {
    const RpGeometry* g = RpAtomicGetGeometry(d->atomic);
    const RpMesh* mesh = d->mesh;
    // The vertex functions use the geometry unchecked, so this test must stay ahead of the first
    // call to one.
    if (g == nullptr || mesh == nullptr || mesh->indices == nullptr || d->camera == nullptr) return;
    float material[4];
    MaterialFactor(d, material);
    // The texture as the bridge made it resident, with its own filter and
    // address modes.
    RwSoftwareTexture texture{nullptr, 0, 0, 0};
    const RwTexture* source = mesh->material != nullptr ? mesh->material->texture : nullptr;
    if (g->texCoords != nullptr && d->texture != nullptr && source != nullptr) {
        // Low byte filter, then four bits each for the u and v address modes: 0x1102 gives filter
        // 2 and address modes 1 and 1.
        const RwUInt32 modes = source->filterAddressing;
        texture = RwSoftwareTexture{d->texture, modes & 0xFF, (modes >> 8) & 0xF, (modes >> 12) & 0xF};
    }
    // The indices form a triangle list, and one or two left over at the end are ignored: 5 indices
    // give one triangle. Adding 2 to t, not subtracting it from the unsigned count, keeps meshes
    // of 0 or 1 index from wrapping round.
    for (RwUInt32 t = 0; t + 2 < mesh->numIndices; t += 3) {
        RwSoftwareCameraVertex v[3];
        bool valid = true;
        for (int k = 0; k < 3 && valid; ++k) {
            const RwUInt16 index = mesh->indices[t + static_cast<RwUInt32>(k)];
            // One index past the vertex array drops the whole triangle before the vertex function
            // can read there; later triangles are still drawn.
            if (index >= g->numVertices) {
                valid = false;
                break;
            }
            VertexOut out = vertexFn(index);
            v[k].position = RwCameraWorldToCameraSpace(d->camera, &out.world);
            // Clamped after the material colour is applied, so light above 1 can still count: 1.5
            // with a material of 0.5 gives 0.75, or 191.25, where clamping first would give 127.5.
            v[k].r = std::clamp(out.colour[0] * material[0], 0.0f, 1.0f) * 255.0f;
            v[k].g = std::clamp(out.colour[1] * material[1], 0.0f, 1.0f) * 255.0f;
            v[k].b = std::clamp(out.colour[2] * material[2], 0.0f, 1.0f) * 255.0f;
            v[k].a = std::clamp(out.colour[3] * material[3], 0.0f, 1.0f) * 255.0f;
            v[k].u = g->texCoords != nullptr ? g->texCoords[index].u : 0.0f;
            v[k].v = g->texCoords != nullptr ? g->texCoords[index].v : 0.0f;
        }
        if (valid) {
            RwSoftwareDrawCameraTriangle(d->camera, v[0], v[1], v[2], texture);
            ++g_stats.triangles;
        }
    }
}

void Prelit(const RpGeometry* g, RwUInt16 index, float out[4]) {
    if (g->preLitLum != nullptr) {
        const RwRGBA& c = g->preLitLum[index];
        out[0] = c.red / 255.0f;
        out[1] = c.green / 255.0f;
        out[2] = c.blue / 255.0f;
        out[3] = c.alpha / 255.0f;
    } else {
        // Without prelight colours the vertex is white, so a tint multiplied in comes through
        // unchanged.
        out[0] = out[1] = out[2] = out[3] = 1.0f;
    }
}

// The header's count, checked against what the program's data area holds.
int HeaderCount(std::uint32_t header, int most) {
    const auto n = static_cast<std::int32_t>(Vu1ReadWord(header, 0));
    // The count is read as signed, so a word of 0xffffffff is -1 and is refused like 0. The caller
    // sees 0 and returns with the header's z word and the pipe data's instance count untouched.
    if (n < 1 || n > most) {
        // File scope: logged once per program, not per header.
        static bool logged = false;
        if (!logged) {
            HostLog("vu1: instance header at 0x%x holds %d instances, not 1..%d; block not drawn\n",
                         static_cast<unsigned>(header), static_cast<int>(n), most);
            logged = true;
        }
        ++g_stats.refusedBlocks;
        return 0;
    }
    return n;
}

// Shared by the batch and clip programs, which differ in their addresses and in the number of
// records they accept.
void TintedInstances(RxPS2AllPipeData* d, std::uint32_t header, std::uint32_t records, int most) {
    ++g_stats.runs;
    const int n = HeaderCount(header, most);
    if (n == 0) return;
    const RpGeometry* g = RpAtomicGetGeometry(d->atomic);
    for (int i = 0; i < n; ++i) {
        // Records lie five quadwords apart: four matrix rows, then the tint. In a batch, record 2
        // starts at 0x300 + 10 = 0x30a.
        const std::uint32_t record = records + static_cast<std::uint32_t>(i * kInstanceRecordQwords);
        const Matrix4 m = ReadMatrix(record);
        const float tint[4] = {Vu1ReadFloat(record + 4, 0), Vu1ReadFloat(record + 4, 1), Vu1ReadFloat(record + 4, 2),
                               Vu1ReadFloat(record + 4, 3)};
        DrawMesh(d, [&](RwUInt16 index) {
            VertexOut out{Point(m, g->vertices[index]), {}};
            Prelit(g, index, out.colour);
            for (int k = 0; k < 4; ++k) out.colour[k] *= tint[k];
            return out;
        });
        ++g_stats.instances;
    }
    // Added to, not set, so several blocks drawn with the same pipe data add up.
    d->instances += n;
    Vu1WriteWord(header, 2, 1);
}

}  // namespace

void Vu1BatchProgram(RxPS2AllPipeData* data) {
    TintedInstances(data, kVu1BatchHeader, kVu1BatchRecords, kMaxBatchInstances);
}

void Vu1ClipProgram(RxPS2AllPipeData* data) { TintedInstances(data, kVu1SingleHeader, kVu1SingleRecord, 1); }

void Vu1LitProgram(RxPS2AllPipeData* data) {
    ++g_stats.runs;
    const int n = HeaderCount(kVu1BatchHeader, kMaxBatchInstances);
    if (n == 0) return;
    const RpGeometry* g = RpAtomicGetGeometry(data->atomic);
    float ambient[4];
    float light[4];
    for (int k = 0; k < 4; ++k) {
        ambient[k] = Vu1ReadFloat(kVu1LitAmbient, k);
        light[k] = Vu1ReadFloat(kVu1LitLightColour, k);
    }
    // Surface properties 0 and 2 scale the ambient and diffuse parts; both are the same for all
    // instances of the block.
    const float ambientK = data->surfaceProps[0];
    const float diffuseK = data->surfaceProps[2];
    for (int i = 0; i < n; ++i) {
        const std::uint32_t record = kVu1BatchRecords + static_cast<std::uint32_t>(i * kInstanceRecordQwords);
        const Matrix4 m = ReadMatrix(record);
        // This direction is already in the instance's object space, so the normals are used as
        // stored, without going through the matrix.
        const RwV3d local{Vu1ReadFloat(record + 4, 0), Vu1ReadFloat(record + 4, 1), Vu1ReadFloat(record + 4, 2)};
        DrawMesh(data, [&](RwUInt16 index) {
            VertexOut out{Point(m, g->vertices[index]), {}};
            // The direction points the way the light travels, hence the minus sign: normal (0, 1,
            // 0) with direction (0, -1, 0) gives 1, and faces turned away stop at 0. Without
            // normals the ambient part remains.
            const float term = g->normals != nullptr ? std::fmax(0.0f, -Dot(g->normals[index], local)) : 0.0f;
            for (int k = 0; k < 3; ++k) out.colour[k] = ambient[k] * ambientK + light[k] * diffuseK * term;
            out.colour[3] = 1.0f;
            if (g->preLitLum != nullptr) {
                float prelit[4];
                Prelit(g, index, prelit);
                // Prelight adds to the computed light and supplies the alpha, which is otherwise
                // 1.
                for (int k = 0; k < 3; ++k) out.colour[k] += prelit[k];
                out.colour[3] = prelit[3];
            }
            return out;
        });
        ++g_stats.instances;
    }
    data->instances += n;
    Vu1WriteWord(kVu1BatchHeader, 2, 1);
}

void Vu1EntityProgram(RxPS2AllPipeData* data) {
    ++g_stats.runs;
    const RpGeometry* g = RpAtomicGetGeometry(data->atomic);
    if (g == nullptr) return;
    const RpSkin* skin = RpSkinGeometryGetSkin(g);
    const auto bones = static_cast<std::int32_t>(Vu1ReadWord(kVu1SkinWords, 0));
    // A bone count outside 1..64, or a skin with fewer vertices than the geometry, falls back to
    // drawing the mesh rigidly through the LTM. The upper limit also keeps the loop below within
    // the palette array.
    const bool skinned = skin != nullptr && bones > 0 && bones <= kMaxPaletteBones &&
                         skin->numVertices >= g->numVertices;
    Matrix4 palette[kMaxPaletteBones];
    for (std::int32_t b = 0; skinned && b < bones; ++b) {
        palette[b] = ReadMatrix(kVu1BonePalette + 4u * static_cast<std::uint32_t>(b));
    }
    const Matrix4 ltm = ReadMatrix(kVu1AtomicLtm);
    float ambient[4];
    float colours[4][4];
    RwV3d directions[4];
    for (int k = 0; k < 4; ++k) ambient[k] = Vu1ReadFloat(kVu1EntityLights, k);
    // Ambient is at 0x3e3, the four colours at 0x3e4..0x3e7 and the four directions at
    // 0x3e8..0x3eb, the order WriteEntityLightPacket sends them in.
    for (int l = 0; l < 4; ++l) {
        for (int k = 0; k < 4; ++k) colours[l][k] = Vu1ReadFloat(kVu1EntityLights + 1 + static_cast<std::uint32_t>(l), k);
        const std::uint32_t at = kVu1EntityLights + 5 + static_cast<std::uint32_t>(l);
        directions[l] = RwV3d{Vu1ReadFloat(at, 0), Vu1ReadFloat(at, 1), Vu1ReadFloat(at, 2)};
    }
    const bool lit = (g->flags & rpGEOMETRYLIGHT) != 0 && g->normals != nullptr;
    DrawMesh(data, [&](RwUInt16 index) {
        RwV3d p = g->vertices[index];
        RwV3d n = g->normals != nullptr ? g->normals[index] : RwV3d{0, 0, 0};
        if (skinned) {
            RwV3d sp{0, 0, 0};
            RwV3d sn{0, 0, 0};
            // Four bone indices, lowest byte first, matching the four weights: 0x00000201 pairs
            // weight 0 with bone 1 and weight 1 with bone 2.
            const RwUInt32 packed = skin->vertexBoneIndices[index];
            for (int k = 0; k < 4; ++k) {
                const float w = skin->vertexBoneWeights[index * 4 + k];
                const auto bone = static_cast<std::int32_t>((packed >> (8 * k)) & 0xFF);
                // The bone test keeps the lookup inside the uploaded palette. The weights that
                // remain are not rescaled to a sum of 1.
                if (w == 0.0f || bone >= bones) continue;
                const RwV3d bp = Point(palette[bone], p);
                const RwV3d bn = Vector(palette[bone], n);
                sp = RwV3d{sp.x + bp.x * w, sp.y + bp.y * w, sp.z + bp.z * w};
                sn = RwV3d{sn.x + bn.x * w, sn.y + bn.y * w, sn.z + bn.z * w};
            }
            p = sp;
            n = sn;
        }
        // The LTM applies to skinned and rigid vertices alike, so the palette matrices must give
        // positions in the atomic's own space, not in the world.
        VertexOut out{Point(ltm, p), {}};
        Prelit(g, index, out.colour);
        if (lit) {
            const RwV3d wn = Vector(ltm, n);
            float sum[3] = {ambient[0], ambient[1], ambient[2]};
            for (int l = 0; l < 4; ++l) {
                const float term = std::fmax(0.0f, -Dot(wn, directions[l]));
                for (int k = 0; k < 3; ++k) sum[k] += colours[l][k] * term;
            }
            const bool prelit = g->preLitLum != nullptr;
            // When lit, missing prelight counts as black, not the white that Prelit fills in,
            // which would saturate each channel. Alpha stays as Prelit set it.
            for (int k = 0; k < 3; ++k) out.colour[k] = (prelit ? out.colour[k] : 0.0f) + sum[k];
        }
        return out;
    });
    ++g_stats.instances;
    // Set, not added to: this program draws one atomic and has no instance header to count from or
    // mark.
    data->instances = 1;
}

const Vu1ProgramStats& GetVu1ProgramStats() { return g_stats; }
void ResetVu1ProgramStats() { g_stats = Vu1ProgramStats{}; }
