/*
 * Gives script-callable AI handlers one common C++ shape: an owner handle passed by value and a
 * read-only pointer to a ScriptNativeRecord. Because the shape is identical throughout, a single
 * function-pointer type can hold any of these handlers, and a caller can dispatch to one without
 * knowing which it is. None of them returns a value, so an answer meant for the script cannot
 * travel through the C++ return. The header keeps no state of its own and imposes no order of
 * calls.
 */
#pragma once
// The path, A* check, door, cover-point, defend-area, path-node and alarm
// natives: the handlers the script run-time's rows forward to once the game
// installs them.

#include "script/handle_table.h"

// The forward declaration is enough here because the record is only passed by pointer. A source
// file that reads the record's fields must include the full definition itself, and a change to
// those fields does not force every includer of this header to rebuild.
struct ScriptNativeRecord;

// The const applies to the record, not to the game: a handler may change its controller, but not
// the record through this pointer. Changing the parameters of one handler breaks its match with
// the common function-pointer type, so the signatures have to change together.
void AINativeFindAStarPathToAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeFindAStarPathToPathNode(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeFindAStarPathToPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeUnRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsPathBlocked(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsPathBlockedWhileStrafing(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetDoorPathNodeState(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeOrientToCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeOrientToCoverPointImmediate(ObjectHandle owner, const ScriptNativeRecord* record);
// A query has the same void signature as a command, so a C++ caller cannot tell from the call
// itself whether an answer was produced.
void AINativeGetCoverPointPeekFlags(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetCoverPointType(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsConnectedCorner(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetCoverPointFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetArrivedAtCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeClearCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetDefendAreaCylinder(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetDefendAreaCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record);
// These declarations differ in name alone, so the compiler accepts one handler where another was
// meant. When installing look-alikes such as the cylinder and plain forms, check each name against
// its row.
void AINativeSetDefendAreaCylinderCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeClearDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetDefendAreaRadius(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetupDefendAreaGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetupDefendAreaAnchorPosGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsPointWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsTargetWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeDisableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeEnableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeEnableNamedPathNode(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetClosestAlarmPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetAlarmPathNodeOccupied(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetClosestAlarmObject(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeClearVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetVehicleAIObjFromVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeOccupyVehicleCoverpointSelected(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetCoverPointSearchRadius(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeIsDefendAreaSelectedBetter(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeOccupyDefendAreaCoverPointSelected(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeGetDistanceFromCurrentCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
