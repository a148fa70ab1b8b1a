#pragma once
// How a character drops a pickup: the pickup entities install it; until
// then nothing is dropped.

#include "platform/rw/rw_matrix.h"

struct PickupSpawnServices {
    // A pickup of the type and count at the matrix, raised by height (-1:
    // none).
    void (*spawn)(int type, int count, const RwMatrix* matrix, float height) = nullptr;
};

void SetPickupSpawnServices(const PickupSpawnServices& services);
const PickupSpawnServices& GetPickupSpawnServices();
