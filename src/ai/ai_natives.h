/*
 * Declares the handlers of the AI natives, which share one signature: the owner's handle, a
 * read-only pointer to a record, and no return value. That common type lets one kind of function
 * pointer hold any of them, so a table can forward to them without knowing which one it calls. The
 * price is that the compiler cannot tell them apart: a row given the wrong handler still builds,
 * and only the name shows the mistake.
 */
#pragma once
// The AI control, AI-object query and AI spline natives: the handlers the
// script run-time's rows forward to once the game installs them.

#include "script/handle_table.h"

// A forward declaration is enough because the handlers take the record by pointer only. A source
// file that reads its fields needs the full definition.
struct ScriptNativeRecord;

// The owner comes as a handle and not as a pointer, so a handler that needs the object itself has
// to look it up first.
void AINativeRegisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeRegisterDistanceCheckMsg(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeUnregisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record);
// Shares its parameter types with the plain variant above, so nothing but the name separates the
// two when a handler is assigned to a row.
void AINativeUnregisterDistanceCheckPtr(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeDistanceToTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIHaveATarget(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetAIMode(ObjectHandle owner, const ScriptNativeRecord* record);
// The getters return void like the setters, so a value for the script has to leave by some route
// other than a return statement.
void AINativeGetAIMode(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeClearAIFlag(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetAIParam(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetManeuverState(ObjectHandle owner, const ScriptNativeRecord* record);
// The coordinates are separate entry points. A caller that wants all three runs three handlers,
// and nothing in the declarations ties the three results to the same moment.
void AINativeGetPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetOffsetPositionXFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetOffsetPositionYFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetOffsetPositionZFromAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetTeam(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetEntityType(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsValidAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetCollisionWidth(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetDistanceFromObject(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsWithinRangeOfObject(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeDistanceToDestination(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeDistanceToEnemy(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeDistanceToEnemyDeadOrAlive(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetLocalYawAngleToPathPoint(ObjectHandle owner, const ScriptNativeRecord* record);
// The spelling of this name is part of the symbol: the definition and every use must repeat it
// exactly, or the build fails.
void AINativeGetWorldYawAngleToTargetFrompPathPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetAngularYDiffToObj(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetTurnLocationTo(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetTurnLocationOverrideTo(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeShouldITurnToPos(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeShouldITurnToTurnLocation(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeShouldITurnToTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeShouldIContinueLeadingToPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeHasDefaultSplinePath(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeDivorceSplinePath(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetSplineEndPosition(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetSplinePosition(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetClosestPositionOnSpline(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetClosestPositionFromPlayerOnSpline(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetSplineLength(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetSplinePositionX(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetSplinePositionY(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetSplinePositionZ(ObjectHandle owner, const ScriptNativeRecord* record);
// The two offset setters have the same C++ type although their names suggest different argument
// lists; the signature says nothing about how many arguments the record must carry.
void AINativeSetSplineOffsetXYZ(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetSplineOffsetXYZIJK(ObjectHandle owner, const ScriptNativeRecord* record);
