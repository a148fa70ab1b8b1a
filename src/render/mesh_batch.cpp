/*
 * Collects instances of one model, culls them and sends them in blocks to VU1 memory, where a
 * pipeline draws them. MeshBatchBegin sets up the shared g_batch, MeshBatchAdd sorts each matrix
 * into its lists and draws a list that has filled up, and MeshBatchFlush draws the remainder.
 * Output passes through the g_backend hooks, which default to the MeshBatchVu1 functions. There is
 * a single batch and a single block buffer, so a block must be kicked before the next is built,
 * and kicked data must be executed before the same address is written again.
 */
#include "render/mesh_batch.h"
#include "render/mesh_batch_testing.h"

#include <cmath>
#include <cstring>

#include "framework/level_camera.h"
#include "platform/gs/vu1_memory.h"
#include "platform/gs/vu1_packet.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_v3d_ops.h"
#include "platform/rw/rx_pipeline.h"
#include "render/mesh_batch_pipelines.h"
#include "render/vu1_uploads.h"

using namespace rwmath;

namespace {

// File scope: the one batch under construction and its fixed blocks; a hot path without allocation.
MeshBatch g_batch;

// The instance block under construction: the largest is 46 records.
alignas(16) std::uint8_t g_block[MeshBatchBlockQuadwords(kMeshBatchMaxInstances) * 16];
// One tag quadword followed by ambient, light colour and light direction.
alignas(16) std::uint8_t g_litHeader[4 * 16];

// File scope: a hook table installed once at start-up.
MeshBatchBackend g_backend{};
RpLight* (*g_entityAmbient)() = nullptr;
RpLight* (*g_entitySlot0)() = nullptr;

// Words are copied bytewise because the buffers are byte arrays; this avoids aliasing trouble.
void PutWord(std::uint8_t* at, std::uint32_t word) { std::memcpy(at, &word, 4); }
std::uint32_t GetWord(const std::uint8_t* at) {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}
// Writes n floats, at most four, and leaves the rest of the quadword zero.
void PutQuad(std::uint8_t* at, const float* v, int n) {
    std::memset(at, 0, 16);
    std::memcpy(at, v, static_cast<std::size_t>(n) * 4);
}

// 5n + 5 quadwords: a count-1 tag with FLUSH and NOPs; a tag of 5n + 1
// quadwords that unpacks the header and records to address; the end tag.
int BuildBlock(const MeshBatchRecord* records, int n, std::uint32_t address) {
    const int qwords = MeshBatchBlockQuadwords(n);
    std::memset(g_block, 0, static_cast<std::size_t>(qwords) * 16);
    // The header quadword plus five per record. This count is both the tag's transfer length and
    // the unpack's count, so the two must agree. For 46 records it is 231, which still fits the
    // unpack's eight-bit count; from 0x2ff (767) the block ends before 998, clear of the clip
    // block at 0x3ea (1002).
    const auto body = static_cast<std::uint32_t>(5 * n + 1);
    PutWord(g_block + 0, 0x10000001u);
    PutWord(g_block + 16, 0x11000000u);
    PutWord(g_block + 32, 0x10000000u | body);
    PutWord(g_block + 40, 0x01000404u);
    PutWord(g_block + 44, 0x6c000000u | (body << 16) | address);
    PutWord(g_block + 48, static_cast<std::uint32_t>(n));
    std::memcpy(g_block + 64, records, sizeof(MeshBatchRecord) * static_cast<std::size_t>(n));
    // The end tag takes the last quadword: for one record the block has 10, with the record in 4
    // to 8 and the tag in 9.
    PutWord(g_block + 16 * (qwords - 1), 0x70000000u);
    return qwords;
}

void Kick(int qwords) {
    // The transfer is done when the kick returns: nothing left to wait for.
    g_backend.kick(g_block, qwords, kMeshBatchChainFlags, nullptr);
}

// Both modes collect in insideList, and the mode picks the pipeline. The kick comes first because
// the pipeline draws what it finds in data memory.
void FlushInside() {
    if (g_batch.insideCount == 0) return;
    Kick(BuildBlock(g_batch.insideList, g_batch.insideCount, kMeshBatchAddress));
    g_backend.execute(g_batch.mode == eMeshBatchLit ? eMeshBatchPipeLit : eMeshBatchPipeInside, g_batch.atomic);
    g_batch.insideCount = 0;
}

// Each record is executed before the next is kicked, since they share one address and the next
// would overwrite it.
void DrawClipList() {
    for (int i = 0; i < g_batch.clipCount; ++i) {
        Kick(BuildBlock(&g_batch.clipList[i], 1, kMeshBatchClipAddress));
        g_backend.execute(eMeshBatchPipeClip, g_batch.atomic);
    }
    g_batch.clipCount = 0;
}

// Outside a camera update there may be no current camera, so the level camera stands in; the
// result can still be null.
RwCamera* CullCamera() {
    RwCamera* camera = RwCameraGetCurrentCamera();
    return camera != nullptr ? camera : GetLevelCamera();
}

// The class word replaces the matrix's last word, the padding after the position, and is copied as
// integer bits rather than converted to a float.
void FillRecord(MeshBatchRecord& record, const RwMatrix& m, std::uint32_t classWord) {
    std::memcpy(record.matrix, &m, 64);
    std::memcpy(&record.matrix[15], &classWord, 4);
    if (g_batch.mode == eMeshBatchLit) {
        const RwV3d& l = g_batch.lightDirection;
        // Dot products with the matrix axes turn the world light direction into the instance's own
        // axes. Scale changes the length, hence the normalising: an instance scaled by 2 turns (0,
        // 0, 1) into (0, 0, 2), then back to (0, 0, 1). A zero vector is left as it is.
        RwV3d local{Dot(m.right, l), Dot(m.up, l), Dot(m.at, l)};
        const RwReal length = std::sqrt(Dot(local, local));
        if (length > 0.0f) local = local * (1.0f / length);
        record.extra[0] = local.x;
        record.extra[1] = local.y;
        record.extra[2] = local.z;
        record.extra[3] = 0.0f;
    } else {
        std::memcpy(record.extra, g_batch.tint, 16);
    }
}

void PacketWrite(const std::uint8_t* qwords, int count) {
    if (count <= 0) return;
    // When no room can be reserved, the data is dropped.
    GsQword* out = Vu1PacketReserve(static_cast<std::uint32_t>(count));
    if (out != nullptr) std::memcpy(out, qwords, static_cast<std::size_t>(count) * 16);
}

// Without a batch pipeline the instances found in the data memory are
// drawn by the software renderer, each at its record's matrix.
void DrawFromDataMemory(int pipeline, RpAtomic* atomic) {
    const std::uint32_t header = pipeline == eMeshBatchPipeClip ? kMeshBatchClipAddress : kMeshBatchAddress;
    // How many five-quadword records fit between the header and the end of data memory. With VU1's
    // 1024 quadwords that is (1024 - 767 - 1) / 5 = 51 after the batch header. A larger count read
    // from memory is refused, so the loop stays inside it.
    const std::uint32_t room = (kVu1DataQwords - header - 1) / 5;
    const std::uint32_t n = Vu1ReadWord(header, 0);
    if (n > room || n > static_cast<std::uint32_t>(kMeshBatchMaxInstances)) return;
    Vu1WriteWord(header, 2, 1);  // the set-up has run
    const std::uint32_t* words = Vu1DataWords();
    for (std::uint32_t i = 0; i < n; ++i) {
        // Four words to a quadword: with the header at 767, record 2 starts at quadword 767 + 1 +
        // 10 = 778.
        const std::uint32_t* record = words + 4 * (header + 1 + 5 * i);
        RwMatrix m;
        std::memcpy(&m, record, 64);
        // The flags came along with the copied matrix and the last word holds the class word, so
        // both are cleared before the matrix is used.
        m.flags = 0;
        m.pad3 = 0;
        float tint[4];
        std::memcpy(tint, record + 16, 16);
        RwSoftwareGeometryDraw draw{};
        draw.geometry = atomic->geometry;
        draw.world = &m;
        // A lit record's extra floats hold a light direction, not a tint.
        draw.tint = pipeline == eMeshBatchPipeLit ? nullptr : tint;
        draw.record = atomic;
        RwSoftwareRenderGeometry(draw);
    }
}

}  // namespace

