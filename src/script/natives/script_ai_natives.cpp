/*
 * Connects script calls about distances, modes, flags, squads, maneuvers, positions, turning and
 * splines to the AI's own handlers. A call enters through its native, which picks one entry from
 * the table behind GetAINativeServices and gives it to Forward with the owner and the record.
 * Forward then runs that handler or, for a null entry, answers the script with a bare Return. No
 * AI state is kept here, so what a setter stores and a getter reports is decided behind the table.
 * The natives don't call one another, and this code sets no order between them.
 */
#include "script/natives/script_ai_natives.h"

#include "script/natives/ai_native_services.h"

namespace {

// The AI's handler, or the row's zeros without one.
void Forward(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record) {
    if (handler) {
        // The record goes over unopened, with its arguments unread. The handler has to read them
        // and send the reply itself, since nothing is returned on its behalf afterwards.
        handler(owner, record);
        return;
    }
    // Return is given no value, so getters and setters end alike here, and arguments the script
    // passed are ignored.
    NativeCall call(record);
    call.Return();
}

}  // namespace

// The entry is looked up at each call and not cached, so the handler used is the one the table
// holds at that moment.
void NativeRegisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().registerDistanceCheck, owner, record);
}

// Has an entry of its own and doesn't fall back on the plain registration: with only
// registerDistanceCheck filled in, this native does nothing but reply.
void NativeRegisterDistanceCheckMsg(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().registerDistanceCheckMsg, owner, record);
}

void NativeUnregisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().unregisterDistanceCheck, owner, record);
}

// Not built on NativeUnregisterDistanceCheck. No list of checks is held here, so matching a
// removal to its registration is the handler's work.
void NativeUnregisterDistanceCheckPtr(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().unregisterDistanceCheckPtr, owner, record);
}

// Without a handler the script reads the row's zero, which looks the same as a real distance of 0.
void NativeDistanceToTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().distanceToTarget, owner, record);
}

// Asked of its own handler and not worked out from NativeDistanceToTarget, so a distance of 0
// there says nothing about the answer here.
void NativeIHaveATarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().iHaveATarget, owner, record);
}

void NativeSetAIMode(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setAIMode, owner, record);
}

// Reads through a different entry from the one NativeSetAIMode writes through. A mode that was set
// comes back only if both handlers are present and work on the same state.
void NativeGetAIMode(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getAIMode, owner, record);
}

void NativeSetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setAIFlag, owner, record);
}

// Clearing is a separate handler, not NativeSetAIFlag with an off value, so both entries are
// needed before a script can switch a flag both ways.
void NativeClearAIFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().clearAIFlag, owner, record);
}

void NativeGetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getAIFlag, owner, record);
}

void NativeSetAIParam(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setAIParam, owner, record);
}

// The owner handle is passed on without a check, here as in the other natives, so a handler has to
// cope with a stale or empty one.
void NativeGetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSquadLeader, owner, record);
}

void NativeSetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setSquadLeader, owner, record);
}

void NativeSetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setManeuverType, owner, record);
}

void NativeGetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getManeuverType, owner, record);
}

// The maneuver type has a getter above, but the state has none in this group: a script can set it
// here and not read it back.
void NativeSetManeuverState(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setManeuverState, owner, record);
}

// One handler serves one axis, so a full position takes three script calls. If only the Y entry
// were null, a position of (4, 5, 6) would reach the script as (4, 0, 6).
void NativeGetPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getPositionXFromAIObj, owner, record);
}

void NativeGetPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getPositionYFromAIObj, owner, record);
}

void NativeGetPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getPositionZFromAIObj, owner, record);
}

// The offset versions have three entries of their own and don't start from the plain position
// natives, so filling in one family leaves the other untouched.
void NativeGetOffsetPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getOffsetPositionXFromAIObj, owner, record);
}

void NativeGetOffsetPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getOffsetPositionYFromAIObj, owner, record);
}

void NativeGetOffsetPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getOffsetPositionZFromAIObj, owner, record);
}

void NativeGetTeam(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getTeam, owner, record);
}

void NativeGetEntityType(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getEntityType, owner, record);
}

// None of the other natives here asks this first. A script that needs a valid object has to make
// this call itself before its query.
void NativeIsValidAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().isValidAIObj, owner, record);
}

void NativeGetCollisionWidth(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getCollisionWidth, owner, record);
}

void NativeGetDistanceFromObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getDistanceFromObject, owner, record);
}

// The range test is left whole to its handler; the result of NativeGetDistanceFromObject is not
// compared here.
void NativeIsWithinRangeOfObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().isWithinRangeOfObject, owner, record);
}

