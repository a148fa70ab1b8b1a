/*
 * Passes script calls that control projectile generators on to callbacks in a service table. Each
 * function takes one slot from the table and gives it to ForwardNative with the owner and the
 * record exactly as received. Arguments are neither decoded nor checked here, so a change to a
 * native's parameters belongs in its callback. The functions share no state of their own and
 * impose no order on each other.
 */
#include "script/natives/weapons/script_projectile_generator_natives.h"

#include "script/natives/services/projectile_generator_native_services.h"

// One slot takes the whole request, so telling apart the operations it may ask for is the
// callback's work.
void NativePG_ManipulateProjectileGenerator(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().manipulate, owner, record);
}

void NativePG_SetParentAndAttachPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().setParentAndAttachPoint, owner, record);
}

void NativePG_DetatchFromParent(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().detatchFromParent, owner, record);
}

void NativePG_SetSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().setSplinePathFromName, owner, record);
}

void NativePG_TargetObjectByScript(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().targetObjectByScript, owner, record);
}

// Kept apart from targetObjectByScript with its own slot, because the record is forwarded
// undecoded and nothing here could choose between the two forms.
void NativePG_TargetNamedObjectByScript(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().targetNamedObjectByScript, owner, record);
}

void NativePG_TargetPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().targetPoint, owner, record);
}

void NativePG_TargetNamedPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().targetNamedPoint, owner, record);
}

void NativePG_EnableFiringStages(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().enableFiringStages, owner, record);
}

void NativePG_TargetDefault(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().targetDefault, owner, record);
}

void NativePG_EnableLOSCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().enableLOSCheck, owner, record);
}

void NativePG_ForcedFire(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetProjectileGeneratorNativeServices().forcedFire, owner, record);
}