void MeshBatchVu1OpenPacket(const std::uint8_t* qwords, int count) {
    PacketWrite(qwords, count);
}

// Without a base the chain is copied whole into the open packet. With one, the chain is a list of
// reference tags, and the first tag of another kind ends the walk. The packet is kicked in both
// cases.
void MeshBatchVu1Kick(const std::uint8_t* chain, int qwords, std::uint32_t, const std::uint8_t* base) {
    if (base == nullptr) {
        PacketWrite(chain, qwords);
    } else {
        // Reference tags name offsets into base: each run is mapped and sent
        // with the same unpack.
        for (int i = 0; i < qwords; ++i) {
            const std::uint8_t* tag = chain + 16 * i;
            const std::uint32_t word = GetWord(tag);
            if (((word >> 28) & 7) != 3) break;
            const std::uint32_t unpack = GetWord(tag + 12);
            const std::uint32_t offset = GetWord(tag + 4);
            const std::uint32_t qwc = word & 0xffff;
            // The size passed ends exactly at this run: offset 64 with 3 quadwords gives 64 + 48 =
            // 112. The mask keeps the unpack's ten-bit data memory address.
            UploadByReference(base, std::size_t{offset} + std::size_t{qwc} * 16, offset, qwc, unpack & 0x3ff);
        }
    }
    Vu1PacketKick();
}

