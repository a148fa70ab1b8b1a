/*
 * Routes script calls about mounted weapons and props to callbacks held in one service table. Each
 * function fetches the table, picks its own slot and hands that slot to ForwardNative together
 * with the owner handle and the untouched record. No argument is read and no result is written at
 * this layer, so decoding the record and answering the script happen beyond ForwardNative. Nothing
 * is kept between calls, which leaves the functions free of any calling order among themselves.
 */
#include "script/natives/weapons/script_mounted_weapon_natives.h"

#include "script/natives/services/mounted_weapon_native_services.h"

// The slot is read from the table at the moment of the call, not cached, so a callback changed in
// the table counts from the next script call on.
void NativeAttachToMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().attachToMountedWeapon, owner, record);
}

void NativeDetachFromMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().detachFromMountedWeapon, owner, record);
}

void NativeAreWeUsingAMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().areWeUsingAMountedWeapon, owner, record);
}

void NativeIsPlayerUsingAMountedWeapon(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().isPlayerUsingAMountedWeapon, owner, record);
}

void NativeSetMyMMGToFireEvenIfICantSeeTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().setMyMMGToFireEvenIfICantSeeTarget, owner, record);
}

void NativeSetMyMMGYawAndPitch(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().setMyMMGYawAndPitch, owner, record);
}

// The function returns void, so the length cannot come back as a C++ result; whatever
// ForwardNative calls has to deliver it to the script.
void NativeGetMyMMGMinBurstLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().getMyMMGMinBurstLength, owner, record);
}

void NativeGetMyMMGMaxBurstLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().getMyMMGMaxBurstLength, owner, record);
}

void NativeGetMyMMGMinPauseLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().getMyMMGMinPauseLength, owner, record);
}

void NativeGetMyMMGMaxPauseLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().getMyMMGMaxPauseLength, owner, record);
}

void NativeMountedWeaponReloaded(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().mountedWeaponReloaded, owner, record);
}

void NativeResetNPCMountedWeaponAimMatrix(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().resetNPCMountedWeaponAimMatrix, owner, record);
}

void NativeSnapToCover(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().snapToCover, owner, record);
}

void NativeAttachProp(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().attachProp, owner, record);
}

// This uses a slot of its own, separate from attachProp, so filling one of the two does not serve
// the other.
void NativeAttachPropEx(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().attachPropEx, owner, record);
}

void NativeDetachProp(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetMountedWeaponNativeServices().detachProp, owner, record);
}
