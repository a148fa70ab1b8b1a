#pragma once
// Pipelines: what drawing an atomic runs. A pipeline holds one node, made
// from a node definition; the all-in-one atomic node ("PS2All") calls its
// object set-up, sends the driver's open packet to VU1 and then draws every
// mesh through the material pipeline the meshes are grouped to. A material
// pipeline's node ("PS2AllMat") holds the cluster kinds, VU buffer sizes,
// VIF offset, callbacks and its VU1 code array; on this host the VU1 code is
// host functions that read VU1 data memory and draw through the software
// renderer. The pipeline's plug-in data word says which pipe it is.

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_types.h"

struct RpAtomic;
struct RpMesh;
struct RpMeshHeader;
struct RwCamera;
struct RwRaster;
struct RxPipeline;
struct RxPipelineNode;

// What one execution hands the callbacks and the VU1 code.
struct RxPS2AllPipeData {
    RxPipeline* pipeline;    // the atomic pipeline being executed
    RpAtomic* atomic;
    RwCamera* camera;
    RpMeshHeader* meshHeader;
    RpMesh* mesh;            // the mesh being drawn
    RxPipeline* matPipe;     // its material pipeline
    const RwMatrix* transform;  // set by the object set-up: view × object, or the view alone
    RwUInt32 transType;      // code variant: rxTRANSCLIP when the object crosses the frustum
    RwReal matCol[4];        // the bridge's material colour (GS scale)
    const RwRaster* texture; // the bridge's texture raster, or null: texture mapping off
    RwReal surfaceProps[3];  // ambient, specular, diffuse
    RwInt32 instances;       // instances the code drew, for the draw record
};

enum RxTransType : RwUInt32 {
    rxTRANSCLIP = 0x1,
    rxTRANSPRELIT = 0x2,
    rxTRANSLIT = 0x4,
    rxTRANSMODULATE = 0x8,
};

using RxNodeBodyFn = RwBool (*)(RxPipelineNode* self, RxPS2AllPipeData* data);
struct RxNodeDefinition {
    const char* name;
    RxNodeBodyFn body;
};

// The all-in-one atomic node's object set-up; false skips the atomic.
using RxPipelineNodePS2AllObjectSetupCallBack = RwBool (*)(RxPS2AllPipeData* data, const RwMatrix** transform);
enum RxPipelineNodePS2AllCallBackType : RwInt32 {
    rxPS2ALLCALLBACKOBJECTSETUP = 0,
};
// The material node's callbacks; false skips the mesh.
using RxPipelineNodePS2AllMatCallBack = RwBool (*)(RxPS2AllPipeData* data);
enum RxPipelineNodePS2AllMatCallBackType : RwInt32 {
    rxPS2ALLMATCALLBACKMESHINSTANCETEST = 0,
    rxPS2ALLMATCALLBACKRESENTRYALLOC = 1,
    rxPS2ALLMATCALLBACKINSTANCE = 2,
    rxPS2ALLMATCALLBACKBRIDGE = 3,
    rxPS2ALLMATCALLBACKPOSTMESH = 4,
    rxPS2ALLMATCALLBACKCOUNT = 5,
};
// VU1 code on this host: runs over VU1 data memory for one mesh.
using RxVu1Program = void (*)(RxPS2AllPipeData* data);

// Cluster kinds a material pipeline instances.
struct RxClusterDefinition {
    const char* name;
    RwUInt32 bit;
};
extern const RxClusterDefinition RxClPS2xyz;
extern const RxClusterDefinition RxClPS2xyzw;
extern const RxClusterDefinition RxClPS2uv;
extern const RxClusterDefinition RxClPS2rgba;
extern const RxClusterDefinition RxClPS2normal;
constexpr RwUInt32 CL_ATTRIB_READ = 0x1;

constexpr int rxVU1CODEARRAYSIZE = 16;

struct RxPipelineNode {
    const RxNodeDefinition* definition;
    // all-in-one atomic node
    RxPipelineNodePS2AllObjectSetupCallBack objectSetup;
    RxPipeline* groupedMatPipe;  // every mesh goes through it
    // all-in-one material node
    RwUInt32 clusters;
    RwInt32 strideOfInputCluster;
    RwInt32 vuTSVertexMaxCount;
    RwInt32 vuTLTriMaxCount;
    RwInt32 vifOffset;
    RxVu1Program vu1Code[rxVU1CODEARRAYSIZE];
    RwInt32 vu1CodeCount;
    RxPipelineNodePS2AllMatCallBack callBacks[rxPS2ALLMATCALLBACKCOUNT];
};

