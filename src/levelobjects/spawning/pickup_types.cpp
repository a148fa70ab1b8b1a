#include "levelobjects/spawning/pickup_types.h"

namespace {

// The fixed table of pickup types, filled by the level and shared by every pickup.
PickupType g_types[kPickupTypeCount];

void ClearModels() {
    for (PickupType& t : g_types) t.model = GodID{};
}

}  // namespace

PickupType* GetPickupType(int index) {
    return static_cast<unsigned>(index) < static_cast<unsigned>(kPickupTypeCount) ? &g_types[index] : nullptr;
}

void PickupTypesInit() { ClearModels(); }
void PickupTypesLevelStart() {}
void PickupTypesLevelEnd() { ClearModels(); }
