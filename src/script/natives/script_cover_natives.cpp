#include "script/natives/script_cover_natives.h"

#include "script/natives/cover_native_services.h"

namespace {

// The AI's handler, or the row's zeros without one.
void Forward(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record) {
    if (handler) {
        handler(owner, record);
        return;
    }
    NativeCall call(record);
    call.Return();
}

}  // namespace

void NativeFindAStarPathToAIObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().findAStarPathToAIObj, owner, record);
}

void NativeFindAStarPathToPathNode(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().findAStarPathToPathNode, owner, record);
}

void NativeFindAStarPathToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().findAStarPathToPoint, owner, record);
}

void NativeRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().registerAStarCheck, owner, record);
}

void NativeUnRegisterAStarCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().unRegisterAStarCheck, owner, record);
}

void NativeIsPathBlocked(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().isPathBlocked, owner, record);
}

void NativeIsPathBlockedWhileStrafing(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().isPathBlockedWhileStrafing, owner, record);
}

void NativeSetDoorPathNodeState(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setDoorPathNodeState, owner, record);
}

void NativeOrientToCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().orientToCoverPoint, owner, record);
}

void NativeOrientToCoverPointImmediate(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().orientToCoverPointImmediate, owner, record);
}

void NativeGetCoverPointPeekFlags(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().getCoverPointPeekFlags, owner, record);
}

void NativeGetCoverPointType(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().getCoverPointType, owner, record);
}

void NativeIsConnectedCorner(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().isConnectedCorner, owner, record);
}

void NativeIsConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().isConnectedCornerOccupied, owner, record);
}

void NativeSetConnectedCornerOccupied(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setConnectedCornerOccupied, owner, record);
}

void NativeSetCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setCoverPoint, owner, record);
}

void NativeSetCoverPointFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setCoverPointFromName, owner, record);
}

void NativeSetArrivedAtCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setArrivedAtCoverPoint, owner, record);
}

void NativeClearCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().clearCoverPoint, owner, record);
}

void NativeSetDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setDefendArea, owner, record);
}

void NativeSetDefendAreaCylinder(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setDefendAreaCylinder, owner, record);
}

void NativeSetDefendAreaCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setDefendAreaCurrentPosition, owner, record);
}

void NativeSetDefendAreaCylinderCurrentPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setDefendAreaCylinderCurrentPosition, owner, record);
}

void NativeClearDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().clearDefendArea, owner, record);
}

void NativeGetDefendAreaRadius(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().getDefendAreaRadius, owner, record);
}

void NativeSetupDefendAreaGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setupDefendAreaGotoPoint, owner, record);
}

void NativeSetupDefendAreaAnchorPosGotoPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setupDefendAreaAnchorPosGotoPoint, owner, record);
}

void NativeIsWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().isWithinDefendArea, owner, record);
}

void NativeIsPointWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().isPointWithinDefendArea, owner, record);
}

void NativeIsTargetWithinDefendArea(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().isTargetWithinDefendArea, owner, record);
}

void NativeDisableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().disableNamedCoverPoint, owner, record);
}

void NativeEnableNamedCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().enableNamedCoverPoint, owner, record);
}

void NativeEnableNamedPathNode(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().enableNamedPathNode, owner, record);
}

void NativeGetClosestAlarmPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().getClosestAlarmPoint, owner, record);
}

void NativeSetAlarmPathNodeOccupied(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setAlarmPathNodeOccupied, owner, record);
}

void NativeGetClosestAlarmObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().getClosestAlarmObject, owner, record);
}

void NativeSetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setCoverPointSearch, owner, record);
}

void NativeGetCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().getCoverPointSearch, owner, record);
}

void NativeSetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setVehicleCoverPointSearch, owner, record);
}

void NativeGetVehicleCoverPointSearch(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().getVehicleCoverPointSearch, owner, record);
}

void NativeSetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setCoverPointSearchType, owner, record);
}

void NativeGetCoverPointSearchType(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().getCoverPointSearchType, owner, record);
}

void NativeSetCoverPointSearchRadius(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().setCoverPointSearchRadius, owner, record);
}

void NativeIsDefendAreaSelectedBetter(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().isDefendAreaSelectedBetter, owner, record);
}

void NativeOccupyDefendAreaCoverPointSelected(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().occupyDefendAreaCoverPointSelected, owner, record);
}

void NativeGetDistanceFromCurrentCoverPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetCoverNativeServices().getDistanceFromCurrentCoverPoint, owner, record);
}
