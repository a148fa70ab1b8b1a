// The player in a tank: the seat, the switch between the three views (the
// gun sight on the turret, out of the hatch, the chase camera) behind a
// short fade, and the placing of the player's frame and of the chase
// camera for the view in use.
#include "actors/vehicles/tank_entity.h"

#include "actors/player/game_input_block.h"
#include "actors/player/player_entity.h"
#include "core/math_routines.h"
#include "framework/level_sections.h"
#include "framework/run_state.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "platform/rw/rw_frame.h"
#include "render/fade.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/level_globals.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadiansPerDegree = 0.0174533f;
constexpr float kFadeSeconds = 0.25f;
constexpr float kFadeFrames = 15.0f;
constexpr std::uint64_t kPlayerNoViewSwitchFlag = 0x200;
constexpr int kViewInputNext = 9;
constexpr int kViewInputBack = 10;
constexpr int kZoomInput = 6;
constexpr float kAimRaise = 75.0f;
constexpr float kLineMargin = 20.0f;
constexpr float kCameraStiffness = 0.02f;
constexpr float kCameraStiffnessZoomed = 0.08f;
constexpr float kCameraLimit = 1000.0f;
constexpr float kCameraDamping = 0.6f;

// Shared by every tank: one player switches at a time.
struct ViewSwitch {
    int phase = 0;  // 0 idle, 1 fading out, 2 fading in
    float elapsed = 0.0f;
    int pending = 0;
};
// File-scope: shared by every tank: one player switches views at a time.
ViewSwitch g_switch;

// Dead, or with game input blocked, the player switches nothing.
bool CannotAct(const PlayerEntity* player) {
    return player->m_dead || !(player->m_health > 0.0f) || GameInputBlock != 0;
}

RwV3d Turned(const RwMatrix& m, const RwV3d& v) {
    return RwV3d{v.x * m.right.x + v.y * m.up.x + v.z * m.at.x, v.x * m.right.y + v.y * m.up.y + v.z * m.at.y,
                 v.x * m.right.z + v.y * m.up.z + v.z * m.at.z};
}

}  // namespace

int TankEntity::ViewSwitchPhase() { return g_switch.phase; }
void TankEntity::ResetViewSwitch() { g_switch = ViewSwitch{}; }

// --- Seat ---

void TankEntity::AttachDriver(PlayerEntity* player) {
    VehicleEntity::AttachDriver(player);
    if (!player) return;
    // The player sits inside, under the gun sight.
    ShowTurret(0);
    g_switch = ViewSwitch{};
    player->m_vehicleView = 0;
    m_defaultFov = player->m_fov;
    m_viewInputsHeld = 0;
}

void TankEntity::DetachDriver() {
    if (PlayerEntity* player = DriverPlayer()) {
        player->m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
        player->m_vehicleView = 0;
    }
    m_turretInput = m_gunInput = 0.0f;
    VehicleEntity::DetachDriver();
    ShowTurret(1);
}

// --- Views ---

void TankEntity::HandleWorldCollision(float dt) {
    VehicleEntity::HandleWorldCollision(dt);
    PlayerEntity* player = SeatedLocalPlayer();
    if (!player) return;
    RunViewSwitch(player);
    switch (player->m_vehicleView) {
    case 0: PlaceGunSightView(player); break;
    case 2: PlaceChaseCamera(player, dt); break;
    default: break;  // out of the hatch the frame rides the turret bone
    }
}

void TankEntity::PostUpdate(float dt) {
    VehicleEntity::PostUpdate(dt);
    PlayerEntity* player = SeatedLocalPlayer();
    if (player && player->m_vehicleView == 2) {
        AimChaseCamera(player);
        return;
    }
    if (!player || player->m_vehicleView != 1) return;
    RwFrame* frame = player->GetRootFrame();
    RwFrame* parent = GetRootFrame();
    const RwMatrix* bones = HasState(eEntityScanned) && m_turretBone >= 0 ? GetBoneMatrices() : nullptr;
    if (!frame || !parent || !bones) return;
    // The turret bone's place in the vehicle's frame, where the seat hangs.
    RwMatrix inverse, local;
    if (!RwMatrixInvert(&inverse, RwFrameGetLTM(parent))) return;
    RwMatrixMultiply(&local, &bones[m_turretBone], &inverse);
    *RwFrameGetMatrix(frame) = local;
    RwFrameUpdateObjects(frame);
}