void MeshBatchVu1Execute(int pipeline, RpAtomic* atomic) {
    if (atomic == nullptr || atomic->geometry == nullptr) return;
    // The atomic's own pipeline, when it has none, is the lit batch's: the
    // prebuilt blocks hold lit records.
    RxPipeline* pipe = pipeline >= 0 ? GetMeshBatchPipeline(pipeline) : RpAtomicGetPipeline(atomic);
    // The index is changed along with the pipeline, so that the software path below also treats
    // the records as lit.
    if (pipe == nullptr && pipeline < 0) {
        pipeline = eMeshBatchPipeLit;
        pipe = GetMeshBatchPipeline(pipeline);
    }
    if (pipe == nullptr) {
        DrawFromDataMemory(pipeline, atomic);
        return;
    }
    RxPipelineExecute(pipe, atomic, true);
}

void MeshBatchResetBackend() {
    g_backend = MeshBatchBackend{};
    g_backend.openPacket = MeshBatchVu1OpenPacket;
    g_backend.kick = MeshBatchVu1Kick;
    g_backend.execute = MeshBatchVu1Execute;
    g_backend.createPipelines = CreateMeshBatchPipelines;
    g_backend.destroyPipelines = DestroyMeshBatchPipelines;
}

// Starts from the defaults, so a table may replace just some hooks and leave the others null.
void MeshBatchSetBackend(const MeshBatchBackend& backend) {
    MeshBatchResetBackend();
    if (backend.openPacket) g_backend.openPacket = backend.openPacket;
    if (backend.kick) g_backend.kick = backend.kick;
    if (backend.execute) g_backend.execute = backend.execute;
    if (backend.createPipelines) g_backend.createPipelines = backend.createPipelines;
    if (backend.destroyPipelines) g_backend.destroyPipelines = backend.destroyPipelines;
}

void MeshBatchCreatePipelines() {
    // Going through MeshBatchGetBackend installs the default hooks if none are set yet.
    if (MeshBatchGetBackend().createPipelines) g_backend.createPipelines();
}

void MeshBatchDestroyPipelines() {
    if (MeshBatchGetBackend().destroyPipelines) g_backend.destroyPipelines();
}

const MeshBatchBackend& MeshBatchGetBackend() {
    // A null kick marks a table not yet filled, since MeshBatchResetBackend sets that hook.
    if (g_backend.kick == nullptr) MeshBatchResetBackend();
    return g_backend;
}

void MeshBatchSetEntityLights(MeshBatchLightSource ambient, MeshBatchLightSource slot0) {
    g_entityAmbient = ambient;
    g_entitySlot0 = slot0;
}

int MeshBatchClassify(const RwSphere& sphere) {
    RwCamera* camera = CullCamera();
    // With no camera nothing can be culled, so the sphere counts as inside.
    if (camera == nullptr) return 2;
    // Outside an update the planes may not match the camera's present position, so they are
    // refreshed first.
    if (!camera->inUpdate) RwCameraUpdatePlanes(camera);
    const RwReal r = sphere.radius;
    // Distances out through each plane: positive is outside.
    const RwFrustumPlane* frustum = RwCameraGetFrustumPlanes(camera);
    for (int i = 0; i < rwCAMERAPLANES; ++i) {
        // With radius 10, a centre 12 outside a frustum plane is culled. In the guard test below,
        // a centre 4 inside a plane (-4 > -10) crosses it, while one 15 inside does not.
        if (Dot(frustum[i].plane.normal, sphere.center) - frustum[i].plane.distance > r) return 0;
    }
    const RwFrustumPlane* guard = RwCameraGetGuardPlanes(camera);
    for (int i = 0; i < rwCAMERAPLANES; ++i) {
        if (Dot(guard[i].plane.normal, sphere.center) - guard[i].plane.distance > -r) return 1;
    }
    return 2;
}

