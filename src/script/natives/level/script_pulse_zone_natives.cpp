/*
 * Forwards two script calls to the pulse-zone hooks, with the zone named by a slot number and the
 * owner ignored.
 */
#include "script/natives/level/script_pulse_zone_natives.h"

#include "script/natives/services/pulse_zone_native_services.h"

void NativePZManipulate(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    const int command = call.Int(1);
    call.Return();
    // The hook is fetched once and tested in the same step; without one the call ends here, its
    // arguments already taken.
    if (auto manipulate = GetPulseZoneNativeServices().manipulate) manipulate(slot, command);
}

void NativePZSetUserData(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    const int first = call.Int(1);
    const int second = call.Int(2);
    call.Return();
    if (auto setUserData = GetPulseZoneNativeServices().setUserData) setUserData(slot, first, second);
}