void TankEntity::RunViewSwitch(PlayerEntity* player) {
    const bool next = player->ReadInput(kViewInputNext) > 0.0f;
    const bool back = player->ReadInput(kViewInputBack) > 0.0f;
    const int held = (next ? 1 : 0) | (back ? 2 : 0);
    const int pressed = held & ~m_viewInputsHeld;
    m_viewInputsHeld = held;
    if (g_switch.phase == 1) {
        g_switch.elapsed += 1.0f;
        if (g_switch.elapsed >= kFadeFrames) {
            ApplyView(player, g_switch.pending);
            StartFade(0, kFadeSeconds);
            g_switch.phase = 2;
            g_switch.elapsed = 0.0f;
        }
        return;
    }
    if (g_switch.phase == 2) {
        g_switch.elapsed += 1.0f;
        if (g_switch.elapsed >= kFadeFrames) g_switch = ViewSwitch{};
        return;
    }
    if (RunState & (eRunQuitRequested | eRunNextLevelRequested)) return;
    if (CannotAct(player) || (player->m_flags & kPlayerNoViewSwitchFlag)) return;
    const int view = player->m_vehicleView;
    int wanted = view;
    if (pressed & 1) {
        if (view == 0) wanted = 2;
        else if (view == 2) wanted = 1;
    } else if ((pressed & 2) && !next) {
        if (view == 1) wanted = 2;
        else if (view == 2) wanted = 0;
    }
    if (wanted == view) return;
    g_switch.phase = 1;
    g_switch.elapsed = 0.0f;
    g_switch.pending = wanted;
    StartFade(1, kFadeSeconds);
}

int TankEntity::GunWeaponType() const {
    VehicleTrigger* t = CreatingTrigger();
    return t && t->gunFlag == 1 ? kAltGunWeaponType : kGunWeaponType;
}

void TankEntity::ApplyView(PlayerEntity* player, int view) {
    VehicleTrigger* t = CreatingTrigger();
    ShowTurret(view == 0 ? 0 : 1);
    // The gun sight and the chase camera work the tank gun; out of the
    // hatch the player has the weapon he carried in.
    player->TakeWeaponInHand(view == 1 ? static_cast<int>(player->m_weaponBeforeVehicle) : GunWeaponType());
    player->SetWeaponEnabled(view == 2 ? 0 : 1, 0);
    LevelShell& shell = GetLevelShell();
    if (view == 0) {
        m_seatWord = t ? static_cast<float>(t->seatValue) : 0.0f;
    } else {
        m_seatWord = kOutsideSeatWord;
    }
    if (view == 2) {
        m_cameraState[0] = m_cameraState[1] = m_cameraState[2] = 0.0f;
        m_cameraSnap = 1;
    }
    if (view == 1) {
        // Out of the hatch the player aims from where the turret points.
        m_playerAim[0] = m_playerAim[1] = m_playerAim[2] = m_playerAim[3] = m_playerAim[4] = 0.0f;
        m_cameraAim[0] = m_turretYaw;
    }
    player->m_vehicleView = view;
    if (shell.HasHud()) shell.EnterVehicleMode(view == 1 ? 0 : 1);
    // The zoom spring starts again from rest with the field of view.
    m_cameraAim[1] = 0.0f;
    RestorePlayerView();
}

void TankEntity::PlaceGunSightView(PlayerEntity* player) {
    RwFrame* frame = player->GetRootFrame();
    VehicleTrigger* t = CreatingTrigger();
    if (!frame || !t) return;
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d pitchAxis{1.0f, 0.0f, 0.0f}, yawAxis{0.0f, 1.0f, 0.0f};
    RwMatrixRotate(&m, &pitchAxis, m_gunPitch, rwCOMBINEREPLACE);
    RwMatrixRotate(&m, &yawAxis, m_turretYaw, rwCOMBINEPOSTCONCAT);
    const float yaw = m_turretYaw * kRadiansPerDegree;
    m.pos = RwV3d{t->seatOffset2.x + t->turretSeatRadius * std::cos(yaw), t->seatOffset2.y,
                  t->seatOffset2.z + t->turretSeatRadius * std::sin(yaw)};
    *RwFrameGetMatrix(frame) = m;
    RwFrameUpdateObjects(frame);
}

