/*
 * Answers the projectile generator natives by handing them on. The NativePG functions hold no
 * logic of their own: each one fetches the service table, picks its own entry and gives it to
 * Forward with the owner and the raw record. Forward either calls that handler or completes the
 * call itself. The table is fetched anew on each call, so no handler is kept here between calls.
 */
#include "script/natives/script_projectile_generator_natives.h"

#include "script/natives/projectile_generator_native_services.h"

namespace {

// The actors' handler, or the row's zeros without one.
void Forward(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record) {
    // The handler gets the record unread and nothing is done after it, so reading the arguments
    // and completing the call are wholly its job. Completing it here as well would answer the same
    // call twice.
    if (handler) {
        handler(owner, record);
        return;
    }
    // An empty table entry must still end in a completed call, so the arguments are left unread
    // and a plain return is made.
    NativeCall call(record);
    call.Return();
}

}  // namespace

void NativePG_ManipulateProjectileGenerator(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().manipulate, owner, record);
}

void NativePG_SetParentAndAttachPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().setParentAndAttachPoint, owner, record);
}

void NativePG_DetatchFromParent(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().detatchFromParent, owner, record);
}

void NativePG_SetSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().setSplinePathFromName, owner, record);
}

void NativePG_TargetObjectByScript(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().targetObjectByScript, owner, record);
}

void NativePG_TargetNamedObjectByScript(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().targetNamedObjectByScript, owner, record);
}

void NativePG_TargetPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().targetPoint, owner, record);
}

void NativePG_TargetNamedPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().targetNamedPoint, owner, record);
}

void NativePG_EnableFiringStages(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().enableFiringStages, owner, record);
}

void NativePG_TargetDefault(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().targetDefault, owner, record);
}

void NativePG_EnableLOSCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().enableLOSCheck, owner, record);
}

void NativePG_ForcedFire(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetProjectileGeneratorNativeServices().forcedFire, owner, record);
}
