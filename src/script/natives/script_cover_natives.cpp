/*
 * Passes the path, cover point, defend area, door and alarm natives on to handlers held in the
 * cover native services. Control takes the same path in each wrapper: it asks
 * GetCoverNativeServices for the services, picks the one handler that matches its own name and
 * gives that to ForwardNative with the owner and record untouched. The wrappers read no arguments,
 * write no results and keep no state, so the behaviour a script sees belongs to the handlers. No
 * handler is tested for null here; an absent one is left to ForwardNative.
 */
#include "script/natives/script_cover_natives.h"

#include "script/natives/cover_native_services.h"

void NativeFindAStarPathToAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The services are fetched inside the call and not remembered, so the handler used is the one
    // GetCoverNativeServices gives at that moment. Caching the pointer in a static would tie the
    // native to whatever was installed at its first use.
    ForwardNative(GetCoverNativeServices().findAStarPathToAIObj, owner, record);
}

void NativeFindAStarPathToPathNode(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The three path searches differ in the kind of goal they take. The goal itself is still in
    // the record at this point, and the handler must read it in the layout the script used for
    // this particular native.
    ForwardNative(GetCoverNativeServices().findAStarPathToPathNode, owner, record);
}

void NativeFindAStarPathToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().findAStarPathToPoint, owner, record);
}

void NativeRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().registerAStarCheck, owner, record);
}

void NativeUnRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Counterpart of NativeRegisterAStarCheck. Nothing here matches the two up or counts them, so
    // a script that unregisters twice, or without registering, reaches the handler just the same.
    ForwardNative(GetCoverNativeServices().unRegisterAStarCheck, owner, record);
}

void NativeIsPathBlocked(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().isPathBlocked, owner, record);
}

void NativeIsPathBlockedWhileStrafing(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The strafing test has a handler of its own and does not go through isPathBlocked, so a
    // change to one leaves the other as it was.
    ForwardNative(GetCoverNativeServices().isPathBlockedWhileStrafing, owner, record);
}

void NativeSetDoorPathNodeState(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setDoorPathNodeState, owner, record);
}

void NativeOrientToCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().orientToCoverPoint, owner, record);
}

void NativeOrientToCoverPointImmediate(ObjectHandle owner, const ScriptNativeRecord* record) {
    // A second handler, not a flag on orientToCoverPoint: the wrapper adds no argument to tell the
    // two apart, so the choice of field is the whole difference.
    ForwardNative(GetCoverNativeServices().orientToCoverPointImmediate, owner, record);
}

void NativeGetCoverPointPeekFlags(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().getCoverPointPeekFlags, owner, record);
}

void NativeGetCoverPointType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().getCoverPointType, owner, record);
}

void NativeIsConnectedCorner(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().isConnectedCorner, owner, record);
}

void NativeIsConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The occupied state of a connected corner is read here and written by
    // NativeSetConnectedCornerOccupied. The wrappers hold no copy of it, so the two handlers have
    // to agree on where it is kept.
    ForwardNative(GetCoverNativeServices().isConnectedCornerOccupied, owner, record);
}

void NativeSetConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setConnectedCornerOccupied, owner, record);
}

void NativeSetCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setCoverPoint, owner, record);
}

void NativeSetCoverPointFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Takes the same route as NativeSetCoverPoint but to a different handler. The wrapper does not
    // look up the name; that falls to the handler, together with the case of a name that matches
    // nothing.
    ForwardNative(GetCoverNativeServices().setCoverPointFromName, owner, record);
}

void NativeSetArrivedAtCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Arrival is reported separately from choosing the point. No wrapper here checks that a cover
    // point was set first, so that order is for the script and the handlers to keep.
    ForwardNative(GetCoverNativeServices().setArrivedAtCoverPoint, owner, record);
}

void NativeClearCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().clearCoverPoint, owner, record);
}

void NativeSetDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setDefendArea, owner, record);
}

void NativeSetDefendAreaCylinder(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The defend area has four setters, from the choice of plain or cylinder and of given or
    // current position. Each combination has its own handler, so a rule meant for defend areas in
    // general must reach all four.
    ForwardNative(GetCoverNativeServices().setDefendAreaCylinder, owner, record);
}

void NativeSetDefendAreaCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setDefendAreaCurrentPosition, owner, record);
}

void NativeSetDefendAreaCylinderCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setDefendAreaCylinderCurrentPosition, owner, record);
}

void NativeClearDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().clearDefendArea, owner, record);
}

void NativeGetDefendAreaRadius(ObjectHandle owner, const ScriptNativeRecord* record) {
    // One of the natives that answer the script. The wrapper drops nothing and adds nothing: the
    // handler has to write the radius into the record's result itself.
    ForwardNative(GetCoverNativeServices().getDefendAreaRadius, owner, record);
}

void NativeSetupDefendAreaGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setupDefendAreaGotoPoint, owner, record);
}

void NativeSetupDefendAreaAnchorPosGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setupDefendAreaAnchorPosGotoPoint, owner, record);
}

void NativeIsWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().isWithinDefendArea, owner, record);
}

void NativeIsPointWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The three containment tests differ in what is tested, and the name of the native decides it.
    // Only the handler sees the record's arguments, so a point is not checked here before it is
    // passed on.
    ForwardNative(GetCoverNativeServices().isPointWithinDefendArea, owner, record);
}

void NativeIsTargetWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().isTargetWithinDefendArea, owner, record);
}

void NativeDisableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().disableNamedCoverPoint, owner, record);
}

void NativeEnableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Named cover points have one native to disable and one to enable, each with its own handler.
    ForwardNative(GetCoverNativeServices().enableNamedCoverPoint, owner, record);
}

void NativeEnableNamedPathNode(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Named path nodes have this single native where named cover points have a pair, so the two
    // families cannot be treated as mirror images.
    ForwardNative(GetCoverNativeServices().enableNamedPathNode, owner, record);
}

void NativeGetClosestAlarmPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().getClosestAlarmPoint, owner, record);
}

void NativeSetAlarmPathNodeOccupied(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setAlarmPathNodeOccupied, owner, record);
}

void NativeGetClosestAlarmObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().getClosestAlarmObject, owner, record);
}

void NativeSetVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Vehicle cover points run through their own handlers, apart from the ordinary cover point
    // natives. Setting or clearing one kind does not touch the other at this level.
    ForwardNative(GetCoverNativeServices().setVehicleCoverPoint, owner, record);
}

void NativeClearVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().clearVehicleCoverPoint, owner, record);
}

void NativeGetVehicleAIObjFromVehicleCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().getVehicleAIObjFromVehicleCoverPoint, owner, record);
}

void NativeOccupyVehicleCoverpointSelected(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Coverpoint is written with a small p here and in the services field, unlike its neighbours;
    // both spellings have to change together or not at all.
    ForwardNative(GetCoverNativeServices().occupyVehicleCoverpointSelected, owner, record);
}

void NativeEnableVehicleCoverPoints(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().enableVehicleCoverPoints, owner, record);
}

void NativeSetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setCoverPointSearch, owner, record);
}

void NativeGetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().getCoverPointSearch, owner, record);
}

void NativeSetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setVehicleCoverPointSearch, owner, record);
}

void NativeGetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The search setting is kept apart for ordinary and vehicle cover points, each with a setter
    // and a getter. Reading the wrong field here would compile, since the handlers are passed to
    // ForwardNative in the same way.
    ForwardNative(GetCoverNativeServices().getVehicleCoverPointSearch, owner, record);
}

void NativeSetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().setCoverPointSearchType, owner, record);
}

void NativeGetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().getCoverPointSearchType, owner, record);
}

void NativeSetCoverPointSearchRadius(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The radius can be set through these natives but has no getter among them, unlike the search
    // setting and the search type.
    ForwardNative(GetCoverNativeServices().setCoverPointSearchRadius, owner, record);
}

void NativeIsDefendAreaSelectedBetter(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Comparing the selected defend area and occupying its cover point are two calls. No selection
    // is kept between them here, so whatever was selected has to be remembered by the handlers.
    ForwardNative(GetCoverNativeServices().isDefendAreaSelectedBetter, owner, record);
}

void NativeOccupyDefendAreaCoverPointSelected(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().occupyDefendAreaCoverPointSelected, owner, record);
}

void NativeGetDistanceFromCurrentCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetCoverNativeServices().getDistanceFromCurrentCoverPoint, owner, record);
}