void TankEntity::PlaceChaseCamera(PlayerEntity* player, float dt) {
    const RwMatrix* bones = HasState(eEntityScanned) && m_turretBone >= 0 ? GetBoneMatrices() : nullptr;
    const RwMatrix* root = GetRootLTM();
    if (!root) return;
    const RwMatrix turret = bones ? bones[m_turretBone] : *root;
    const bool zoomed = player->ReadInput(kZoomInput) > 0.0f;
    const RwMatrix* playerFrame = player->GetRootLTM();
    const RwMatrix& axes = zoomed && playerFrame ? *playerFrame : turret;
    const RwV3d offset = Turned(axes, RwV3d{0.0f, 400.0f, -kCameraDistance});
    const RwV3d aim{turret.pos.x, turret.pos.y + kAimRaise, turret.pos.z};
    RwV3d wanted{turret.pos.x + offset.x, turret.pos.y + offset.y, turret.pos.z + offset.z};
    // The world shortens the camera's reach.
    RwV3d d{wanted.x - aim.x, wanted.y - aim.y, wanted.z - aim.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    float wantedDistance = kCameraDistance;
    if (length > 0.0f) {
        const float k = (length + kLineMargin) / length;
        RwLine line{aim, RwV3d{aim.x + d.x * k, aim.y + d.y * k, aim.z + d.z * k}};
        for (int slot = 0; slot < kSectionSlots; ++slot) {
            RpWorld* world = SlotCollisionWorld(slot);
            if (!world) continue;
            SegmentHit hit;
            if (WorldCollisionQuery(world, &line, &hit, 0, 0, eSurfaceSkipIfAny)) {
                const float free = hit.t * (length + kLineMargin) - kLineMargin;
                wantedDistance = std::min(wantedDistance, std::max(0.0f, free) * kCameraDistance / length);
            }
        }
    }
    m_cameraDistance[2] = wantedDistance;
    const float stiffness = zoomed ? kCameraStiffnessZoomed : kCameraStiffness;
    if (m_cameraSnap)
        m_cameraDistance[0] = wantedDistance;
    else
        SpringStepTimed(&m_cameraDistance[0], &m_cameraDistance[1], wantedDistance, stiffness, kCameraDamping,
                        kCameraLimit, dt);
    // The wanted point pulled in to the smoothed free distance.
    const float share = std::clamp(m_cameraDistance[0] / kCameraDistance, 0.0f, 1.0f);
    const float point[3] = {aim.x + d.x * share, aim.y + d.y * share, aim.z + d.z * share};
    for (int i = 0; i < 3; ++i) {
        if (m_cameraSnap)
            m_cameraPosition[i] = point[i];
        else
            SpringStepTimed(&m_cameraPosition[i], &m_cameraState[i], point[i], stiffness, kCameraDamping,
                            kCameraLimit, dt);
    }
    m_cameraSnap = 0;
}

void TankEntity::AimChaseCamera(PlayerEntity* player) {
    // From where the chase camera has got to, along the main gun (the
    // turret's facing without a fire point).
    RwMatrix gun;
    RwV3d along{0.0f, 0.0f, 1.0f};
    if (GetFirePointMatrix(0, &gun)) {
        along = gun.at;
    } else if (const RwMatrix* bones = HasState(eEntityScanned) && m_turretBone >= 0 ? GetBoneMatrices() : nullptr) {
        along = bones[m_turretBone].at;
    } else if (const RwMatrix* root = GetRootLTM()) {
        along = root->at;
    }
    RwMatrix& camera = player->m_chaseCamera;
    camera.pos = RwV3d{m_cameraPosition[0], m_cameraPosition[1], m_cameraPosition[2]};
    MatrixLookAlong(&camera, &along);
}
