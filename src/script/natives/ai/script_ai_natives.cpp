/*
 * Connects script natives for AI control, object queries and splines to handlers kept in a shared
 * service table. Each function fetches the table, picks one slot and hands it to ForwardNative
 * with the owner and record untouched. No state is kept here, so anything a set and a later get
 * must agree on lives behind the handlers. The slots are interchangeable to the compiler: naming
 * the wrong one still builds, and the script then reaches another native's handler.
 */
#include "script/natives/ai/script_ai_natives.h"

#include "script/natives/services/ai_native_services.h"

// The table is fetched inside the call and not remembered, so a handler installed later is used
// from the next call on. The record goes along even for an empty slot, because the native's
// arguments have to be taken either way.
void NativeRegisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().registerDistanceCheck, owner, record);
}

// This form has its own slot and is not a flag on the plain registration. Installing a handler for
// one leaves the other unserved.
void NativeRegisterDistanceCheckMsg(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().registerDistanceCheckMsg, owner, record);
}

// Whether a matching registration exists is not looked at here; the handler meets repeated and
// unmatched calls itself.
void NativeUnregisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().unregisterDistanceCheck, owner, record);
}

// A second way to unregister, with a separate slot. The wrapper does not turn its arguments into
// those of the other form, so the handler receives them as the script gave them.
void NativeUnregisterDistanceCheckPtr(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().unregisterDistanceCheckPtr, owner, record);
}

// The wrapper returns void, so a distance cannot come back through its return value; giving the
// script an answer is the handler's work.
void NativeDistanceToTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().distanceToTarget, owner, record);
}

// Not called by the other target natives here, so a script that depends on the answer has to ask
// before using them.
void NativeIHaveATarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().iHaveATarget, owner, record);
}

// The mode is not range-checked on the way through; the handler sees whatever the script passed.
void NativeSetAIMode(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setAIMode, owner, record);
}

void NativeGetAIMode(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getAIMode, owner, record);
}

// Set, clear and get of a flag use three slots and share nothing here. They agree only if their
// handlers work on the same flags, so change the three together.
void NativeSetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setAIFlag, owner, record);
}

void NativeClearAIFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().clearAIFlag, owner, record);
}

void NativeGetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getAIFlag, owner, record);
}

// Which parameter is meant and its new value stay in the native's arguments; neither is read or
// checked at this level.
void NativeSetAIParam(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setAIParam, owner, record);
}

void NativeGetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSquadLeader, owner, record);
}

// Goes to the handler without comparing against the present leader, so setting the same leader
// twice makes two handler calls.
void NativeSetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setSquadLeader, owner, record);
}

// Type and state are set by separate natives. A script changing both makes two calls, and between
// them the handlers can see the new type with the old state.
void NativeSetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setManeuverType, owner, record);
}

void NativeGetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getManeuverType, owner, record);
}

void NativeSetManeuverState(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setManeuverState, owner, record);
}

// Each axis is a native of its own, and no position is kept between calls. A script that wants a
// point makes three calls, and the values belong to one position only if the object has not moved
// between them.
void NativeGetPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getPositionXFromAIObj, owner, record);
}

void NativeGetPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getPositionYFromAIObj, owner, record);
}

void NativeGetPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getPositionZFromAIObj, owner, record);
}

// The offset forms do not build on the plain position natives. Each axis call carries its own
// arguments, so a script must give the same object and offset all three times to get one point.
void NativeGetOffsetPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getOffsetPositionXFromAIObj, owner, record);
}

void NativeGetOffsetPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getOffsetPositionYFromAIObj, owner, record);
}

void NativeGetOffsetPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getOffsetPositionZFromAIObj, owner, record);
}

// The owner is handed on as a handle and is not resolved here, so an owner that has gone is
// noticed in the handler or not at all.
void NativeGetTeam(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getTeam, owner, record);
}

void NativeGetEntityType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getEntityType, owner, record);
}

// No other wrapper makes this test first. A script holding a possibly stale object has to ask, or
// rely on what the handler of the next native does with it.
void NativeIsValidAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().isValidAIObj, owner, record);
}

void NativeGetCollisionWidth(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getCollisionWidth, owner, record);
}

void NativeGetDistanceFromObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getDistanceFromObject, owner, record);
}

// Has a handler of its own and is not worked out from the distance native above, so a change to
// how distance is measured must be made in both handlers.
void NativeIsWithinRangeOfObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().isWithinRangeOfObject, owner, record);
}

// The destination, enemy and target distances are three unrelated slots; a fix in one handler does
// not carry over to the others.
void NativeDistanceToDestination(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().distanceToDestination, owner, record);
}

void NativeDistanceToEnemy(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().distanceToEnemy, owner, record);
}

// Nothing passed from here tells the handler that this form was called instead of the plain enemy
// distance. The difference rests entirely on the choice of slot.
void NativeDistanceToEnemyDeadOrAlive(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().distanceToEnemyDeadOrAlive, owner, record);
}

void NativeGetLocalYawAngleToPathPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getLocalYawAngleToPathPoint, owner, record);
}

// The doubled p in the name is repeated in the table's member, so the two have to be renamed
// together.
void NativeGetWorldYawAngleToTargetFrompPathPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getWorldYawAngleToTargetFrompPathPoint, owner, record);
}

void NativeGetAngularYDiffToObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getAngularYDiffToObj, owner, record);
}

// The plain and override forms go to different slots. No order of precedence is applied here, so
// which one wins is settled by the handlers.
void NativeSetTurnLocationTo(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setTurnLocationTo, owner, record);
}

void NativeSetTurnLocationOverrideTo(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setTurnLocationOverrideTo, owner, record);
}

// Each turn question has its own slot. The wrappers do not fall back from one to another when a
// handler is left out.
void NativeShouldITurnToPos(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().shouldITurnToPos, owner, record);
}

void NativeShouldITurnToTurnLocation(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().shouldITurnToTurnLocation, owner, record);
}

void NativeShouldITurnToTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().shouldITurnToTarget, owner, record);
}

// No progress is remembered between calls, so a script that polls this gets a fresh handler call
// each time.
void NativeShouldIContinueLeadingToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().shouldIContinueLeadingToPoint, owner, record);
}

// The other spline wrappers do not consult this first; setting or reading a spline goes straight
// to their handlers whatever the answer here would be.
void NativeHasDefaultSplinePath(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().hasDefaultSplinePath, owner, record);
}

// Passed on whether or not a spline is attached, so the handler must cope with a controller that
// has none.
void NativeDivorceSplinePath(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().divorceSplinePath, owner, record);
}

// The name is not looked up here, so an unknown name is met in the handler and this function
// reports nothing of it.
void NativeSetSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setSplinePathFromName, owner, record);
}

// Kept apart from setting the position below. No check is made that the end and the position are
// consistent, nor that either fits the path.
void NativeSetSplineEndPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setSplineEndPosition, owner, record);
}

void NativeSetSplinePosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setSplinePosition, owner, record);
}

// This and the player form below have separate slots; the wrapper does not put the player's
// position in place of an argument.
void NativeGetClosestPositionOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getClosestPositionOnSpline, owner, record);
}

void NativeGetClosestPositionFromPlayerOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getClosestPositionFromPlayerOnSpline, owner, record);
}

void NativeGetSplineLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplineLength, owner, record);
}

// As with object positions, the axes are three handler calls. If the position on the spline
// changes between them, the script gets a mixed point.
void NativeGetSplinePositionX(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplinePositionX, owner, record);
}

void NativeGetSplinePositionY(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplinePositionY, owner, record);
}

void NativeGetSplinePositionZ(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplinePositionZ, owner, record);
}

// The offset goes over in one call, unlike the reads by axis, so the handler receives all its
// parts together.
void NativeSetSplineOffsetXYZ(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setSplineOffsetXYZ, owner, record);
}

// The longer form is not split into the shorter one plus a rest; its handler has to apply the
// whole offset itself.
void NativeSetSplineOffsetXYZIJK(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setSplineOffsetXYZIJK, owner, record);
}

// A separate family from the plain position natives: an object the one can answer for need not be
// handled by the other, since no call falls through between them.
void NativeGetHierarchyPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getHierarchyPositionXFromAIObj, owner, record);
}

void NativeGetHierarchyPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getHierarchyPositionYFromAIObj, owner, record);
}

void NativeGetHierarchyPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getHierarchyPositionZFromAIObj, owner, record);
}

// Separate from the native that asks whether to turn to the same location; neither calls the
// other, so a script that needs both answers asks twice.
void NativeCanTurnToTurnLocation(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canTurnToTurnLocation, owner, record);
}

void NativeCanTurnTo(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canTurnTo, owner, record);
}

void NativeGetCollisionDistanceToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getCollisionDistanceToPoint, owner, record);
}

// The by-name natives do not translate the name and then use the forms without one. Each goes to
// its own handler, which has to do the lookup again for every axis.
void NativeGetSplinePositionXFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplinePositionXFromName, owner, record);
}

void NativeGetSplinePositionYFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplinePositionYFromName, owner, record);
}

void NativeGetSplinePositionZFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplinePositionZFromName, owner, record);
}

// Stands beside the three axis forms with one slot of its own. It does not call them, so their
// handlers need not be installed for this one to work.
void NativeGetSplinePositionFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplinePositionFromName, owner, record);
}

// The increment is not clamped here, so zero and negative values reach the handler.
void NativeSetSplineIncrement(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setSplineIncrement, owner, record);
}

void NativeGetSplineIncrement(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplineIncrement, owner, record);
}

// Reading by name is a different slot from reading the owner's own increment, and the two can be
// installed independently.
void NativeGetSplineIncrementFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSplineIncrementFromName, owner, record);
}

// Nothing here ties this to the spline increment; if both are set, how they combine is up to the
// handlers.
void NativeSetSplineMovementByAnimation(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setSplineMovementByAnimation, owner, record);
}

// Does not clear or replace an offset set through the XYZ natives by itself; any such rule has to
// be kept between the handlers.
void NativeSetSplineOffsetMatrix(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setSplineOffsetMatrix, owner, record);
}

void NativeSetProceduralRollOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setProceduralRollOnSpline, owner, record);
}

// A matrix is too big for the void return to hint at where it goes: the handler alone writes it,
// using the arguments it finds through the record.
void NativeGetMatrixFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getMatrixFromAIObj, owner, record);
}

// An unknown name and an empty slot look the same from here, since neither is reported back to the
// caller.
void NativeGetMatrixFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getMatrixFromName, owner, record);
}