// The atomic is kept by pointer and must live until the batch is flushed. Records left from a
// batch that was not flushed are discarded. Any mode other than lit is taken as tinted, and a null
// tint becomes all ones.
void MeshBatchBegin(RpAtomic* atomic, int mode, const float* tint, const float* ambient, const float* lightColour,
                    const float* lightDirection) {
    if (g_backend.kick == nullptr) MeshBatchResetBackend();
    // What is waiting in the open packet goes first.
    Vu1PacketKick();
    g_batch.atomic = atomic;
    g_batch.mode = mode == eMeshBatchLit ? eMeshBatchLit : eMeshBatchTinted;
    g_batch.insideCount = 0;
    g_batch.clipCount = 0;
    for (int i = 0; i < 4; ++i) g_batch.tint[i] = tint != nullptr ? tint[i] : 1.0f;
    if (g_batch.mode != eMeshBatchLit) {
        RpSkySelectTrueTSClipper(true);
        return;
    }
    RpSkySelectTrueTSClipper(false);
    float amb[4] = {0, 0, 0, 0};
    float colour[4] = {0, 0, 0, 0};
    RwV3d direction{0, 0, 1};  // the default light's frame looks along z
    if (ambient != nullptr) {
        std::memcpy(amb, ambient, 16);
    } else if (RpLight* light = g_entityAmbient ? g_entityAmbient() : nullptr) {
        std::memcpy(amb, RpLightGetColor(light), 16);
    }
    // Fetched even when a colour is given, because colour and direction fall back to this light
    // independently.
    RpLight* light = g_entitySlot0 ? g_entitySlot0() : nullptr;
    if (lightColour != nullptr) {
        std::memcpy(colour, lightColour, 16);
    } else if (light != nullptr) {
        std::memcpy(colour, RpLightGetColor(light), 16);
    }
    if (lightDirection != nullptr) {
        direction = RwV3d{lightDirection[0], lightDirection[1], lightDirection[2]};
    } else if (light != nullptr && RpLightGetFrame(light) != nullptr) {
        direction = RwFrameGetLTM(RpLightGetFrame(light))->at;
    }
    g_batch.lightDirection = direction;
    std::memset(g_litHeader, 0, sizeof g_litHeader);
    PutWord(g_litHeader + 0, 0x10000003u);
    PutWord(g_litHeader + 8, 0x01000404u);
    PutWord(g_litHeader + 12, 0x6c000000u | (3u << 16) | kMeshBatchLitAddress);
    PutQuad(g_litHeader + 16, amb, 4);
    PutQuad(g_litHeader + 32, colour, 4);
    const float d[3] = {direction.x, direction.y, direction.z};
    PutQuad(g_litHeader + 48, d, 3);
    // The header is left in the open packet; with the default hooks it goes out with the first
    // instance block, ahead of the records.
    g_backend.openPacket(g_litHeader, 4);
}

void MeshBatchAdd(const RwMatrix* matrices, int count, const void*) {
    if (g_batch.atomic == nullptr || matrices == nullptr) return;
    const RwSphere& model = g_batch.atomic->boundingSphere;
    for (int i = 0; i < count; ++i) {
        const RwMatrix& m = matrices[i];
        if (g_batch.mode == eMeshBatchLit) {
            // Room is made before the instance is classified, so whichever list it lands in has a
            // free place. Of 100 visible lit instances, 46 are drawn on reaching the 47th and 46
            // more on the 93rd, leaving 8 for MeshBatchFlush.
            if (g_batch.insideCount >= kMeshBatchMaxInstances) FlushInside();
        } else {
            if (g_batch.clipCount >= kMeshBatchMaxInstances) DrawClipList();
            if (g_batch.insideCount >= kMeshBatchMaxInstances) FlushInside();
        }
        RwSphere sphere;
        RwV3dTransformPoint(&sphere.center, &model.center, &m);
        sphere.radius = model.radius;
        // The orthonormal type is made of several bits, so the whole mask is compared. Otherwise
        // the longest axis scales the radius: axes of length 1, 2 and 3 give a largest square of 9
        // and a radius three times as large.
        if ((m.flags & rwMATRIXTYPEORTHONORMAL) != rwMATRIXTYPEORTHONORMAL) {
            const RwReal axis = std::fmax(Dot(m.right, m.right), std::fmax(Dot(m.up, m.up), Dot(m.at, m.at)));
            sphere.radius *= std::sqrt(axis);
        }
        const int kind = MeshBatchClassify(sphere);
        if (kind == 0) continue;
        if (g_batch.mode == eMeshBatchLit) {
            // Crossing (1) keeps its bit and inside (2) becomes 0. Both go into one list, as the
            // lit pipeline draws either kind.
            FillRecord(g_batch.insideList[g_batch.insideCount++], m, static_cast<std::uint32_t>(kind & 1));
        } else if (kind == 1) {
            FillRecord(g_batch.clipList[g_batch.clipCount++], m, 1);
        } else {
            FillRecord(g_batch.insideList[g_batch.insideCount++], m, 2);
        }
    }
}

// The atomic stays set, so further adds continue with the same settings until the next begin.
void MeshBatchFlush() {
    if (g_batch.atomic == nullptr) return;
    if (g_batch.mode != eMeshBatchLit) DrawClipList();
    FlushInside();
}

const MeshBatch& CurrentMeshBatch() {
    return g_batch;
}
