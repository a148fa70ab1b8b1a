#include "render/mesh_batch_pipelines.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rx_pipeline.h"
#include "render/vu1_programs.h"

namespace {

// File scope: the engine's pipelines, built once and shared by every batch.
RxPipeline* g_pipelines[kMeshBatchPipelineCount];
RxPipeline* g_materialPipelines[kMeshBatchPipelineCount];

// The batch object set-up: instance look-up as the engine's, the view
// matrix alone as the transform, and no frustum work (the batch code has
// culled every instance); the code variant is that of an atomic inside.
// The lit pipeline takes it too: the atomic's own frame means nothing to a
// batch, and the lit program clips per instance.
RwBool BatchObjectSetup(RxPS2AllPipeData* data, const RwMatrix** transform) {
    *transform = &data->camera->viewMatrix;
    data->transType = 0;
    return true;
}


struct Layout {
    bool xyzw;  // XYZW in place of XYZ and RGBA
    RwInt32 stride;
    RwInt32 strip;
    RwInt32 list;
    RwInt32 vifOffset;
    RxVu1Program program;
    RxPipelineNodePS2AllObjectSetupCallBack setup;
    bool pdsCallbacks;
};

const Layout kLayouts[kMeshBatchPipelineCount] = {
    {false, 4, 52, 17, 208, Vu1BatchProgram, BatchObjectSetup, false},
    {false, 4, 68, 22, 272, Vu1ClipProgram, BatchObjectSetup, false},
    {true, 3, 60, 20, 180, Vu1LitProgram, BatchObjectSetup, true},
};

RxPipeline* CreateMaterialPipeline(const Layout& layout) {
    RxPipeline* pipeline = RxPipelineCreate();
    if (pipeline == nullptr) return nullptr;
    RxPipeline* locked = RxPipelineLock(pipeline);
    if (locked == nullptr || RxLockedPipeAddFragment(locked, nullptr, RxNodeDefinitionGetPS2AllMat()) == nullptr) {
        RxPipelineDestroy(pipeline);
        return nullptr;
    }
    RxPipelineNode* node = RxPipelineFindNodeByName(locked, RxNodeDefinitionGetPS2AllMat()->name, nullptr, nullptr);
    RxPipelineNodePS2AllMatGenerateCluster(node, layout.xyzw ? &RxClPS2xyzw : &RxClPS2xyz, CL_ATTRIB_READ);
    RxPipelineNodePS2AllMatGenerateCluster(node, &RxClPS2uv, CL_ATTRIB_READ);
    if (!layout.xyzw) RxPipelineNodePS2AllMatGenerateCluster(node, &RxClPS2rgba, CL_ATTRIB_READ);
    RxPipelineNodePS2AllMatGenerateCluster(node, &RxClPS2normal, CL_ATTRIB_READ);
    RxPipelineNodePS2AllMatSetVUBufferSizes(node, layout.stride, layout.strip, layout.list);
    if (RxLockedPipeUnlock(locked) == nullptr) {
        RxPipelineDestroy(pipeline);
        return nullptr;
    }
    RxPipelineNodePS2AllMatSetVIFOffset(node, layout.vifOffset);
    // Every entry of the code array is the same program.
    RxVu1Program code[rxVU1CODEARRAYSIZE];
    for (RxVu1Program& c : code) c = layout.program;
    RxPipelineNodePS2AllMatSetVU1CodeArray(node, code, rxVU1CODEARRAYSIZE);
    if (!layout.pdsCallbacks) {
        RxPipelineNodePS2AllMatSetCallBack(node, rxPS2ALLMATCALLBACKMESHINSTANCETEST,
                                           RpMeshPS2AllMeshInstanceTestCallBack);
        RxPipelineNodePS2AllMatSetCallBack(node, rxPS2ALLMATCALLBACKRESENTRYALLOC, RpMeshPS2AllResEntryAllocCallBack);
        RxPipelineNodePS2AllMatSetCallBack(node, rxPS2ALLMATCALLBACKINSTANCE, RpMeshPS2AllInstanceCallBack);
    } else {
        RxPipelineNodePS2AllMatSetCallBack(node, rxPS2ALLMATCALLBACKINSTANCE, RpMeshPS2AllInstanceCallBack);
    }
    // The game's bridge and the engine's are the same on this host: both
    // handle materials with and without a texture.
    RxPipelineNodePS2AllMatSetCallBack(node, rxPS2ALLMATCALLBACKBRIDGE, RpMeshPS2AllBridgeCallBack);
    return pipeline;
}

void CreateOne(int index) {
    const Layout& layout = kLayouts[index];
    RxPipeline* material = CreateMaterialPipeline(layout);
    if (material == nullptr) return;
    RxPipeline* pipeline = RxPipelineCreate();
    RxPipeline* locked = pipeline != nullptr ? RxPipelineLock(pipeline) : nullptr;
    if (locked == nullptr || RxLockedPipeAddFragment(locked, nullptr, RxNodeDefinitionGetPS2All()) == nullptr ||
        RxLockedPipeUnlock(locked) == nullptr) {
        RxPipelineDestroy(pipeline);
        RxPipelineDestroy(material);
        return;
    }
    RxPipelineNode* node = RxPipelineFindNodeByName(pipeline, RxNodeDefinitionGetPS2All()->name, nullptr, nullptr);
    RxPipelineNodePS2AllGroupMeshes(node, material);
    RxPipelineNodePS2AllSetCallBack(node, rxPS2ALLCALLBACKOBJECTSETUP, layout.setup);
    pipeline->recordId = index;
    g_pipelines[index] = pipeline;
    g_materialPipelines[index] = material;
}

}  // namespace

void CreateMeshBatchPipelines() {
    DestroyMeshBatchPipelines();
    CreateOne(1);
    CreateOne(0);
    CreateOne(2);
}

void DestroyMeshBatchPipelines() {
    for (int i = 0; i < kMeshBatchPipelineCount; ++i) {
        RxPipelineDestroy(g_pipelines[i]);
        RxPipelineDestroy(g_materialPipelines[i]);
        g_pipelines[i] = nullptr;
        g_materialPipelines[i] = nullptr;
    }
}

RxPipeline* GetMeshBatchPipeline(int index) {
    return index >= 0 && index < kMeshBatchPipelineCount ? g_pipelines[index] : nullptr;
}

RxPipeline* GetMeshBatchMaterialPipeline(int index) {
    return index >= 0 && index < kMeshBatchPipelineCount ? g_materialPipelines[index] : nullptr;
}
