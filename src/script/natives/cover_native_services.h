/*
 * Holds a table of function pointers through which the natives reach code installed from outside,
 * so the script side needs no knowledge of the AI's types. Each slot has the NativeHandler shape
 * and gets the native call whole, with the owner handle and the record, not decoded arguments. The
 * table starts empty, is handed over in one piece through the setter and is read back through the
 * getter. Install it before scripts call these natives, since an empty slot answers with zeros and
 * gives no error.
 */
#pragma once
// The handlers of the path, A* check, door, cover-point, defend-area,
// path-node and alarm natives, installed by the game from the AI. A handler
// left out takes the native's arguments and leaves zeros.

#include "script/natives/script_natives.h"

// Each slot defaults to null, so a table can be filled by member name and in part.
struct CoverNativeServices {
    // An installed handler takes over the whole stack duty: it reads its arguments, then leaves
    // resultCount results with sp just past them. A handler that skips this, even on an early
    // exit, shifts the stack for the script that called it.
    void (*findAStarPathToAIObj)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*findAStarPathToPathNode)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*findAStarPathToPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*registerAStarCheck)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*unRegisterAStarCheck)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // With the slot empty the result is 0, which a script that tests it as a flag takes for false,
    // the same as a real negative answer.
    void (*isPathBlocked)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isPathBlockedWhileStrafing)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setDoorPathNodeState)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*orientToCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*orientToCoverPointImmediate)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getCoverPointPeekFlags)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getCoverPointType)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isConnectedCorner)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isConnectedCornerOccupied)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setConnectedCornerOccupied)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setCoverPointFromName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setArrivedAtCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*clearCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setDefendArea)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setDefendAreaCylinder)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setDefendAreaCurrentPosition)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setDefendAreaCylinderCurrentPosition)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*clearDefendArea)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // A zero cell read as a float is 0.0, so an empty slot can't be told from a handler that
    // answered 0.
    void (*getDefendAreaRadius)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setupDefendAreaGotoPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setupDefendAreaAnchorPosGotoPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isWithinDefendArea)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isPointWithinDefendArea)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isTargetWithinDefendArea)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*disableNamedCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*enableNamedCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*enableNamedPathNode)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getClosestAlarmPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setAlarmPathNodeOccupied)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getClosestAlarmObject)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setVehicleCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*clearVehicleCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // Where a result is an object handle, 0 is also what NativeGetMyAIObjectPointer leaves for no
    // object.
    void (*getVehicleAIObjFromVehicleCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*occupyVehicleCoverpointSelected)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*enableVehicleCoverPoints)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    // Fill a set slot and its get slot together. With the set alone installed, the get still
    // answers 0 whatever the script has set.
    void (*setCoverPointSearch)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getCoverPointSearch)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setVehicleCoverPointSearch)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getVehicleCoverPointSearch)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setCoverPointSearchType)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getCoverPointSearchType)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setCoverPointSearchRadius)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*isDefendAreaSelectedBetter)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*occupyDefendAreaCoverPointSelected)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getDistanceFromCurrentCoverPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
};

// There is no way to name a single slot here, so gather the wanted handlers in one table before
// the call.
void SetCoverNativeServices(const CoverNativeServices& services);
// The reference is const, so callers can read slots but not change them. A slot may be null: test
// it, or pass it to ForwardNative, which runs the placeholder for null.
const CoverNativeServices& GetCoverNativeServices();
