#pragma once
// The three mesh-batch pipelines: 0 draws up to 46 tinted instances without
// clipping, 1 one tinted instance with clipping, 2 up to 46 lit instances.
// Each is an all-in-one atomic pipeline whose meshes all go through one
// material pipeline holding the batch, clip or lit program.

struct RxPipeline;

constexpr int kMeshBatchPipelineCount = 3;

// Creates pipelines 1, 0 and 2 in that order; one whose material pipeline
// cannot be made stays unset.
void CreateMeshBatchPipelines();
void DestroyMeshBatchPipelines();
// Pipeline 0, 1 or 2, or null when unset.
RxPipeline* GetMeshBatchPipeline(int index);
// Its material pipeline, or null.
RxPipeline* GetMeshBatchMaterialPipeline(int index);
