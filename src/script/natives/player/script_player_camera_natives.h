#pragma once
// The natives that steer the player, the game camera and the HUD's
// switches: stance, health, damage, confinement, stealth notice, the
// player slots and their AI objects, the camera's mode, glide target and
// spline, the camera shake, the player's shock, the pain indicator and the
// HUD's visibility. What they reach above the script run-time goes through
// the services below, which the game installs.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "script/natives/core/script_natives.h"

class GameEntity;

struct PlayerCameraNativeServices {
    // The player's own operations (none without a player).
    void (*setStance)(GameEntity* player, int stance) = nullptr;
    void (*setHealthPercentage)(GameEntity* player, float percent) = nullptr;
    void (*setDamageDisabled)(GameEntity* player, bool disabled) = nullptr;
    void (*setConfined)(GameEntity* player, int value) = nullptr;
    void (*setStealthNotice)(GameEntity* player, bool on) = nullptr;
    void (*setLadderMovement)(GameEntity* player, bool on) = nullptr;
    void (*resetCameraZoom)(GameEntity* player) = nullptr;
    void (*shock)(GameEntity* player, float strength) = nullptr;
    // The player's camera: its shake (frames, amplitude per frame).
    void (*cameraShake)(GameEntity* player, float amplitude, float frames, float decay) = nullptr;
    // A camera entity's mode (its previous one kept), its glide target with
    // the align time (1.0 snaps), and the spline it rides.
    void (*setCameraMode)(GameEntity* camera, int mode) = nullptr;
    void (*setCameraAlignTarget)(GameEntity* camera, const RwMatrix* target, float time) = nullptr;
    void (*setCameraSpline)(GameEntity* camera, GodID spline) = nullptr;
    // The HUD: the pain indicator toward an entity, whether there is one,
    // an element's visibility, and its mode and variant words.
    void (*showPain)(GameEntity* toward) = nullptr;
    bool (*hudExists)() = nullptr;
    void (*setHudElementVisible)(int element, bool visible) = nullptr;
    int (*hudModeWord)() = nullptr;
    int (*hudVariantWord)() = nullptr;
};
PlayerCameraNativeServices& GetPlayerCameraNativeServices();

// A camera entity's kind bits.
constexpr std::uint32_t kCameraEntityKind = 0x100000;
bool IsCameraEntity(const GameEntity* entity);

void NativeSetPlayerPosture(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPlayerPosture(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPlayerEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPlayerAIObject(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetPlayerHealthPercentage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDisablePlayerDamage(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetPlayerConfined(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlayerStealthMessageActive(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetLadderMovement(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeResetCameraZoom(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetPlayerBumpRadius(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCausePlayerPainOnHUD(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCameraMode(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCameraAlignTargetFromNamedPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCameraSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetHudVisible(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCameraShake(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlayerShock(ObjectHandle owner, const ScriptNativeRecord* record);
