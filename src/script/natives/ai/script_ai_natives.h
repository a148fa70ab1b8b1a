/*
 * Declares script natives that share one signature: the handle of the owning object and a pointer
 * to the native's record. Their bodies only forward to installed handlers, so including this
 * header brings in no AI code, and a declaration here promises a route to a handler rather than a
 * result. Adding a native takes a declaration here, a forwarding body and a slot in the service
 * table. The record is const, so a native cannot change it through this pointer.
 */
#pragma once
// The natives by which AI scripts drive their character's controller (its
// mode, flags, squad leader, maneuver and action state), ask where AI
// objects are and whether to turn, and give their character a spline.

#include "script/natives/core/script_natives.h"

// AI control.
void NativeRegisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record);
// Not an overload of the registration above, but a native with its own name and handler slot.
void NativeRegisterDistanceCheckMsg(ObjectHandle owner, const ScriptNativeRecord* record);
// The two ways to unregister are not interchangeable; each passes its arguments to a different
// handler.
void NativeUnregisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeUnregisterDistanceCheckPtr(ObjectHandle owner, const ScriptNativeRecord* record);
// Declared void like the rest, so answers do not come back to C++ callers as return values.
void NativeDistanceToTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIHaveATarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetAIMode(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAIMode(ObjectHandle owner, const ScriptNativeRecord* record);
// The flag natives form a set of three with separate handlers; their arguments must be understood
// alike by all three.
void NativeSetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearAIFlag(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetAIParam(ObjectHandle owner, const ScriptNativeRecord* record);
// Reading and setting the leader are independent routes, so a script sees its own change only if
// both handlers use the same record of the leader.
void NativeGetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record);
// Has no reading counterpart among these declarations, unlike the maneuver type above.
void NativeSetManeuverState(ObjectHandle owner, const ScriptNativeRecord* record);

// AI-object position, distance and turning queries.
void NativeGetPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
// One axis for each call; the caller gathers the three and must expect the object to move if it
// spreads them over frames.
void NativeGetPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
// The offset is an argument to each axis native and is not remembered from the X call to the Y and
// Z calls.
void NativeGetOffsetPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetOffsetPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetOffsetPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetTeam(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetEntityType(ObjectHandle owner, const ScriptNativeRecord* record);
// A separate question for the script to ask; the natives around it do not ask it on the script's
// behalf.
void NativeIsValidAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetCollisionWidth(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetDistanceFromObject(ObjectHandle owner, const ScriptNativeRecord* record);
// Independent of the distance native above, down to its handler.
void NativeIsWithinRangeOfObject(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDistanceToDestination(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDistanceToEnemy(ObjectHandle owner, const ScriptNativeRecord* record);
// A name of its own rather than a parameter of the enemy distance native, so scripts choose the
// behaviour by which native they call.
void NativeDistanceToEnemyDeadOrAlive(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetLocalYawAngleToPathPoint(ObjectHandle owner, const ScriptNativeRecord* record);
// The spelling matches the definition and the table member; changing it in one place alone breaks
// the build.
void NativeGetWorldYawAngleToTargetFrompPathPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAngularYDiffToObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetTurnLocationTo(ObjectHandle owner, const ScriptNativeRecord* record);
// Kept apart from the plain turn location, so setting one does not overwrite the other at this
// level.
void NativeSetTurnLocationOverrideTo(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeShouldITurnToPos(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeShouldITurnToTurnLocation(ObjectHandle owner, const ScriptNativeRecord* record);
// The three turn questions take their subject from different places, so a handler for one cannot
// stand in for another.
void NativeShouldITurnToTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeShouldIContinueLeadingToPoint(ObjectHandle owner, const ScriptNativeRecord* record);

// Spline paths of AI controllers.
void NativeHasDefaultSplinePath(ObjectHandle owner, const ScriptNativeRecord* record);
// May be called with no spline attached; nothing before the handler rules that out.
void NativeDivorceSplinePath(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSplineEndPosition(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSplinePosition(ObjectHandle owner, const ScriptNativeRecord* record);
// Separate from the player form that follows, with no shared search or result between them.
void NativeGetClosestPositionOnSpline(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetClosestPositionFromPlayerOnSpline(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetSplineLength(ObjectHandle owner, const ScriptNativeRecord* record);
// The three axis reads are independent calls; read them together, before the spline position is
// changed again.
void NativeGetSplinePositionX(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetSplinePositionY(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetSplinePositionZ(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSplineOffsetXYZ(ObjectHandle owner, const ScriptNativeRecord* record);
// Not a superset call that reaches the shorter form; the handlers must keep the two offsets
// consistent.
void NativeSetSplineOffsetXYZIJK(ObjectHandle owner, const ScriptNativeRecord* record);

// Clear paths, bones, named entities' splines, spline speeds and matrices.
void NativeGetHierarchyPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
// The bone position natives repeat the one-axis-per-call pattern, so the same bone has to be named
// in all three calls.
void NativeGetHierarchyPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetHierarchyPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCanTurnToTurnLocation(ObjectHandle owner, const ScriptNativeRecord* record);
// Differs from the form above in its arguments as well as its handler, so one cannot replace the
// other in a script without changing the call.
void NativeCanTurnTo(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetCollisionDistanceToPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetSplinePositionXFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetSplinePositionYFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetSplinePositionZFromName(ObjectHandle owner, const ScriptNativeRecord* record);
// The single-call companion of the three by-name axis natives; it works without them.
void NativeGetSplinePositionFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSplineIncrement(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetSplineIncrement(ObjectHandle owner, const ScriptNativeRecord* record);
// Reaches a named entity's spline, while the declaration above it is served by a different handler
// for the owner's side.
void NativeGetSplineIncrementFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSplineMovementByAnimation(ObjectHandle owner, const ScriptNativeRecord* record);
// One of several routes to a spline offset; the last word among them belongs to the handlers, not
// to the order of these declarations.
void NativeSetSplineOffsetMatrix(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetProceduralRollOnSpline(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetMatrixFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
// The name is resolved behind the handler, so a name that matches nothing is not caught at this
// level.
void NativeGetMatrixFromName(ObjectHandle owner, const ScriptNativeRecord* record);
