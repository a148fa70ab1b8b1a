/*
 * Each crew native passes its owner and record unread to the handler in the installed table, so
 * the handler itself must read the arguments and write the results. The table is looked up at each
 * call, so installing a new one takes effect from the next native call.
 */
#include "script/natives/services/flak_native_services.h"

namespace {

// A hook table the game installs once at start-up.
FlakNativeServices g_services;

}  // namespace

void SetFlakNativeServices(const FlakNativeServices& services) { g_services = services; }
const FlakNativeServices& GetFlakNativeServices() { return g_services; }

void NativeFlakVehicleSetCrewMember(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.setCrewMember, owner, record);
}

void NativeFlakVehicleGetCrewMember(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.getCrewMember, owner, record);
}

void NativeFlakVehicleSetCrewMemberStatus(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.setCrewMemberStatus, owner, record);
}

void NativeFlakVehicleClearCrewMember(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(g_services.clearCrewMember, owner, record);
}
