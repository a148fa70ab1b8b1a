/*
 * Builds pipelines of a single node and renders atomics through them. A pipeline must be locked to
 * gain its node and unlocked again before it executes. One RxPS2AllPipeData travels through an
 * execution: the object set-up supplies the transform and transType, the node body selects each
 * mesh in turn, and the material callbacks prepare what the VU1 program picked by transType will
 * use. The packet kicks between these stages send what one stage wrote before the next begins.
 */
#include "platform/rw/rx_pipeline.h"

#include <cstring>
#include <new>

#include "platform/gs/vu1_packet.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_texture.h"

// Each cluster has a bit of its own, because a node keeps its set of clusters as one OR-ed mask.
const RxClusterDefinition RxClPS2xyz{"CLPS2xyz", 0x01};
const RxClusterDefinition RxClPS2xyzw{"CLPS2xyzw", 0x02};
const RxClusterDefinition RxClPS2uv{"CLPS2uv", 0x04};
const RxClusterDefinition RxClPS2rgba{"CLPS2rgba", 0x08};
const RxClusterDefinition RxClPS2normal{"CLPS2normal", 0x10};

namespace {

RwBool AllBody(RxPipelineNode* self, RxPS2AllPipeData* data) { return RxPS2AllNodeBody(self, data, nullptr); }

// A material pipeline is never executed on its own: its atomic pipeline
// runs it mesh by mesh.
RwBool AllMatBody(RxPipelineNode*, RxPS2AllPipeData*) { return false; }

const RxNodeDefinition kPS2All{"nodePS2All.csl", AllBody};
const RxNodeDefinition kPS2AllMat{"nodePS2AllMat.csl", AllMatBody};

}  // namespace

RxPipeline* RxPipelineCreate() {
    auto* pipeline = new (std::nothrow) RxPipeline{};
    // A negative id means none was assigned; RxPipelineExecute then records the pipeline under its
    // pluginData.
    if (pipeline != nullptr) pipeline->recordId = -1;
    return pipeline;
}

void RxPipelineDestroy(RxPipeline* pipeline) { delete pipeline; }

// Locks do not nest: a second lock returns null, and a single unlock releases the pipeline.
RxPipeline* RxPipelineLock(RxPipeline* pipeline) {
    if (pipeline == nullptr || pipeline->locked) return nullptr;
    pipeline->locked = true;
    return pipeline;
}

// A pipeline holds at most one node, so a second fragment is refused and the index handed back is
// 0. The node is reset first, which drops any earlier settings.
RxPipeline* RxLockedPipeAddFragment(RxPipeline* pipeline, RwUInt32* firstIndex, const RxNodeDefinition* definition) {
    if (pipeline == nullptr || !pipeline->locked || definition == nullptr || pipeline->numNodes != 0) return nullptr;
    pipeline->node = RxPipelineNode{};
    pipeline->node.definition = definition;
    pipeline->numNodes = 1;
    if (firstIndex != nullptr) *firstIndex = 0;
    return pipeline;
}

RxPipeline* RxLockedPipeUnlock(RxPipeline* pipeline) {
    if (pipeline == nullptr || !pipeline->locked) return nullptr;
    pipeline->locked = false;
    return pipeline;
}

RxPipelineNode* RxPipelineFindNodeByName(RxPipeline* pipeline, const char* name, RxPipelineNode* start,
                                         RwInt32* index) {
    // Passing the node itself as start asks for a match after it, and with a single node there is
    // none.
    if (pipeline == nullptr || name == nullptr || pipeline->numNodes == 0 || start == &pipeline->node) return nullptr;
    if (std::strcmp(pipeline->node.definition->name, name) != 0) return nullptr;
    if (index != nullptr) *index = 0;
    return &pipeline->node;
}

