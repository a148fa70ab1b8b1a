/*
 * Gives the entity, renderer, script and level-end code their access to the player, its camera and
 * its view weapon. The four installers fill separate entries, so their order among themselves does
 * not matter. The service tables are edited in place, and their functions look the player or
 * camera up again at each call. A null or non-player entity leads to no action or an empty answer.
 */
#include "game/player_combat_wiring.h"

#include "actors/player/camera_entity.h"
#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "framework/level_load.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rw_frame.h"
#include "render/renderer_hooks.h"
#include "script/natives/effects/script_particle_natives.h"
#include "script/natives/player/script_player_camera_natives.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"

#include <algorithm>

namespace {

// The common guard of the player functions: null in or not a player gives null out.
PlayerEntity* AsPlayer(GameEntity* e) { return e ? e->AsPlayerEntity() : nullptr; }

// Needs a non-null player; callers test that first.
bool OnMountedWeapon(const PlayerEntity* p) {
    return p->m_onMountedWeapon || p->m_state == PlayerEntity::eMountedWeapon;
}

// Gives null when the player has no camera or its camera is not a CameraEntity.
CameraEntity* CameraOf(PlayerEntity* p) { return p ? dynamic_cast<CameraEntity*>(p->m_cameraEntity) : nullptr; }

void InstallCamera() {
    PlayerEntityServices& player = GetPlayerEntityServices();
    player.createCamera = [](PlayerEntity* owner, const RwV3d& at, float radius) -> PlayerCamera* {
        return CameraEntity::Create(at, owner, radius);
    };
    player.destroyCamera = [](PlayerCamera* camera) {
        // The player holds its camera as a PlayerCamera, so it is cast back to the entity class
        // before the entity system destroys it.
        if (auto* c = dynamic_cast<CameraEntity*>(camera)) GameEntity::Destroy(c, 0);
    };
}

void InstallView() {
    RendererHooks& r = GetRendererHooks();
    // On a mounted weapon the weapon is the view model, body or none and
    // whatever the hands hold (they put their own weapon away to take it).
    r.playerHasViewModel = [](GameEntity* e) {
        PlayerEntity* p = AsPlayer(e);
        return p && (p->m_body.Get() != nullptr || OnMountedWeapon(p));
    };
    r.playerDrawsViewModel = [](GameEntity* e) {
        PlayerEntity* p = AsPlayer(e);
        // Death is tested before the mounted weapon, so a player who dies while manning one stops
        // drawing it.
        if (!p || p->m_state == PlayerEntity::eDead) return false;
        if (OnMountedWeapon(p)) return true;
        PlayerWeapon* w = p->CurrentWeapon();
        // On foot, a weapon in the current slot is not enough; it must also be marked equipped.
        return w && w->equipped;
    };
    r.playerFieldOfView = [](GameEntity* e) {
        PlayerEntity* p = AsPlayer(e);
        return p ? p->m_fov : 0.0f;
    };
    // The view weapon is drawn at the trigger's own field of view.
    r.playerWeaponViewFieldOfView = [](GameEntity* e) {
        PlayerEntity* p = AsPlayer(e);
        PlayerTrigger* t = p ? p->Trigger() : nullptr;
        // Without a trigger the player's own field of view serves, and without a player 0.
        return t ? t->m_fovTan : p ? p->m_fov : 0.0f;
    };
    r.playerViewWeaponWorld = [](GameEntity* e) {
        PlayerEntity* p = AsPlayer(e);
        return p ? p->GetViewWeaponWorld() : nullptr;
    };
    r.renderViewWeapon = [](GameEntity* e, RwCamera* camera) {
        if (PlayerEntity* p = AsPlayer(e)) p->RenderViewWeapon(camera);
    };
}

void InstallNatives() {
    PlayerCameraNativeServices& n = GetPlayerCameraNativeServices();
    n.setStance = [](GameEntity* e, int stance) {
        if (PlayerEntity* p = AsPlayer(e)) p->SetStance(stance);
    };
    // The script gives a percentage; the player keeps a fraction.
    n.setHealthPercentage = [](GameEntity* e, float percent) {
        // The clamp keeps odd script values in range: 25 becomes 0.25, 150 becomes 1.0 and -10
        // becomes 0.0.
        if (PlayerEntity* p = AsPlayer(e)) p->SetHealthFraction(std::clamp(percent / 100.0f, 0.0f, 1.0f));
    };
    n.setDamageDisabled = [](GameEntity* e, bool disabled) {
        if (PlayerEntity* p = AsPlayer(e)) p->m_invulnerable = disabled ? 1 : 0;
    };
    n.setConfined = [](GameEntity* e, int value) {
        if (PlayerEntity* p = AsPlayer(e)) p->m_confinedArea = value;
    };
    n.setStealthNotice = [](GameEntity* e, bool on) {
        if (PlayerEntity* p = AsPlayer(e)) p->m_stealth = on ? 1 : 0;
    };
    n.setLadderMovement = [](GameEntity* e, bool on) {
        if (PlayerEntity* p = AsPlayer(e)) p->m_ladderMovement = on ? 1 : 0;
    };
    n.resetCameraZoom = [](GameEntity* e) {
        PlayerEntity* p = AsPlayer(e);
        PlayerTrigger* t = p ? p->Trigger() : nullptr;
        if (!t) return;
        // The trigger's value is the unzoomed one. Player and camera each keep a copy, so both are
        // set, or they would disagree.
        p->m_fov = t->m_fovTan;
        if (p->m_cameraEntity) p->m_cameraEntity->SetFieldOfView(p->m_fov);
    };
    n.shock = [](GameEntity* e, float strength) {
        if (PlayerEntity* p = AsPlayer(e)) p->Shock(strength, 1.0f);
    };
    n.cameraShake = [](GameEntity* e, float amplitude, float frames, float decay) {
        if (CameraEntity* c = CameraOf(AsPlayer(e))) c->Shake(amplitude, frames, decay);
    };
    n.setCameraMode = [](GameEntity* e, int mode) {
        // The entity goes to CameraEntity::Of as it is, not narrowed to a player first as for
        // cameraShake.
        CameraEntity* c = CameraEntity::Of(e);
        if (!c) return;
        c->SetMode(mode);
        // The owner's view smoothing starts again.
        if (PlayerEntity* p = c->Owner()) p->m_lookState = PlayerEntity::LookState{};
    };
    n.setCameraAlignTarget = [](GameEntity* e, const RwMatrix* target, float time) {
        CameraEntity* c = CameraEntity::Of(e);
        if (!c || !target) return;
        // A time of exactly 1.0 means a jump made at once. Any other value only stores the target
        // and the speed, and the call returns with the camera still where it was.
        if (time != 1.0f) {
            c->SetAlignTarget(*target);
            c->m_speed = time;
            return;
        }
        RwFrame* frame = c->GetRootFrame();
        if (!frame) return;
        *RwFrameGetMatrix(frame) = *target;
        // The matrix was written directly, so the frame must be marked changed before its world
        // matrix is read; otherwise the alignment could use the old place.
        RwFrameUpdateObjects(frame);
        c->AlignToPoint(*RwFrameGetLTM(frame));
        // The jump is already complete, so the arrival message is posted here.
        c->PostArrival("IHaveArrived");
    };
    n.setCameraSpline = [](GameEntity* e, GodID spline) {
        if (CameraEntity* c = CameraEntity::Of(e)) c->m_spline = SplinePath::FromNamedObject(spline);
    };
    n.showPain = [](GameEntity* toward) { GetLevelShell().ShowHitIndicator(toward, nullptr); };
    n.hudExists = [] { return GetLevelShell().HasHud(); };
    n.setHudElementVisible = [](int element, bool visible) { GetLevelShell().SetElementVisible(element, visible); };
    n.hudModeWord = [] { return GetLevelShell().HudModeWord(); };
    n.hudVariantWord = [] { return GetLevelShell().HudVariantWord(); };
    // A shell impact the script plays near the local player shocks it.
    GetScriptParticleServices().shockPlayer = [](float strength, float shakeSize) {
        // This hook names no entity, so the player is taken from global slot 0. Unlike the shock
        // native, which passes a fixed 1.0, it hands on the caller's shake size.
        if (PlayerEntity* p = AsPlayer(LevelGlobalGet(0))) p->Shock(strength, shakeSize);
    };
}

// The level's end keeps what the local player carries for the next level.
void InstallCarryOver() {
    // Returns false with the output untouched when there is no local player, so the caller can
    // tell that nothing was stored.
    SetCarryOverSource([](CarryOverState* out) {
        PlayerEntity* p = AsPlayer(LevelGlobalGet(0));
        if (!p) return false;
        p->StoreCarryOverState(out);
        return true;
    });
}

}  // namespace

void InstallPlayerCombatWiring() {
    InstallCamera();
    InstallView();
    InstallNatives();
    InstallCarryOver();
}
