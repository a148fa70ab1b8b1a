#pragma once
// Puts the game's pipelines behind the renderer's hooks: the open DMA
// packet, a pipeline's plug-in data word, runs of the entity pipeline and
// its bones-dirty flag, the world-style light block; and the mesh batches'
// back end (their lit headers and instance blocks into VU1 memory, their
// executions through the three batch pipelines).

struct MeshBatchBackend;

// Installs both; the game calls it at start-up.
void InstallVu1RendererHooks();
MeshBatchBackend Vu1MeshBatchBackend();
