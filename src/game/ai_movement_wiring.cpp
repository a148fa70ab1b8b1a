/*
 * Connects the AI's movement side to the service tables through which other modules reach it. The
 * one function handles four tables in turn: entity services, spline services, actor services and
 * script natives. For each it takes a copy of the current table, replaces some entries and hands
 * the copy back, so entries it does not name keep what they held. The lambdas capture nothing and
 * work from their arguments alone, so they depend on nothing local to the function.
 */
#include "game/ai_movement_wiring.h"

#include "actors/soldiers/soldier_entity.h"
#include "ai/services/ai_actor_services.h"
#include "ai/controller/ai_data.h"
#include "ai/services/ai_natives.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/services/ai_spline_services.h"
#include "ai/squads/maneuver.h"
#include "ai/squads/squad.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_spline.h"
#include "script/natives/services/ai_native_services.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"

namespace {

// Bit 51 of the AI state word asks for "TargetHit" notices.
constexpr int kHitNoticeBit = 51;

// Gives null both for a null entity and for one that is no soldier, so the lambdas below need a
// single test.
SoldierEntity* Soldier(GameEntity* e) { return e ? e->AsSoldierEntity() : nullptr; }

}  // namespace

void InstallAIMovementWiring() {
    // A local copy: the assignments below take effect when SetEntityServices is called, not
    // before.
    EntityServices s = GetEntityServices();
    // A character that follows a path keeps its sweep settling, and counts
    // contacts from further off while its path direction guides its probes.
    s.aiSettleWord = [](const AIData* c) { return static_cast<std::uint32_t>(c->m_modeDistanceActive); };
    // Like the entry above and the one below, this reads the controller without a null test, so
    // callers must pass a real one.
    s.aiContactRangeWord = [](const AIData* c) { return static_cast<std::uint32_t>(c->m_keepPath); };
    s.aiWantsHitNotices = [](const AIData* c) { return c->StateBit(kHitNoticeBit); };
    SetEntityServices(s);

    AISplineServices splines = GetAISplineServices();
    // Gives 0 for a null path and also for a path that has no engine spline yet, because
    // RpSplineGetNumControlPoints must not be called without one.
    splines.controlPoints = [](SplinePath* spline) {
        return spline && spline->Spline() ? static_cast<int>(RpSplineGetNumControlPoints(spline->Spline())) : 0;
    };
    // A null path answers 0, so a caller that has to tell the two apart must test the path itself.
    splines.endMode = [](SplinePath* spline) { return spline ? static_cast<int>(spline->EndModeOf()) : 0; };
    splines.fromName = [](GodID name) { return SplinePath::FromNamedObject(name); };
    SetAISplineServices(splines);

    AIActorServices actors = GetAIActorServices();
    // The soldier stores a handle value, not a pointer, and it is resolved again on each call.
    // Callers should ask anew rather than keep the answer.
    actors.soldierRidden = [](GameEntity* e) -> GameEntity* {
        SoldierEntity* soldier = Soldier(e);
        return soldier ? EntityFromHandleValue(soldier->m_attachEntity) : nullptr;
    };
    // Resolved from its handle in the same way; null when the entity is no soldier.
    actors.soldierMountedWeapon = [](GameEntity* e) -> GameEntity* {
        SoldierEntity* soldier = Soldier(e);
        return soldier ? EntityFromHandleValue(soldier->m_mountedWeapon) : nullptr;
    };
    // Reads the soldier's own flag and does not look at the weapon handle, so this and
    // soldierMountedWeapon answer separate questions.
    actors.soldierOnMountedWeapon = [](GameEntity* e) {
        SoldierEntity* soldier = Soldier(e);
        return soldier && soldier->m_onMountedWeapon != 0;
    };
    // The second weapon of group 8 (with a definition) keeps a soldier in
    // its attacks whatever it sees.
    actors.soldierHoldsGroup8 = [](GameEntity* e) {
        SoldierEntity* soldier = Soldier(e);
        // The definition is tested first, so the group is asked just of a slot that has one. An
        // index of 0 gives false at once; an index of 5 gives true if its group is 8 and false if
        // it is 7.
        return soldier && soldier->m_grenade.defIndex != 0 && soldier->m_grenade.GetWeaponGroupType() == 8;
    };
    SetAIActorServices(actors);

    // InstallAIPerceptionWiring fills other entries of this same table. Neither function touches
    // an entry the other sets, so they may run in either order, as long as one has handed its copy
    // back before the other takes its own.
    AINativeServices natives = GetAINativeServices();
    // Entries are matched to functions by hand. Where two functions have the same signature the
    // compiler accepts a swap, so check the names on both sides when adding or moving a line.
    natives.registerDistanceCheck = AINativeRegisterDistanceCheck;
    natives.registerDistanceCheckMsg = AINativeRegisterDistanceCheckMsg;
    // Two ways to register and two to unregister; a change to how checks are stored has to keep
    // the four in agreement.
    natives.unregisterDistanceCheck = AINativeUnregisterDistanceCheck;
    natives.unregisterDistanceCheckPtr = AINativeUnregisterDistanceCheckPtr;
    natives.distanceToTarget = AINativeDistanceToTarget;
    natives.iHaveATarget = AINativeIHaveATarget;
    natives.setAIMode = AINativeSetAIMode;
    natives.getAIMode = AINativeGetAIMode;
    natives.setAIFlag = AINativeSetAIFlag;
    natives.clearAIFlag = AINativeClearAIFlag;
    natives.getAIFlag = AINativeGetAIFlag;
    natives.setAIParam = AINativeSetAIParam;
    natives.getSquadLeader = AINativeGetSquadLeader;
    natives.setSquadLeader = AINativeSetSquadLeader;
    // Type and state of a maneuver are set here, while suggestManeuver and forceManeuver are
    // filled by the perception wiring.
    natives.setManeuverType = AINativeSetManeuverType;
    natives.getManeuverType = AINativeGetManeuverType;
    natives.setManeuverState = AINativeSetManeuverState;
    // Two sets of X, Y and Z follow, the position and the offset position. An axis put in the
    // wrong entry would show up just as a wrong coordinate at run time.
    natives.getPositionXFromAIObj = AINativeGetPositionXFromAIObj;
    natives.getPositionYFromAIObj = AINativeGetPositionYFromAIObj;
    natives.getPositionZFromAIObj = AINativeGetPositionZFromAIObj;
    natives.getOffsetPositionXFromAIObj = AINativeGetOffsetPositionXFromAIObj;
    natives.getOffsetPositionYFromAIObj = AINativeGetOffsetPositionYFromAIObj;
    natives.getOffsetPositionZFromAIObj = AINativeGetOffsetPositionZFromAIObj;
    natives.getTeam = AINativeGetTeam;
    natives.getEntityType = AINativeGetEntityType;
    natives.isValidAIObj = AINativeIsValidAIObj;
    natives.getCollisionWidth = AINativeGetCollisionWidth;
    natives.getDistanceFromObject = AINativeGetDistanceFromObject;
    natives.isWithinRangeOfObject = AINativeIsWithinRangeOfObject;
    // Distances to a destination and to an enemy; the ones to a grenade, a tank or a point are in
    // the perception wiring.
    natives.distanceToDestination = AINativeDistanceToDestination;
    natives.distanceToEnemy = AINativeDistanceToEnemy;
    natives.distanceToEnemyDeadOrAlive = AINativeDistanceToEnemyDeadOrAlive;
    natives.getLocalYawAngleToPathPoint = AINativeGetLocalYawAngleToPathPoint;
    // The odd spelling is shared by the entry and the function, so a rename has to change both,
    // along with their declarations.
    natives.getWorldYawAngleToTargetFrompPathPoint = AINativeGetWorldYawAngleToTargetFrompPathPoint;
    natives.getAngularYDiffToObj = AINativeGetAngularYDiffToObj;
    natives.setTurnLocationTo = AINativeSetTurnLocationTo;
    natives.setTurnLocationOverrideTo = AINativeSetTurnLocationOverrideTo;
    natives.shouldITurnToPos = AINativeShouldITurnToPos;
    natives.shouldITurnToTurnLocation = AINativeShouldITurnToTurnLocation;
    natives.shouldITurnToTarget = AINativeShouldITurnToTarget;
    natives.shouldIContinueLeadingToPoint = AINativeShouldIContinueLeadingToPoint;
    natives.hasDefaultSplinePath = AINativeHasDefaultSplinePath;
    natives.divorceSplinePath = AINativeDivorceSplinePath;
    // The path entries from here on come in two forms: those ending in FromName are separate
    // functions, not the same ones bound twice.
    natives.setSplinePathFromName = AINativeSetSplinePathFromName;
    natives.setSplineEndPosition = AINativeSetSplineEndPosition;
    natives.setSplinePosition = AINativeSetSplinePosition;
    natives.getClosestPositionOnSpline = AINativeGetClosestPositionOnSpline;
    natives.getClosestPositionFromPlayerOnSpline = AINativeGetClosestPositionFromPlayerOnSpline;
    natives.getSplineLength = AINativeGetSplineLength;
    natives.getSplinePositionX = AINativeGetSplinePositionX;
    natives.getSplinePositionY = AINativeGetSplinePositionY;
    natives.getSplinePositionZ = AINativeGetSplinePositionZ;
    natives.setSplineOffsetXYZ = AINativeSetSplineOffsetXYZ;
    natives.setSplineOffsetXYZIJK = AINativeSetSplineOffsetXYZIJK;
    // The third set of X, Y and Z, kept apart from the two sets further up.
    natives.getHierarchyPositionXFromAIObj = AINativeGetHierarchyPositionXFromAIObj;
    natives.getHierarchyPositionYFromAIObj = AINativeGetHierarchyPositionYFromAIObj;
    natives.getHierarchyPositionZFromAIObj = AINativeGetHierarchyPositionZFromAIObj;
    natives.canTurnToTurnLocation = AINativeCanTurnToTurnLocation;
    natives.canTurnTo = AINativeCanTurnTo;
    natives.getCollisionDistanceToPoint = AINativeGetCollisionDistanceToPoint;
    // The same position is offered by axis and, three lines down, as a whole; the four belong
    // together when one changes.
    natives.getSplinePositionXFromName = AINativeGetSplinePositionXFromName;
    natives.getSplinePositionYFromName = AINativeGetSplinePositionYFromName;
    natives.getSplinePositionZFromName = AINativeGetSplinePositionZFromName;
    natives.getSplinePositionFromName = AINativeGetSplinePositionFromName;
    // The increment can be read in both forms, but it has just this one setter in the table.
    natives.setSplineIncrement = AINativeSetSplineIncrement;
    natives.getSplineIncrement = AINativeGetSplineIncrement;
    natives.getSplineIncrementFromName = AINativeGetSplineIncrementFromName;
    natives.setSplineMovementByAnimation = AINativeSetSplineMovementByAnimation;
    natives.setSplineOffsetMatrix = AINativeSetSplineOffsetMatrix;
    natives.setProceduralRollOnSpline = AINativeSetProceduralRollOnSpline;
    natives.getMatrixFromAIObj = AINativeGetMatrixFromAIObj;
    natives.getMatrixFromName = AINativeGetMatrixFromName;
    // Without this call the assignments above would be lost with the local copy.
    SetAINativeServices(natives);
}
