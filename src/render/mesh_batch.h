#pragma once
// Mesh batches: one model drawn many times from a list of matrices, at most
// 46 instances an execution. Each matrix is culled and classified on the
// main processor; the records go out as instance blocks (DMA chains that
// unpack into the vector unit's data memory) and a batch pipeline draws
// them. Begin, add once or more, flush; batches never nest.
//
// Mode 0 (tinted): instances wholly inside the guard band share pipeline 0
// executions; instances crossing it are drawn one by one through the
// clipping pipeline 1. Mode 1 (lit): one list, pipeline 2, each instance
// carrying the light direction in its own axes.

#include <cstddef>
#include <cstdint>

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_types.h"

struct RpAtomic;
struct RpLight;

constexpr int kMeshBatchMaxInstances = 46;
constexpr std::uint32_t kMeshBatchAddress = 0x2ff;      // batch header (pipelines 0 and 2)
constexpr std::uint32_t kMeshBatchClipAddress = 0x3ea;  // single clipped instance (pipeline 1)
constexpr std::uint32_t kMeshBatchLitAddress = 0x2fd;   // ambient, light colour, light direction
constexpr std::uint32_t kMeshBatchChainFlags = 0x1101;

enum MeshBatchMode : int { eMeshBatchTinted = 0, eMeshBatchLit = 1 };
enum MeshBatchPipe : int { eMeshBatchPipeInside = 0, eMeshBatchPipeClip = 1, eMeshBatchPipeLit = 2 };

// 80 bytes: the matrix rows (position w holds the class word) and the tint
// or the local light direction.
struct MeshBatchRecord {
    float matrix[16];
    float extra[4];
};
static_assert(sizeof(MeshBatchRecord) == 80, "an instance record is five quadwords");

struct MeshBatch {
    RpAtomic* atomic = nullptr;
    int mode = 0;
    int insideCount = 0;
    int clipCount = 0;
    float tint[4] = {1, 1, 1, 1};
    RwV3d lightDirection{0, 0, 0};
    MeshBatchRecord insideList[kMeshBatchMaxInstances];
    MeshBatchRecord clipList[kMeshBatchMaxInstances];
};

// An instance block of n records: 5n + 5 quadwords.
constexpr int MeshBatchBlockQuadwords(int n) { return 5 * n + 5; }

// Where batches go: the lit header into the driver's open packet, instance
// blocks and reference packets handed to the DMA chain (a reference tag's
// address is an offset into base; the caller has checked each run against
// its block), then a pipeline run (0, 1, 2; -1 the atomic's own pipeline):
// the vector-unit path, the open packet, the DMA walker and the batch
// pipelines (render/mesh_batch_testing.h lets a test stand in for it).
struct MeshBatchBackend {
    void (*openPacket)(const std::uint8_t* qwords, int count) = nullptr;
    void (*kick)(const std::uint8_t* chain, int qwords, std::uint32_t flags, const std::uint8_t* base) = nullptr;
    void (*execute)(int pipeline, RpAtomic* atomic) = nullptr;
    // The three batch pipelines, made by the start list and destroyed at
    // the level's end.
    void (*createPipelines)() = nullptr;
    void (*destroyPipelines)() = nullptr;
};
const MeshBatchBackend& MeshBatchGetBackend();
void MeshBatchCreatePipelines();
void MeshBatchDestroyPipelines();

// Where a lit batch takes the lights it was not given: the entity ambient
// light and entity light slot 0 (none: black, and the default light).
using MeshBatchLightSource = RpLight* (*)();
void MeshBatchSetEntityLights(MeshBatchLightSource ambient, MeshBatchLightSource slot0);

// tint, ambient, lightColour: four floats; lightDirection: three.
void MeshBatchBegin(RpAtomic* atomic, int mode, const float* tint, const float* ambient, const float* lightColour,
                    const float* lightDirection);
// count consecutive 64-byte matrices; the third argument is not used.
void MeshBatchAdd(const RwMatrix* matrices, int count, const void* unused = nullptr);
void MeshBatchFlush();
const MeshBatch& CurrentMeshBatch();

// Class of a sphere (world space) against the current camera (else the
// level camera): 0 wholly outside one of its frustum planes, 1 crossing one
// of the driver's guard planes, 2 inside.
int MeshBatchClassify(const RwSphere& sphere);

// The vector-unit path. A run whose batch pipeline is unset (none made, or
// its creation failed) draws the instances found in the data memory with
// the software renderer; the atomic's own pipeline, when it has none, is the
// lit batch pipeline.
void MeshBatchVu1OpenPacket(const std::uint8_t* qwords, int count);
void MeshBatchVu1Kick(const std::uint8_t* chain, int qwords, std::uint32_t flags, const std::uint8_t* base);
void MeshBatchVu1Execute(int pipeline, RpAtomic* atomic);
