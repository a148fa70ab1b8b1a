#pragma once
// For tests only (the game never includes it): lets a test take the place of
// the vector-unit path that mesh batches go to.

#include "render/mesh_batch.h"

// Installs the backend's non-null fields over the vector-unit path's.
void MeshBatchSetBackend(const MeshBatchBackend& backend);
// Back to the vector-unit path.
void MeshBatchResetBackend();
