#pragma once
// The handlers of the anti-aircraft gun's crew natives, installed by the
// game from the gun. A handler left out takes the native's arguments and
// leaves zeros.

#include "script/natives/core/script_natives.h"

struct FlakNativeServices {
    void (*setCrewMember)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*getCrewMember)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setCrewMemberStatus)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*clearCrewMember)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
};

void SetFlakNativeServices(const FlakNativeServices& services);
const FlakNativeServices& GetFlakNativeServices();

void NativeFlakVehicleSetCrewMember(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFlakVehicleGetCrewMember(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFlakVehicleSetCrewMemberStatus(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFlakVehicleClearCrewMember(ObjectHandle owner, const ScriptNativeRecord* record);
