/*
 * Hands four flak-crew script natives on to handlers kept in one file-wide table, which
 * SetFlakNativeServices replaces as a whole. The owner and record pass through untouched, so the
 * handler reads the arguments itself.
 */
#include "script/natives/flak_native_services.h"

namespace {

FlakNativeServices g_services;

// An installed handler must answer the record itself; only an empty slot gets the plain Return
// here.
void Forward(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record) {
    if (handler)
        handler(owner, record);
    else
        NativeCall(record).Return();
}

}  // namespace

void SetFlakNativeServices(const FlakNativeServices& services) { g_services = services; }
const FlakNativeServices& GetFlakNativeServices() { return g_services; }

void NativeFlakVehicleSetCrewMember(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.setCrewMember, owner, record);
}

void NativeFlakVehicleGetCrewMember(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.getCrewMember, owner, record);
}

void NativeFlakVehicleSetCrewMemberStatus(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.setCrewMemberStatus, owner, record);
}

void NativeFlakVehicleClearCrewMember(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(g_services.clearCrewMember, owner, record);
}
