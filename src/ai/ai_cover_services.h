#pragma once
// What the AI asks of the cover points, defend areas and path blocking of
// its controllers, installed when those land. With a service left out the
// AI sees no cover anywhere.

class AIData;
class GameEntity;
struct PathGraphNode;
struct RwV3d;
struct VehicleCoverRef;

struct AICoverServices {
    // The controller is in cover, or on its way to a cover point.
    bool (*isInCover)(const AIData* ai) = nullptr;
    bool (*isMovingToCover)(const AIData* ai) = nullptr;
    // The cover point shields the controller's owner from the target; the
    // quick test or the full one.
    bool (*isCoverPointGoodAgainst)(AIData* ai, PathGraphNode* node, GameEntity* target, int full) = nullptr;
    // The selected cover point, usable against the target (inside the
    // defend area when that is active, full cover test); none when not.
    PathGraphNode* (*usableSelectedCoverPoint)(AIData* ai, GameEntity* target) = nullptr;
    // The target can be seen from the last point of the pursue path inside
    // the defend area.
    bool (*canSeeTargetFromDefendEdge)(AIData* ai, GameEntity* target) = nullptr;
    // The current defend-area cover point is still valid; when not, whether
    // the player stands on it.
    bool (*isValidDefendCover)(AIData* ai, int* playerThere) = nullptr;
    // The selected vehicle cover point is usable against the target; the
    // point is taken for the controller's owner, or given back (false when
    // another holds it or the reference names no point); the current one
    // is good against the target and can be approached.
    bool (*usableSelectedVehicleCover)(AIData* ai, GameEntity* target) = nullptr;
    bool (*occupyVehicleCoverPoint)(AIData* ai, const VehicleCoverRef* ref) = nullptr;
    bool (*releaseVehicleCoverPoint)(AIData* ai, const VehicleCoverRef* ref) = nullptr;
    bool (*vehicleCoverGoodAgainst)(AIData* ai, GameEntity* target) = nullptr;
    bool (*vehicleCoverApproachable)(AIData* ai, GameEntity* target) = nullptr;
    // A point along the direction for a go-go-go order; false when none.
    bool (*findDirectionalPoint)(AIData* ai, const RwV3d* direction, RwV3d* out) = nullptr;
};

void SetAICoverServices(const AICoverServices& services);
const AICoverServices& GetAICoverServices();

// The answers with the defaults filled in.
namespace AICover {
bool IsInCover(const AIData* ai);
bool IsMovingToCover(const AIData* ai);
bool IsGoodAgainst(AIData* ai, PathGraphNode* node, GameEntity* target, int full);
PathGraphNode* UsableSelected(AIData* ai, GameEntity* target);
bool InsideDefendArea(const AIData* ai, const RwV3d* point, float margin);
bool CanSeeFromDefendEdge(AIData* ai, GameEntity* target);
bool IsValidDefendCover(AIData* ai, int* playerThere);
bool UsableSelectedVehicleCover(AIData* ai, GameEntity* target);
bool OccupyVehicleCoverPoint(AIData* ai, const VehicleCoverRef* ref);
bool ReleaseVehicleCoverPoint(AIData* ai, const VehicleCoverRef* ref);
bool VehicleCoverGoodAgainst(AIData* ai, GameEntity* target);
bool VehicleCoverApproachable(AIData* ai, GameEntity* target);
bool FindDirectionalPoint(AIData* ai, const RwV3d* direction, RwV3d* out);
}  // namespace AICover