struct RxPipeline {
    RwBool locked;
    RwInt32 numNodes;  // 0 or 1
    RxPipelineNode node;
    RwUInt32 pluginId;
    RwUInt32 pluginData;  // the pipe id
    RwInt32 executions;   // executions since creation, for checks
    RwInt32 recordId;     // the id the draw record shows for its runs (-1: the plug-in data word)
};

RxPipeline* RxPipelineCreate();
void RxPipelineDestroy(RxPipeline* pipeline);
RxPipeline* RxPipelineLock(RxPipeline* pipeline);
// Adds the one node a pipeline holds; null when locked out or already full.
RxPipeline* RxLockedPipeAddFragment(RxPipeline* pipeline, RwUInt32* firstIndex, const RxNodeDefinition* definition);
RxPipeline* RxLockedPipeUnlock(RxPipeline* pipeline);
RxPipelineNode* RxPipelineFindNodeByName(RxPipeline* pipeline, const char* name, RxPipelineNode* start,
                                         RwInt32* index);
// Runs the pipeline over an object (an atomic); null when it cannot run
// (no pipeline, locked, no node). heapReset is accepted and ignored. Each
// run is recorded (rwDRAWPIPELINE) with the instances its code drew.
RxPipeline* RxPipelineExecute(RxPipeline* pipeline, void* data, RwBool heapReset);

const RxNodeDefinition* RxNodeDefinitionGetPS2All();
const RxNodeDefinition* RxNodeDefinitionGetPS2AllMat();
// The all-in-one atomic node's body, for node definitions that extend it:
// the object set-up, a kick of the open packet, then `RxPS2AllDrawMesh` for
// every mesh that `meshFilter` (may be null) lets through.
using RxPS2AllMeshFilter = RwBool (*)(RxPS2AllPipeData* data, const RpMesh* mesh);
RwBool RxPS2AllNodeBody(RxPipelineNode* self, RxPS2AllPipeData* data, RxPS2AllMeshFilter meshFilter);
// One mesh through a material pipeline: the instance test, allocation and
// instance callbacks, the bridge, a kick, the VU1 code for the transform
// type, the post-mesh callback. Without a material pipeline or code the
// software renderer draws the whole atomic once (first mesh only).
RwBool RxPS2AllDrawMesh(RxPS2AllPipeData* data);

RxPipelineNode* RxPipelineNodePS2AllSetCallBack(RxPipelineNode* node, RxPipelineNodePS2AllCallBackType type,
                                                RxPipelineNodePS2AllObjectSetupCallBack callBack);
RxPipelineNode* RxPipelineNodePS2AllGroupMeshes(RxPipelineNode* node, RxPipeline* matPipe);
RxPipelineNode* RxPipelineNodePS2AllMatGenerateCluster(RxPipelineNode* node, const RxClusterDefinition* cluster,
                                                       RwUInt32 type);
RxPipelineNode* RxPipelineNodePS2AllMatSetVUBufferSizes(RxPipelineNode* node, RwInt32 strideOfInputCluster,
                                                        RwInt32 vuTSVertexMaxCount, RwInt32 vuTLTriMaxCount);
RxPipelineNode* RxPipelineNodePS2AllMatSetVIFOffset(RxPipelineNode* node, RwInt32 vifOffset);
RxPipelineNode* RxPipelineNodePS2AllMatSetVU1CodeArray(RxPipelineNode* node, const RxVu1Program* code,
                                                       RwInt32 length);
RxPipelineNode* RxPipelineNodePS2AllMatSetCallBack(RxPipelineNode* node, RxPipelineNodePS2AllMatCallBackType type,
                                                   RxPipelineNodePS2AllMatCallBack callBack);

// The engine's own callbacks for these nodes.
// Object set-up: transform = view × the atomic's LTM; classified against the
// camera's frustum (rxTRANSCLIP when crossing; false when outside); the
// geometry's prelit, lit and modulate flags.
RwBool RpAtomicPS2AllObjectSetupCallBack(RxPS2AllPipeData* data, const RwMatrix** transform);
// Instancing on this host uses the geometry's arrays as they are.
RwBool RpMeshPS2AllMeshInstanceTestCallBack(RxPS2AllPipeData* data);
RwBool RpMeshPS2AllResEntryAllocCallBack(RxPS2AllPipeData* data);
RwBool RpMeshPS2AllInstanceCallBack(RxPS2AllPipeData* data);
// Bridge: texture raster and material colour (× 0.0019700117 with a
// texture, × 1/255 without), surface properties.
RwBool RpMeshPS2AllBridgeCallBack(RxPS2AllPipeData* data);
RwBool RpMeshPS2AllPostMeshCallBack(RxPS2AllPipeData* data);

// The atomic's render through its pipeline: executes it when it has one
// with a node, else draws with the software renderer.
RpAtomic* RxAtomicRenderThroughPipeline(RpAtomic* atomic);