RxPipeline* RxPipelineExecute(RxPipeline* pipeline, void* data, RwBool) {
    // Null tells RxAtomicRenderThroughPipeline that nothing ran and that it has to draw the atomic
    // itself.
    if (pipeline == nullptr || pipeline->locked || pipeline->numNodes == 0 || data == nullptr) return nullptr;
    const RxNodeDefinition* definition = pipeline->node.definition;
    if (definition == nullptr || definition->body == nullptr) return nullptr;
    RxPS2AllPipeData pipeData{};
    pipeData.pipeline = pipeline;
    pipeData.atomic = static_cast<RpAtomic*>(data);
    pipeData.camera = RwCameraGetCurrentCamera();
    ++pipeline->executions;
    // What the caller wrote before the execution reaches VU1 first.
    Vu1PacketKick();
    // The body's result is not passed on. An atomic rejected by its object set-up still counts as
    // executed, so the caller does not draw it by the fallback path.
    definition->body(&pipeline->node, &pipeData);
    const RwInt32 id = pipeline->recordId >= 0 ? pipeline->recordId : static_cast<RwInt32>(pipeline->pluginData);
    RwDrawRecordPipeline(id, pipeData.instances, pipeData.atomic);
    return pipeline;
}

const RxNodeDefinition* RxNodeDefinitionGetPS2All() { return &kPS2All; }
const RxNodeDefinition* RxNodeDefinitionGetPS2AllMat() { return &kPS2AllMat; }

// Runs the object set-up once, then draws the meshes in header order. False means there was no
// geometry or camera, or the set-up rejected the atomic; a mesh that fails to draw does not change
// the result.
RwBool RxPS2AllNodeBody(RxPipelineNode* self, RxPS2AllPipeData* data, RxPS2AllMeshFilter meshFilter) {
    RpGeometry* geometry = data->atomic != nullptr ? RpAtomicGetGeometry(data->atomic) : nullptr;
    if (geometry == nullptr || data->camera == nullptr) return false;
    if (self->objectSetup != nullptr) {
        const RwMatrix* transform = nullptr;
        if (!self->objectSetup(data, &transform)) {
            // Sends whatever the set-up wrote before it refused, so that it does not wait for a
            // later atomic's kick.
            Vu1PacketKick();
            return false;
        }
        data->transform = transform;
    }
    Vu1PacketKick();
    RpMeshHeader* header = RpGeometryGetMeshHeader(geometry);
    // Geometry without a mesh header has nothing to draw, which is not a failure.
    if (header == nullptr) return true;
    data->meshHeader = header;
    for (RwUInt32 i = 0; i < header->numMeshes; ++i) {
        data->mesh = &header->meshes[i];
        if (meshFilter != nullptr && !meshFilter(data, data->mesh)) continue;
        // Set afresh for each mesh, so a material pipeline swapped in by a callback does not carry
        // over to the next one.
        data->matPipe = self->groupedMatPipe;
        RxPS2AllDrawMesh(data);
    }
    return true;
}

RwBool RxPS2AllDrawMesh(RxPS2AllPipeData* data) {
    RxPipeline* matPipe = data->matPipe;
    const RxPipelineNode* node = matPipe != nullptr && matPipe->numNodes != 0 ? &matPipe->node : nullptr;
    if (node == nullptr || node->vu1CodeCount == 0) {
        // No code of the pipeline's own: the engine's drawing, once.
        if (data->meshHeader == nullptr || data->mesh == &data->meshHeader->meshes[0]) {
            RwSoftwareRenderAtomic(data->atomic);
            data->instances = 1;
        }
        return true;
    }
    // Relies on the callback types being consecutive, from the instance test to the bridge. The
    // first callback to return false ends this mesh: later callbacks, the program and the
    // post-mesh callback are all skipped.
    for (int k = rxPS2ALLMATCALLBACKMESHINSTANCETEST; k <= rxPS2ALLMATCALLBACKBRIDGE; ++k) {
        if (node->callBacks[k] != nullptr && !node->callBacks[k](data)) return false;
    }
    Vu1PacketKick();
    // transType serves directly as an index into the code array. With four programs, a value of 5
    // is out of range and falls back to program 0; an empty slot within range does the same.
    const RwInt32 variant = static_cast<RwInt32>(data->transType) < node->vu1CodeCount
                                ? static_cast<RwInt32>(data->transType)
                                : 0;
    RxVu1Program program = node->vu1Code[variant] != nullptr ? node->vu1Code[variant] : node->vu1Code[0];
    if (program != nullptr) program(data);
    if (node->callBacks[rxPS2ALLMATCALLBACKPOSTMESH] != nullptr) node->callBacks[rxPS2ALLMATCALLBACKPOSTMESH](data);
    return true;
}

