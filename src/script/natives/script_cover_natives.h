/*
 * Declares the entry points for pathfinding, doors, cover points, defend areas and alarm points,
 * all of one signature that takes the script's owner and the call record. The definitions hand
 * both on to matching handlers of the cover native services, so a native added here needs a
 * wrapper and a handler field as well. Results reach the script through the record, which is why
 * even the getters return void. Calls that belong together, such as registering and unregistering
 * a check, are not tied to each other by anything in the declarations.
 */
#pragma once
// The natives by which AI scripts ask for paths, register A* checks, open
// and close doors, drive their cover points and defend areas, switch named
// path nodes and find alarm points.

#include "script/natives/script_natives.h"

void NativeFindAStarPathToAIObj(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFindAStarPathToPathNode(ObjectHandle owner, const ScriptNativeRecord* record);
// The goal is not a typed parameter: the point has to come out of the record, so the compiler
// cannot catch a script that passes the wrong arguments.
void NativeFindAStarPathToPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record);
// Written with a capital R after Un, as in the definition; a differently spelled declaration would
// name another function and fail at link time if used.
void NativeUnRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsPathBlocked(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsPathBlockedWhileStrafing(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetDoorPathNodeState(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeOrientToCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
// Reaches a handler separate from that of NativeOrientToCoverPoint, so a script picks the
// behaviour by the native it calls and not by an argument added here.
void NativeOrientToCoverPointImmediate(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetCoverPointPeekFlags(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetCoverPointType(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsConnectedCorner(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCoverPointFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetArrivedAtCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetDefendAreaCylinder(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetDefendAreaCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record);
// The last of four ways to set a defend area. The two current-position forms are natives in their
// own right and do not call the other two.
void NativeSetDefendAreaCylinderCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetDefendAreaRadius(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetupDefendAreaGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetupDefendAreaAnchorPosGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
// Point, target and the plain form each have a handler; none of the three is built on another at
// this level.
void NativeIsPointWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsTargetWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDisableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEnableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
// There is no disabling native for path nodes beside it, while cover points have both.
void NativeEnableNamedPathNode(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetClosestAlarmPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetAlarmPathNodeOccupied(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetClosestAlarmObject(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetVehicleAIObjFromVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
// The small p in Coverpoint is part of the name and is repeated in the definition and the services
// field.
void NativeOccupyVehicleCoverpointSelected(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEnableVehicleCoverPoints(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record);
// The vehicle search setting is forwarded to other handlers than the ordinary one, so setting
// either does not by itself set the other.
void NativeSetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record);
// Has no matching getter here; a script that needs the radius later has to remember what it
// passed.
void NativeSetCoverPointSearchRadius(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsDefendAreaSelectedBetter(ObjectHandle owner, const ScriptNativeRecord* record);
// Takes no selection as a C++ parameter and the wrapper stores none, so the handler has to know
// what was selected before.
void NativeOccupyDefendAreaCoverPointSelected(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetDistanceFromCurrentCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record);
