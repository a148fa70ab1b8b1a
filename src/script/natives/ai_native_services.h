/*
 * Gathers into one table the function pointers that connect script natives about AI to the game's
 * AI code, so this header needs nothing of the AI but the script types. Control reaches a handler
 * with the owner's handle and the native's call record; since the handlers return void, answers go
 * back through that record. SetAINativeServices hands over a table and GetAINativeServices gives
 * read access to the one in use. The table has to be set before scripts rely on its answers,
 * because a null slot yields zeros that a script can't tell from real results.
 */
#pragma once
// The handlers of the AI control, AI-object query and AI spline natives,
// installed by the game from the AI. A handler left out takes the native's
// arguments and leaves zeros.

#include "script/natives/script_natives.h"

// Each slot has the same type and starts null, so a table may be filled in part, and a new slot
// doesn't disturb the code that fills the others. The shared type also means the compiler can't
// notice two handlers that are swapped: fill the slots by name, not by their position in a braced
// list. Code that calls through a slot has to test it for null first.
struct AINativeServices {
    // A handler does the whole work of its native, from reading the arguments to giving the
    // result. The core natives show the pattern: wrap the record in a NativeCall, read the
    // arguments, then close the call with one of its Return methods.
    void (*registerDistanceCheck)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*registerDistanceCheckMsg)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*unregisterDistanceCheck)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*unregisterDistanceCheckPtr)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // For a distance, zero is also a real answer. With this slot null, a script test such as
    // "distance below 5" holds, as if the target were right there.
    void (*distanceToTarget)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*iHaveATarget)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // Setters and getters are separate slots and nothing here ties them together. With setAIMode
    // filled and getAIMode null, a script reads back zero whatever mode it has set.
    void (*setAIMode)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getAIMode)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setAIFlag)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*clearAIFlag)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getAIFlag)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setAIParam)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSquadLeader)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setSquadLeader)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setManeuverType)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getManeuverType)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setManeuverState)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // One slot per axis. A handler isn't told which axis is wanted, as it gets just the owner and
    // the record, so the X, Y and Z slots need three different functions. The other X, Y and Z
    // groups below follow the same rule.
    void (*getPositionXFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getPositionYFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getPositionZFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getOffsetPositionXFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getOffsetPositionYFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getOffsetPositionZFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getTeam)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getEntityType)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // Left null, this answers zero, which a script testing the result takes as "not valid" for
    // whatever object it asks about.
    void (*isValidAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getCollisionWidth)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getDistanceFromObject)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isWithinRangeOfObject)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*distanceToDestination)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*distanceToEnemy)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*distanceToEnemyDeadOrAlive)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getLocalYawAngleToPathPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getWorldYawAngleToTargetFrompPathPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getAngularYDiffToObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setTurnLocationTo)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setTurnLocationOverrideTo)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*shouldITurnToPos)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*shouldITurnToTurnLocation)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*shouldITurnToTarget)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*shouldIContinueLeadingToPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*hasDefaultSplinePath)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*divorceSplinePath)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setSplinePathFromName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setSplineEndPosition)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setSplinePosition)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getClosestPositionOnSpline)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getClosestPositionFromPlayerOnSpline)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSplineLength)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSplinePositionX)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSplinePositionY)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSplinePositionZ)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setSplineOffsetXYZ)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setSplineOffsetXYZIJK)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getHierarchyPositionXFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getHierarchyPositionYFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getHierarchyPositionZFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*canTurnToTurnLocation)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*canTurnTo)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getCollisionDistanceToPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // The FromName slots stand apart from the spline slots without that ending: filling
    // getSplinePositionX doesn't fill this one.
    void (*getSplinePositionXFromName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSplinePositionYFromName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSplinePositionZFromName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSplinePositionFromName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setSplineIncrement)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSplineIncrement)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getSplineIncrementFromName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setSplineMovementByAnimation)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setSplineOffsetMatrix)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setProceduralRollOnSpline)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getMatrixFromAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getMatrixFromName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
};

// The slots are plain function pointers with no room for a context argument, so a handler has to
// be a free function, a static method or a lambda without captures, and must find its state
// through the owner or through globals.
void SetAINativeServices(const AINativeServices& services);
// The reference is const, so a change to the table goes through SetAINativeServices and not
// through this result.
const AINativeServices& GetAINativeServices();