// A null callBack removes the set-up, and the node body then draws without a transform or a
// visibility test from it.
RxPipelineNode* RxPipelineNodePS2AllSetCallBack(RxPipelineNode* node, RxPipelineNodePS2AllCallBackType type,
                                                RxPipelineNodePS2AllObjectSetupCallBack callBack) {
    if (node == nullptr || type != rxPS2ALLCALLBACKOBJECTSETUP) return nullptr;
    node->objectSetup = callBack;
    return node;
}

// The node keeps just the pointer, so matPipe must outlive its use here. Null selects the engine's
// own drawing in RxPS2AllDrawMesh.
RxPipelineNode* RxPipelineNodePS2AllGroupMeshes(RxPipelineNode* node, RxPipeline* matPipe) {
    if (node == nullptr) return nullptr;
    node->groupedMatPipe = matPipe;
    return node;
}

RxPipelineNode* RxPipelineNodePS2AllMatGenerateCluster(RxPipelineNode* node, const RxClusterDefinition* cluster,
                                                       RwUInt32) {
    if (node == nullptr || cluster == nullptr) return nullptr;
    node->clusters |= cluster->bit;
    return node;
}

RxPipelineNode* RxPipelineNodePS2AllMatSetVUBufferSizes(RxPipelineNode* node, RwInt32 strideOfInputCluster,
                                                        RwInt32 vuTSVertexMaxCount, RwInt32 vuTLTriMaxCount) {
    if (node == nullptr) return nullptr;
    node->strideOfInputCluster = strideOfInputCluster;
    node->vuTSVertexMaxCount = vuTSVertexMaxCount;
    node->vuTLTriMaxCount = vuTLTriMaxCount;
    return node;
}

RxPipelineNode* RxPipelineNodePS2AllMatSetVIFOffset(RxPipelineNode* node, RwInt32 vifOffset) {
    if (node == nullptr) return nullptr;
    node->vifOffset = vifOffset;
    return node;
}

RxPipelineNode* RxPipelineNodePS2AllMatSetVU1CodeArray(RxPipelineNode* node, const RxVu1Program* code,
                                                       RwInt32 length) {
    if (node == nullptr || code == nullptr || length < 1 || length > rxVU1CODEARRAYSIZE) return nullptr;
    // The entries are copied, so the caller's array may go away afterwards. Entries left from a
    // longer earlier array stay in place but lie beyond vu1CodeCount, where RxPS2AllDrawMesh does
    // not look.
    for (RwInt32 i = 0; i < length; ++i) node->vu1Code[i] = code[i];
    node->vu1CodeCount = length;
    return node;
}

RxPipelineNode* RxPipelineNodePS2AllMatSetCallBack(RxPipelineNode* node, RxPipelineNodePS2AllMatCallBackType type,
                                                   RxPipelineNodePS2AllMatCallBack callBack) {
    if (node == nullptr || type < 0 || type >= rxPS2ALLMATCALLBACKCOUNT) return nullptr;
    node->callBacks[type] = callBack;
    return node;
}

