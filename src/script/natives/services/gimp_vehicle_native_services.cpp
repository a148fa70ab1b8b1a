/*
 * Sends each puppet-vehicle native to its handler in the installed table, with the owner and
 * record untouched.
 */
#include "script/natives/services/gimp_vehicle_native_services.h"

namespace {

// A hook table the game installs once at start-up.
GimpVehicleNativeServices g_services;

// Exactly one side finishes the call. A handler has to read the argument and call Return itself;
// without one, Return is called here so that the script's stack stays balanced.
void Forward(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record) {
    if (handler)
        handler(owner, record);
    else
        NativeCall(record).Return();
}

}  // namespace

void SetGimpVehicleNativeServices(const GimpVehicleNativeServices& services) { g_services = services; }
const GimpVehicleNativeServices& GetGimpVehicleNativeServices() { return g_services; }

void NativeSetGimpVehicleMoveState(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.setMoveState, owner, record);
}
void NativeSetGimpVehicleFireState(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.setFireState, owner, record);
}
void NativeSetGimpVehicleMoveSpeed(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.setMoveSpeed, owner, record);
}
void NativeSetGimpVehicleRotSpeed(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.setRotSpeed, owner, record);
}
