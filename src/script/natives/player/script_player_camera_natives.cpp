/*
 * Gives scripts control of the local player, the game camera and the HUD through one shared hook
 * table. Player natives look up a level global and skip the hook when there is no player; camera
 * natives instead require that the script's owner is the camera entity. Arguments are read before
 * the call is closed, and the work follows. A few effects bypass the hooks and write entity fields
 * directly, namely the bump radius and the camera's flags.
 */
#include "script/natives/player/script_player_camera_natives.h"

#include "script/image/named_asset.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/services/native_services.h"
#include "script/natives/effects/script_render_natives.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cmath>

namespace {

// A hook table the game installs once at start-up.
PlayerCameraNativeServices g_services;

constexpr int kPlayerSlots = 8;

GameEntity* LocalPlayer() { return LevelGlobalGet(0); }

// Slots 0 to 7 are looked up; any other number gives null, which the two query natives report as
// 0.
GameEntity* PlayerInSlot(int slot) { return slot >= 0 && slot < kPlayerSlots ? LevelGlobalGet(slot) : nullptr; }

// The owner entity when it is the game camera.
GameEntity* CameraOwner(ObjectHandle owner) {
    GameEntity* e = NativeOwnerEntity(owner);
    return IsCameraEntity(e) ? e : nullptr;
}

// The matrix a name stands for: a named point's, the root frame of the
// entity a named object is bound to, else the trigger's; none otherwise.
bool NamedMatrix(GodID name, RwMatrix* out) {
    GodAsset* asset = NamedAsset(name);
    if (!asset) return false;
    // A named point wins outright, and the matrix is copied so the caller does not depend on the
    // asset's storage.
    if (const RwMatrix* m = NamedPointMatrix(asset)) {
        *out = *m;
        return true;
    }
    if (!AsNamedObject(asset)) return false;
    // An entity that has no root matrix does not end the search; the trigger is still tried below.
    if (GameEntity* e = NamedEntity(asset)) {
        if (const RwMatrix* m = e->GetRootLTM()) {
            *out = *m;
            return true;
        }
    }
    Trigger* trigger = NamedTrigger(asset);
    const NativeTriggerServices& t = GetNativeTriggerServices();
    const RwMatrix* m = trigger && t.matrix ? t.matrix(trigger) : nullptr;
    // On failure the output is left unwritten, so callers must test the result before using the
    // matrix.
    if (!m) return false;
    *out = *m;
    return true;
}

}  // namespace

// Hands out the table itself for writing, so hooks are installed by assigning its members rather
// than through a setter.
PlayerCameraNativeServices& GetPlayerCameraNativeServices() { return g_services; }

bool IsCameraEntity(const GameEntity* entity) {
    // The mask keeps bits 4 to 25 of the kind word, so entities that differ only in the low four
    // bits or in the bits above 25 still match. A null entity is no camera.
    return entity && (entity->KindWord() & 0x3FFFFF0u) == kCameraEntityKind;
}

void NativeSetPlayerPosture(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int stance = call.Int(0);
    call.Return();
    if (GameEntity* p = LocalPlayer(); p && g_services.setStance) g_services.setStance(p, stance);
}

void NativeGetPlayerPosture(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* p = LocalPlayer();
    call.ReturnInt(p ? p->GetStance() : 0);
}

void NativeGetPlayerEntity(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* p = PlayerInSlot(call.Int(0));
    call.ReturnWord(p ? p->GetHandle() : 0u);
}

void NativeGetPlayerAIObject(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* p = PlayerInSlot(call.Int(0));
    call.ReturnWord(p ? p->GetAIObjectHandle() : 0u);
}

// Fractions are dropped, so 62.9 sets 62 and 0.5 sets 0. Nothing here caps the top: 150 reaches
// the hook as 150.
void NativeSetPlayerHealthPercentage(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float percent = call.Float(0);
    call.Return();
    // A whole number, truncated; negative values (and NaN) give 0.
    const float whole = percent > 0.0f ? std::floor(percent) : 0.0f;
    if (GameEntity* p = LocalPlayer(); p && g_services.setHealthPercentage) g_services.setHealthPercentage(p, whole);
}

void NativeDisablePlayerDamage(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const bool disable = call.Int(0) != 0;
    call.Return();
    if (GameEntity* p = LocalPlayer(); p && g_services.setDamageDisabled) g_services.setDamageDisabled(p, disable);
}