RwBool RpAtomicPS2AllObjectSetupCallBack(RxPS2AllPipeData* data, const RwMatrix** transform) {
    // Static because the caller keeps a pointer to it after the return. The next call overwrites
    // it, so a transform is good for one atomic at a time.
    static RwMatrix combined;
    RpAtomic* atomic = data->atomic;
    RwFrame* frame = RpAtomicGetFrame(atomic);
    RwMatrixSetIdentity(&combined);
    if (frame != nullptr) RwMatrixMultiply(&combined, RwFrameGetLTM(frame), &data->camera->viewMatrix);
    *transform = &combined;
    const RwFrustumTestResult test = RwCameraFrustumTestSphere(data->camera, RpAtomicGetWorldBoundingSphere(atomic));
    // Outside the view the whole atomic is dropped before any mesh is visited.
    if (test == rwSPHEREOUTSIDE) return false;
    const RwUInt32 flags = RpGeometryGetFlags(RpAtomicGetGeometry(atomic));
    // Combines the flags that choose the VU1 program. A lit atomic crossing the frustum boundary
    // gets rxTRANSCLIP and rxTRANSLIT, while one fully inside needs no clipping flag.
    data->transType = (test == rwSPHEREBOUNDARY ? rxTRANSCLIP : 0u) | ((flags & rpGEOMETRYPRELIT) ? rxTRANSPRELIT : 0u) |
                      ((flags & rpGEOMETRYLIGHT) ? rxTRANSLIT : 0u) |
                      ((flags & rpGEOMETRYMODULATEMATERIALCOLOR) ? rxTRANSMODULATE : 0u);
    return true;
}

// These four do no work; returning true lets RxPS2AllDrawMesh go on to the next step.
RwBool RpMeshPS2AllMeshInstanceTestCallBack(RxPS2AllPipeData*) { return true; }
RwBool RpMeshPS2AllResEntryAllocCallBack(RxPS2AllPipeData*) { return true; }
RwBool RpMeshPS2AllInstanceCallBack(RxPS2AllPipeData*) { return true; }
RwBool RpMeshPS2AllPostMeshCallBack(RxPS2AllPipeData*) { return true; }

RwBool RpMeshPS2AllBridgeCallBack(RxPS2AllPipeData* data) {
    const RpMaterial* material = data->mesh != nullptr ? data->mesh->material : nullptr;
    const RwTexture* texture = material != nullptr ? material->texture : nullptr;
    data->texture = texture != nullptr ? texture->raster : nullptr;
    // The scale depends on the raster, not on the texture alone. A channel of 255 becomes 1.0 when
    // untextured and about 0.502 when textured.
    const RwReal scale = data->texture != nullptr ? 0.0019700117f : 1.0f / 255.0f;
    const RwRGBA colour = material != nullptr ? material->color : RwRGBA{255, 255, 255, 255};
    data->matCol[0] = colour.red * scale;
    data->matCol[1] = colour.green * scale;
    data->matCol[2] = colour.blue * scale;
    data->matCol[3] = colour.alpha * scale;
    // The slots run ambient, specular, diffuse; without a material each is 1.
    data->surfaceProps[0] = material != nullptr ? material->surfaceProps.ambient : 1.0f;
    data->surfaceProps[1] = material != nullptr ? material->surfaceProps.specular : 1.0f;
    data->surfaceProps[2] = material != nullptr ? material->surfaceProps.diffuse : 1.0f;
    return true;
}

// Returns the atomic whichever path drew it, so the result does not tell whether the pipeline ran.
RpAtomic* RxAtomicRenderThroughPipeline(RpAtomic* atomic) {
    RxPipeline* pipeline = RpAtomicGetPipeline(atomic);
    if (pipeline == nullptr || RxPipelineExecute(pipeline, atomic, true) == nullptr) {
        // What was written for it goes now, not with some later atomic.
        Vu1PacketKick();
        RwSoftwareRenderAtomic(atomic);
    }
    return atomic;
}