void NativeDistanceToDestination(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().distanceToDestination, owner, record);
}

void NativeDistanceToEnemy(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().distanceToEnemy, owner, record);
}

void NativeDistanceToEnemyDeadOrAlive(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().distanceToEnemyDeadOrAlive, owner, record);
}

void NativeGetLocalYawAngleToPathPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getLocalYawAngleToPathPoint, owner, record);
}

// The table entry carries the same spelling as this native, so correcting the field's name alone
// would break the build.
void NativeGetWorldYawAngleToTargetFrompPathPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getWorldYawAngleToTargetFrompPathPoint, owner, record);
}

void NativeGetAngularYDiffToObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getAngularYDiffToObj, owner, record);
}

void NativeSetTurnLocationTo(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setTurnLocationTo, owner, record);
}

// Which location wins when both this and NativeSetTurnLocationTo have been called is settled by
// the handlers; no precedence is applied here.
void NativeSetTurnLocationOverrideTo(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setTurnLocationOverrideTo, owner, record);
}

// For this and the other yes-or-no turn natives, a null entry answers zero, which a script testing
// it as a condition takes as "no".
void NativeShouldITurnToPos(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().shouldITurnToPos, owner, record);
}

void NativeShouldITurnToTurnLocation(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().shouldITurnToTurnLocation, owner, record);
}

void NativeShouldITurnToTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().shouldITurnToTarget, owner, record);
}

void NativeShouldIContinueLeadingToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().shouldIContinueLeadingToPoint, owner, record);
}

void NativeHasDefaultSplinePath(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().hasDefaultSplinePath, owner, record);
}

void NativeDivorceSplinePath(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().divorceSplinePath, owner, record);
}

// The name is not resolved here. It travels on in the record, so an unknown or empty name is for
// the handler to deal with.
void NativeSetSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setSplinePathFromName, owner, record);
}

void NativeSetSplineEndPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setSplineEndPosition, owner, record);
}

void NativeSetSplinePosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setSplinePosition, owner, record);
}

void NativeGetClosestPositionOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getClosestPositionOnSpline, owner, record);
}

void NativeGetClosestPositionFromPlayerOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getClosestPositionFromPlayerOnSpline, owner, record);
}

void NativeGetSplineLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplineLength, owner, record);
}

void NativeGetSplinePositionX(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplinePositionX, owner, record);
}

void NativeGetSplinePositionY(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplinePositionY, owner, record);
}

void NativeGetSplinePositionZ(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplinePositionZ, owner, record);
}

void NativeSetSplineOffsetXYZ(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setSplineOffsetXYZ, owner, record);
}

// Shares no code with the XYZ version. Forward doesn't check how many arguments came in, so each
// handler has to know its own layout.
void NativeSetSplineOffsetXYZIJK(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setSplineOffsetXYZIJK, owner, record);
}

void NativeGetHierarchyPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getHierarchyPositionXFromAIObj, owner, record);
}

void NativeGetHierarchyPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getHierarchyPositionYFromAIObj, owner, record);
}

void NativeGetHierarchyPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getHierarchyPositionZFromAIObj, owner, record);
}

void NativeCanTurnToTurnLocation(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canTurnToTurnLocation, owner, record);
}

void NativeCanTurnTo(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canTurnTo, owner, record);
}

void NativeGetCollisionDistanceToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getCollisionDistanceToPoint, owner, record);
}

void NativeGetSplinePositionXFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplinePositionXFromName, owner, record);
}

void NativeGetSplinePositionYFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplinePositionYFromName, owner, record);
}

void NativeGetSplinePositionZFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplinePositionZFromName, owner, record);
}

// Takes one call where the axis natives above take three, through an entry that is independent of
// theirs.
void NativeGetSplinePositionFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplinePositionFromName, owner, record);
}

void NativeSetSplineIncrement(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setSplineIncrement, owner, record);
}

void NativeGetSplineIncrement(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplineIncrement, owner, record);
}

// Asks by name through its own entry, so it can answer even when getSplineIncrement is null, and
// the other way round.
void NativeGetSplineIncrementFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSplineIncrementFromName, owner, record);
}

void NativeSetSplineMovementByAnimation(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setSplineMovementByAnimation, owner, record);
}

void NativeSetSplineOffsetMatrix(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setSplineOffsetMatrix, owner, record);
}

void NativeSetProceduralRollOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setProceduralRollOnSpline, owner, record);
}

// With no handler, Forward fills in no matrix of its own; the script gets just the bare Return.
void NativeGetMatrixFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getMatrixFromAIObj, owner, record);
}

void NativeGetMatrixFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getMatrixFromName, owner, record);
}
