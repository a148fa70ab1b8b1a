/*
 * Hands the mounted weapon, cover snapping and prop natives to handlers in the mounted weapon
 * native services. Each wrapper fetches the services at the time of the call, picks its handler
 * and goes through the local Forward, which either lets the handler do everything or completes the
 * call itself. The wrappers touch neither arguments nor results and keep no state between calls.
 */
#include "script/natives/script_mounted_weapon_natives.h"

#include "script/natives/mounted_weapon_native_services.h"

namespace {

// The actors' handler, or the row's zeros without one.
void Forward(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record) {
    // With a handler present the record is entirely its business, including the result. The early
    // return matters: falling through would complete the same call a second time.
    if (handler) {
        handler(owner, record);
        return;
    }
    // No handler is installed, so the call is completed here without a value; a getter then
    // answers as if with zero and the script carries on.
    NativeCall call(record);
    call.Return();
}

}  // namespace

void NativeAttachToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().attachToMountedWeapon, owner, record);
}

void NativeDetachFromMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().detachFromMountedWeapon, owner, record);
}

void NativeAreWeUsingAMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().areWeUsingAMountedWeapon, owner, record);
}

void NativeIsPlayerUsingAMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().isPlayerUsingAMountedWeapon, owner, record);
}

void NativeSetMyMMGToFireEvenIfICantSeeTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().setMyMMGToFireEvenIfICantSeeTarget, owner, record);
}

void NativeSetMyMMGYawAndPitch(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().setMyMMGYawAndPitch, owner, record);
}

void NativeGetMyMMGMinBurstLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Burst and pause lengths have separate handlers for minimum and maximum. Without them each
    // answers zero, which a script cannot tell from a real length of zero.
    Forward(GetMountedWeaponNativeServices().getMyMMGMinBurstLength, owner, record);
}

void NativeGetMyMMGMaxBurstLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().getMyMMGMaxBurstLength, owner, record);
}

void NativeGetMyMMGMinPauseLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().getMyMMGMinPauseLength, owner, record);
}

void NativeGetMyMMGMaxPauseLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().getMyMMGMaxPauseLength, owner, record);
}

void NativeMountedWeaponReloaded(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().mountedWeaponReloaded, owner, record);
}

void NativeResetNPCMountedWeaponAimMatrix(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().resetNPCMountedWeaponAimMatrix, owner, record);
}

void NativeSnapToCover(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Cover snapping and the prop natives below use this same services table, not the cover one.
    Forward(GetMountedWeaponNativeServices().snapToCover, owner, record);
}

void NativeAttachProp(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().attachProp, owner, record);
}

void NativeAttachPropEx(ObjectHandle owner, const ScriptNativeRecord* record) {
    // A separate handler from attachProp, with no shared step here; both variants have to be
    // installed for both to work.
    Forward(GetMountedWeaponNativeServices().attachPropEx, owner, record);
}

void NativeDetachProp(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetMountedWeaponNativeServices().detachProp, owner, record);
}
