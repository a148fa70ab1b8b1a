/*
 * Connects the AI controllers' cover logic to four service tables through which other areas call
 * it. The cover, performance and animation tables get small adapters that turn a service call into
 * a call on the AI controller, while the script natives are plain functions entered directly. Each
 * table is copied, changed and stored back in turn. A turn onto a cover point passes through here
 * as a flag on the controller that a new animation uses up.
 */
#include "game/cover_wiring.h"

#include "actors/vehicle_natives.h"
#include "ai/ai_cover_natives.h"
#include "ai/ai_cover_services.h"
#include "ai/ai_data.h"
#include "script/natives/cover_native_services.h"
#include "script/performance_services.h"
#include "world/animation/entity_anim_services.h"
#include "world/entity/game_entity.h"

// Starting from the current table keeps the entries not assigned here. The animation wiring fills
// other entries of the performance and animation tables, and a freshly built table would wipe them
// if that wiring ran first.
void InstallCoverWiring() {
    AICoverServices cover = GetAICoverServices();
    // The adapters for the cover table use the controller without a null test, so a caller must
    // have one in hand.
    cover.isInCover = [](const AIData* ai) { return ai->IsInCover() != 0; };
    cover.isMovingToCover = [](const AIData* ai) { return ai->IsMovingToCover() != 0; };
    cover.isCoverPointGoodAgainst = [](AIData* ai, PathGraphNode* node, GameEntity* target, int full) {
        // The flag is inverted on the way: a non-zero full passes 0 and a zero full passes 1.
        return ai->IsCoverPointGoodAgainst(node, target, full ? 0 : 1, nullptr) != 0;
    };
    cover.usableSelectedCoverPoint = [](AIData* ai, GameEntity* target) {
        return ai->GetUsableSelectedCoverPoint(target);
    };
    // The pursue path leads to the AI's own target, the one asked about.
    cover.canSeeTargetFromDefendEdge = [](AIData* ai, GameEntity* target) {
        // The controller's method takes no target, so a null target or one other than the AI's own
        // gives false without asking it.
        return target && target == ai->GetTarget() && ai->CanSeeTargetFromDefendEdge();
    };
    cover.isValidDefendCover = [](AIData* ai, int* playerThere) {
        // The question is always about the cover point the AI holds now; the caller cannot name
        // another node.
        return ai->IsValidDefendCover(ai->m_currentCover, playerThere) != 0;
    };
    // Copies the point into the caller's vector and returns true. Without a direction or a
    // matching point it returns false and leaves out untouched, so the result must be checked
    // before out is read.
    cover.findDirectionalPoint = [](AIData* ai, const RwV3d* direction, RwV3d* out) {
        const RwV3d* point = direction ? ai->FindDirectionalPoint(*direction) : nullptr;
        if (point) *out = *point;
        return point != nullptr;
    };
    SetAICoverServices(cover);

    PerformanceServices performance = GetPerformanceServices();
    // A null entity, or one without an AI controller, counts as not in cover.
    performance.inCover = [](GameEntity* entity) {
        AIData* ai = entity ? entity->GetAIController() : nullptr;
        return ai ? ai->IsInCover() : 0;
    };
    SetPerformanceServices(performance);

    // A new animation settles a pending turn onto the cover point.
    EntityAnimServices anim = GetEntityAnimServices();
    // The other half of the performance service orientToCoverPoint, which merely sets
    // m_orientToCover to 1. The turn itself happens here, at once rather than gradually by
    // request.
    anim.settleCoverOrientation = [](AIData* ai) {
        if (!ai->m_orientToCover) return;
        if (ai->m_currentCover) ai->OrientToCoverPointNow(ai->m_currentCover);
        // Cleared even when there is no current cover point, so a request is dropped instead of
        // firing at a point taken later.
        ai->m_orientToCover = 0;
    };
    SetEntityAnimServices(anim);

    // A native added to this table needs its own line below, or its entry keeps whatever it held
    // before.
    CoverNativeServices natives = GetCoverNativeServices();
    natives.findAStarPathToAIObj = AINativeFindAStarPathToAIObj;
    natives.findAStarPathToPathNode = AINativeFindAStarPathToPathNode;
    natives.findAStarPathToPoint = AINativeFindAStarPathToPoint;
    natives.registerAStarCheck = AINativeRegisterAStarCheck;
    natives.unRegisterAStarCheck = AINativeUnRegisterAStarCheck;
    natives.isPathBlocked = AINativeIsPathBlocked;
    natives.isPathBlockedWhileStrafing = AINativeIsPathBlockedWhileStrafing;
    natives.setDoorPathNodeState = AINativeSetDoorPathNodeState;
    // Separate from the performance service of the same name, which lives in another table.
    natives.orientToCoverPoint = AINativeOrientToCoverPoint;
    natives.orientToCoverPointImmediate = AINativeOrientToCoverPointImmediate;
    natives.getCoverPointPeekFlags = AINativeGetCoverPointPeekFlags;
    natives.getCoverPointType = AINativeGetCoverPointType;
    natives.isConnectedCorner = AINativeIsConnectedCorner;
    natives.isConnectedCornerOccupied = AINativeIsConnectedCornerOccupied;
    natives.setConnectedCornerOccupied = AINativeSetConnectedCornerOccupied;
    natives.setCoverPoint = AINativeSetCoverPoint;
    natives.setCoverPointFromName = AINativeSetCoverPointFromName;
    natives.setArrivedAtCoverPoint = AINativeSetArrivedAtCoverPoint;
    natives.clearCoverPoint = AINativeClearCoverPoint;
    natives.setDefendArea = AINativeSetDefendArea;
    natives.setDefendAreaCylinder = AINativeSetDefendAreaCylinder;
    natives.setDefendAreaCurrentPosition = AINativeSetDefendAreaCurrentPosition;
    natives.setDefendAreaCylinderCurrentPosition = AINativeSetDefendAreaCylinderCurrentPosition;
    natives.clearDefendArea = AINativeClearDefendArea;
    natives.getDefendAreaRadius = AINativeGetDefendAreaRadius;
    natives.setupDefendAreaGotoPoint = AINativeSetupDefendAreaGotoPoint;
    natives.setupDefendAreaAnchorPosGotoPoint = AINativeSetupDefendAreaAnchorPosGotoPoint;
    natives.isWithinDefendArea = AINativeIsWithinDefendArea;
    natives.isPointWithinDefendArea = AINativeIsPointWithinDefendArea;
    natives.isTargetWithinDefendArea = AINativeIsTargetWithinDefendArea;
    natives.disableNamedCoverPoint = AINativeDisableNamedCoverPoint;
    natives.enableNamedCoverPoint = AINativeEnableNamedCoverPoint;
    natives.enableNamedPathNode = AINativeEnableNamedPathNode;
    natives.getClosestAlarmPoint = AINativeGetClosestAlarmPoint;
    natives.setAlarmPathNodeOccupied = AINativeSetAlarmPathNodeOccupied;
    natives.getClosestAlarmObject = AINativeGetClosestAlarmObject;
    natives.setVehicleCoverPoint = AINativeSetVehicleCoverPoint;
    natives.clearVehicleCoverPoint = AINativeClearVehicleCoverPoint;
    natives.getVehicleAIObjFromVehicleCoverPoint = AINativeGetVehicleAIObjFromVehicleCoverPoint;
    natives.occupyVehicleCoverpointSelected = AINativeOccupyVehicleCoverpointSelected;
    natives.enableVehicleCoverPoints = VehicleNativeEnableVehicleCoverPoints;
    natives.setCoverPointSearch = AINativeSetCoverPointSearch;
    natives.getCoverPointSearch = AINativeGetCoverPointSearch;
    natives.setVehicleCoverPointSearch = AINativeSetVehicleCoverPointSearch;
    natives.getVehicleCoverPointSearch = AINativeGetVehicleCoverPointSearch;
    natives.setCoverPointSearchType = AINativeSetCoverPointSearchType;
    natives.getCoverPointSearchType = AINativeGetCoverPointSearchType;
    natives.setCoverPointSearchRadius = AINativeSetCoverPointSearchRadius;
    natives.isDefendAreaSelectedBetter = AINativeIsDefendAreaSelectedBetter;
    natives.occupyDefendAreaCoverPointSelected = AINativeOccupyDefendAreaCoverPointSelected;
    natives.getDistanceFromCurrentCoverPoint = AINativeGetDistanceFromCurrentCoverPoint;
    // The assignments above change a local copy and take effect with this call.
    SetCoverNativeServices(natives);
}
