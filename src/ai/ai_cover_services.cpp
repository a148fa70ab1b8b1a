/*
 * Keeps one file-wide table of cover callbacks and wraps each in a function that can be called
 * whether or not the callback is installed. Most wrappers answer false or null for an empty entry,
 * but the two defend-area callbacks default to true, so their absence does not restrict the AI.
 */
#include "ai/ai_cover_services.h"

#include "ai/ai_data.h"

namespace {
AICoverServices g_services;
}

// The whole table is replaced by copy: an entry left null in the new one drops the callback
// installed before.
void SetAICoverServices(const AICoverServices& services) { g_services = services; }
const AICoverServices& GetAICoverServices() { return g_services; }

namespace AICover {

bool IsInCover(const AIData* ai) { return g_services.isInCover && g_services.isInCover(ai); }
bool IsMovingToCover(const AIData* ai) { return g_services.isMovingToCover && g_services.isMovingToCover(ai); }
// A null node is refused before the callback is reached, so the callback need not handle one.
bool IsGoodAgainst(AIData* ai, PathGraphNode* node, GameEntity* target, int full) {
    return node && g_services.isCoverPointGoodAgainst && g_services.isCoverPointGoodAgainst(ai, node, target, full);
}
PathGraphNode* UsableSelected(AIData* ai, GameEntity* target) {
    return g_services.usableSelectedCoverPoint ? g_services.usableSelectedCoverPoint(ai, target) : nullptr;
}
// The area shrunk by the margin; the controller's own test.
bool InsideDefendArea(const AIData* ai, const RwV3d* point, float margin) {
    // A missing controller or point counts as inside. The margin is negated for the call: 50 is
    // passed as -50.
    return !ai || !point || ai->IsWithinDefendArea(*point, -margin);
}
bool CanSeeFromDefendEdge(AIData* ai, GameEntity* target) {
    return !g_services.canSeeTargetFromDefendEdge || g_services.canSeeTargetFromDefendEdge(ai, target);
}
bool IsValidDefendCover(AIData* ai, int* playerThere) {
    // Cleared first, so the caller reads 0 even when no callback is there to fill it.
    if (playerThere) *playerThere = 0;
    return !g_services.isValidDefendCover || g_services.isValidDefendCover(ai, playerThere);
}
bool UsableSelectedVehicleCover(AIData* ai, GameEntity* target) {
    return g_services.usableSelectedVehicleCover && g_services.usableSelectedVehicleCover(ai, target);
}
bool OccupyVehicleCoverPoint(AIData* ai, const VehicleCoverRef* ref) {
    return g_services.occupyVehicleCoverPoint && g_services.occupyVehicleCoverPoint(ai, ref);
}
bool ReleaseVehicleCoverPoint(AIData* ai, const VehicleCoverRef* ref) {
    return g_services.releaseVehicleCoverPoint && g_services.releaseVehicleCoverPoint(ai, ref);
}
bool VehicleCoverGoodAgainst(AIData* ai, GameEntity* target) {
    return g_services.vehicleCoverGoodAgainst && g_services.vehicleCoverGoodAgainst(ai, target);
}
bool VehicleCoverApproachable(AIData* ai, GameEntity* target) {
    return g_services.vehicleCoverApproachable && g_services.vehicleCoverApproachable(ai, target);
}
bool FindDirectionalPoint(AIData* ai, const RwV3d* direction, RwV3d* out) {
    return g_services.findDirectionalPoint && g_services.findDirectionalPoint(ai, direction, out);
}

}  // namespace AICover