void NativeSetPlayerConfined(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int value = call.Int(0);
    call.Return();
    if (GameEntity* p = LocalPlayer(); p && g_services.setConfined) g_services.setConfined(p, value);
}

void NativePlayerStealthMessageActive(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const bool on = call.Int(0) != 0;
    call.Return();
    if (GameEntity* p = LocalPlayer(); p && g_services.setStealthNotice) g_services.setStealthNotice(p, on);
}

void NativeSetLadderMovement(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const bool on = call.Int(0) != 0;
    call.Return();
    // One view: the local player's.
    if (GameEntity* p = LocalPlayer(); p && g_services.setLadderMovement) g_services.setLadderMovement(p, on);
}

void NativeResetCameraZoom(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (GameEntity* p = LocalPlayer(); p && g_services.resetCameraZoom) g_services.resetCameraZoom(p);
}

void NativeSetPlayerBumpRadius(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float radius = call.Float(0);
    call.Return();
    // Applies to the entity running the script, not to the local player, and writes the field
    // without a hook.
    if (GameEntity* e = NativeOwnerEntity(owner)) e->m_clearance = radius;
}

void NativeCausePlayerPainOnHUD(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    // The owner entity is passed on untested, so the hook must cope with null.
    if (g_services.showPain) g_services.showPain(NativeOwnerEntity(owner));
}

void NativeSetCameraMode(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int mode = call.Int(0);
    call.Return();
    GameEntity* camera = CameraOwner(owner);
    if (!camera) return;
    // The hook runs before the flags are written, so any change it makes to the low 32 flag bits
    // is replaced below. The flags are set even when no hook is installed; bits above the low 32
    // are kept.
    if (g_services.setCameraMode) g_services.setCameraMode(camera, mode);
    // The low flag word: 0x14 following the player, 0x10 otherwise.
    camera->m_flags = (camera->m_flags & ~0xFFFFFFFFull) | (mode != 0 ? 0x10u : 0x14u);
}

void NativeSetCameraAlignTargetFromNamedPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID point = call.God(0);
    const float time = call.Float(1);
    call.Return();
    GameEntity* camera = CameraOwner(owner);
    RwMatrix m;
    // A name that leads to no matrix leaves the camera's present target alone.
    if (!camera || !NamedMatrix(point, &m)) return;
    // The matrix is a local, so a hook that needs it after returning must copy it.
    if (g_services.setCameraAlignTarget) g_services.setCameraAlignTarget(camera, &m, time);
}

void NativeSetCameraSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID spline = call.God(0);
    call.Return();
    // The spline is handed on by name and is not looked up here, so an unknown name is the hook's
    // to handle.
    if (GameEntity* camera = CameraOwner(owner); camera && g_services.setCameraSpline)
        g_services.setCameraSpline(camera, spline);
}

void NativeSetHudVisible(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const bool v = call.Int(0) != 0;
    call.Return();
    // A missing hudExists hook counts as no HUD, so nothing is touched.
    if (!g_services.hudExists || !g_services.hudExists() || !g_services.setHudElementVisible) return;
    // Missing mode and variant hooks read as 0. With both at 0 and the switch on, elements 3, 29
    // and 122 are shown and 106 to 115 are hidden.
    const int mode = g_services.hudModeWord ? g_services.hudModeWord() : 0;
    const int variant = g_services.hudVariantWord ? g_services.hudVariantWord() : 0;
    g_services.setHudElementVisible(variant != 0 ? 97 : 3, v);
    g_services.setHudElementVisible(29, v);
    g_services.setHudElementVisible(122, v);
    // The multiplayer elements follow the mode word, not the switch.
    for (int element = 106; element <= 115; ++element) g_services.setHudElementVisible(element, mode != 0);
    // In mode 0 element 144 keeps whatever state it had.
    if (mode != 0) g_services.setHudElementVisible(144, v);
}

// The script speaks in seconds, the hook in sixtieths of a second: 0.5 seconds becomes 30 steps,
// and a rate of 30 per second becomes 0.5 per step. The amplitude is not scaled.
void NativeCameraShake(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float amplitude = call.Float(0);
    const float seconds = call.Float(1);
    const float rate = call.Float(2);
    call.Return();
    if (GameEntity* p = LocalPlayer(); p && g_services.cameraShake)
        g_services.cameraShake(p, amplitude, seconds * 60.0f, rate / 60.0f);
}

void NativePlayerShock(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    const float strength = call.Float(1);
    call.Return();
    if (GameEntity* p = LevelGlobalGet(slot); p && g_services.shock) g_services.shock(p, strength);
}
