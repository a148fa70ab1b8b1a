// The tank's creation, its turret and gun, its weapons, hatches, target
// zone and turret tracking.
#include "actors/tank_entity.h"

#include "actors/player_entity.h"
#include "actors/player_weapon.h"
#include "actors/player_weapon_defs.h"
#include "actors/pose_bone_turn.h"
#include "ai/squad.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "core/profile_block.h"
#include "levelobjects/level_sound.h"
#include "levelobjects/shell_gameplay_tables.h"
#include "levelobjects/vehicle_trigger.h"
#include "actors/projectile_manager.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "render/particle_systems.h"
#include "script/named_asset.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_pose.h"
#include "world/animation/attach_points.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"
#include "world/banks/render_parts.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr float kRadiansPerDegree = 0.0174533f;
// Cosine of about 8 degrees. Inside that angle TrackingTurn eases the turret input down from full
// to nothing.
constexpr float kAimedCos = 0.99f;
// Compared in TrackingTilt with a difference of two sines, so it stands for about 5 degrees near
// the horizon.
constexpr float kTiltBand = 0.087f;
constexpr float kMotorDeadZone = 0.1f;
constexpr float kCentreStep = 0.05f;
constexpr float kCentreDone = 0.001f;
// Time counts in sixtieths of a second here (Update divides dt by 60), so a hatch with a target of
// 1 takes half a second to open.
constexpr float kHatchFrames = 30.0f;
constexpr int kRecoilFrames = 60;
constexpr int kDifficultySpreadRow = 5;
constexpr std::uint64_t kDestroyedFlag = 0x200;

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const RwV3d& v) { return std::sqrt(Dot(v, v)); }
// A vector that points almost straight up or down has no heading and gives zero. The products made
// from it in TrackingTurn are then zero too, and no turn is asked for.
RwV3d Flat(const RwV3d& v) {
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    return l > 1e-6f ? RwV3d{v.x / l, 0.0f, v.z / l} : RwV3d{0.0f, 0.0f, 0.0f};
}

// An angle in [0, 360) as a signed one in (-180, 180].
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }
// Brings any angle into [0, 360). The last test is needed because a tiny negative remainder plus
// 360 rounds to exactly 360.0f, which lies outside the range.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d >= 360.0f ? 0.0f : d;
}

// The mask keeps 31 bits. The largest values round up to 2147483648 as a float, so the result can
// be exactly 1 and the spread below can reach its full limit on both sides.
float RandomUnit() { return static_cast<float>(RpRandom() & 0x7fffffff) * (1.0f / 2147483648.0f); }
float RandomSpread(float limit) { return (RandomUnit() * 2.0f - 1.0f) * limit; }

// Whole degrees drawn from [lo, hi], with a random sign.
float DrawWobble(int lo, int hi) {
    // Both ends can be drawn: for 6 to 10 the span is 5, the remainder is 0 to 4 and the angle is
    // 6 to 10. A second draw picks the sign.
    const int span = hi - lo + 1;
    const float angle = static_cast<float>(lo + static_cast<int>(RpRandom() % static_cast<std::uint32_t>(span)));
    return (RpRandom() & 1u) ? -angle : angle;
}

// Codes 0, 1 and 2 are the negative x, y and z axes, and 3, 4 and 5 the positive ones. Code 4, for
// example, gives remainder 1 and sign +1, which is +y.
RwV3d HatchAxis(int code) {
    const float s = code >= 3 ? 1.0f : -1.0f;
    switch (code % 3) {
    case 0: return RwV3d{s, 0.0f, 0.0f};
    case 1: return RwV3d{0.0f, s, 0.0f};
    default: return RwV3d{0.0f, 0.0f, s};
    }
}

// Turns the three rows of a matrix about an axis through its position.
void RotateRows(RwMatrix* m, const RwV3d& axis, float degrees) {
    // The axis may be a row of the same matrix, as FireFrom passes it. That works because the
    // rotation is built from the axis before any row is written back.
    if (degrees == 0.0f) return;
    RwMatrix r;
    RwMatrixSetIdentity(&r);
    RwMatrixRotate(&r, &axis, degrees, rwCOMBINEREPLACE);
    RwV3d rows[3] = {m->right, m->up, m->at};
    TransformVectors(rows, rows, 3, &r);
    m->right = rows[0];
    m->up = rows[1];
    m->at = rows[2];
}

// Turns the matrix to look at a point, keeping its position.
void LookAtPoint(RwMatrix* m, const RwV3d& point) {
    // A point almost on top of the matrix gives no usable direction, so the old orientation stays.
    // The position is copied first because the call below rewrites the matrix it comes from.
    const RwV3d d{point.x - m->pos.x, point.y - m->pos.y, point.z - m->pos.z};
    if (Length(d) < 1e-4f) return;
    const RwV3d pos = m->pos;
    MatrixFromAtVector(m, &pos, &d);
    m->pos = pos;
}

// Runs as a procedural play on the tank's animation. The vehicle's driving pose is written first
// and the turret, gun and hatches are turned on top of it, so the order matters. The init call
// does the vehicle's part alone.
void TankPoseProcedure(AnimObject* object, AnimInterpolator* interpolator, GameEntity* owner, int init) {
    TankEntity* tank = owner ? owner->AsTankEntity() : nullptr;
    if (!tank || !object || !interpolator || !interpolator->pose) return;
    if (!VehicleEntity::DrivePoseCallback(object, interpolator, init) || init) return;
    tank->PoseTurretAndGun(*interpolator->pose);
}

// The flying model of a weapon's shell: the clump its data record names
// (the weapon's own copy is an atomic, and a shell flies a clump).
RpClump* ShellClump(VehicleTrigger* trigger, int weapon) {
    const VehicleDataRecord data = VehicleEntity::ReadDataRecord(trigger ? trigger->VehicleData() : nullptr);
    if (weapon < 0 || weapon >= 4 || data.shellModel[weapon].IsNone()) return nullptr;
    GodRefEntry entry;
    entry.id = data.shellModel[weapon];
    return GetClumpOfRefRef(entry);
}

// The aim jitter of the weapon in the player's hand at his stance (the
// zoomed one while zoomed); 0 without a weapon.
float PlayerShotSpread(const PlayerEntity* player) {
    const PlayerWeapon* w = player->CurrentWeapon();
    const PlayerWeaponDef* d = w ? w->def : nullptr;
    if (!d) return 0.0f;
    // The stance indexes the jitter tables, so it is held within their kStances entries.
    const int s = std::clamp(static_cast<int>(player->m_stance), 0, kStances - 1);
    return player->m_zoomed ? d->zoomAimJitter[s] : d->aimJitter[s];
}

const EntityClassSizeRegistrar g_size("TankEntity", VehicleEntity::kConsoleSize, sizeof(TankEntity));

}  // namespace

// --- Creation ---

std::uint32_t TankEntity::SideWordOf(int nationality) {
    // A nationality without a side word stays 0, which Init takes as a sign to leave the kind word
    // as the vehicle's set-up made it. Any other word loses bit 0x80 and gains the tank's class
    // bit.
    const std::uint32_t word = VehicleEntity::SideWordOf(nationality);
    return word ? (word & ~0x80u) | kClassBit : 0;
}

// Builds the tank in memory from the entity allocator, so a failed tank must go back through
// GameEntity::Destroy and not delete. Failure shows in the creation-failed state; the value Init
// returns is not looked at.
TankEntity* TankEntity::Create(VehicleTrigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = GameEntity::Allocate(kConsoleSize, (trigger->Flags() & kTriggerFlagMayEvict) ? 1 : 0,
                                        trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* tank = new (memory) TankEntity();
    tank->Init(trigger);
    if (tank->HasState(eEntityCreationFailed)) {
        GameEntity::Destroy(tank, 0);
        return nullptr;
    }
    const RwV3d& p = tank->m_body.matrix.pos;
    HostLog("tank '%s': created at (%.0f, %.0f, %.0f), control mode %d, hit points %d, armour %d\n", tank->m_name,
            p.x, p.y, p.z, trigger->controlMode, tank->m_hitPoints, tank->m_armour);
    return tank;
}

TankEntity::~TankEntity() = default;

int TankEntity::Init(VehicleTrigger* trigger) {
    const VehicleDataRecord data = ReadDataRecord(trigger->VehicleData());
    // The zone and the tracking start cleared before the vehicle's set-up,
    // which starts the tank's script: what the script's start sets stays.
    ClearRestrictedTargetZone();
    m_trackAsset = GodID{};
    m_tracking = m_centring = 0;
    VehicleEntity::Init(trigger);
    m_dataWord = data.dataWord;
    // Must come after the vehicle's set-up and before the squad step below, which depends on the
    // new kind.
    if (const std::uint32_t word = SideWordOf(data.nationality)) SetKindWord(word);
    // The squads sort their members by kind: the tank joins again as one.
    if (m_ai.m_squad) {
        m_ai.LeaveSquad();
        Squad::AssignEntity(this);
    }
    m_turretArc = trigger->turretArc;
    m_seatWord = static_cast<float>(trigger->seatValue);
    m_turretMotorOn = m_gunMotorOn = 0;
    m_turretYaw = m_gunPitch = m_turretInput = m_gunInput = 0.0f;
    std::memset(m_playerAim, 0, sizeof m_playerAim);
    std::memset(m_cameraPosition, 0, sizeof m_cameraPosition);
    std::memset(m_cameraState, 0, sizeof m_cameraState);
    m_cameraSnap = 0;
    m_cameraDistance[0] = m_cameraDistance[2] = kCameraDistance;
    m_cameraDistance[1] = m_cameraDistance[3] = 0.0f;
    m_cameraAim[0] = m_cameraAim[1] = 0.0f;
    m_centreSprings[0] = m_centreSprings[1] = 0.0f;
    m_viewInputsHeld = 0;

    RpClump* clump = m_renderClump.Get();
    // Without a clump or hierarchy every bone index is -1. The turret and gun code tests for this:
    // a tank with a gun bone but no turret bone turns its whole hull instead.
    RpHAnimHierarchy* h = clump ? ClumpGetAnimHierarchy(clump) : nullptr;
    auto bone = [h](int id) { return h ? RpHAnimIDGetIndex(h, id) : -1; };
    m_turretBone = bone(kTurretBoneId);
    m_gunBone = bone(kGunBoneId);
    for (int i = 0; i < kHatches; ++i) {
        m_hatches[i] = TankHatch{};
        m_hatches[i].bone = bone(kHatchBoneIds[i]);
    }
    SetupFirePoints();
    m_body.differential = 0;
    m_displayBody.differential = 0;
    // The tilt the wreck will show is drawn once here, so it holds still from frame to frame. The
    // turret leans 6 to 10 degrees and the gun twists 15 to 40, either way. The bone indices are
    // copied, so they must be found first.
    m_turretWobble = TankWobble{m_turretBone, DrawWobble(6, 10), {1.0f, 0.0f, 1.0f}};
    m_gunWobble = TankWobble{m_gunBone, DrawWobble(15, 40), {0.0f, 1.0f, 0.0f}};
    return 1;
}

// Keeps a tag for the first three weapons only when the model really has that attach point, else
// 0. The fourth weapon's fire point is left as it was.
void TankEntity::SetupFirePoints() {
    RpClump* clump = m_renderClump.Get();
    for (int i = 0; i < 3; ++i) {
        const bool present = clump && AttachPointFind(clump, kFirePointTags[i]);
        m_weapons.weapons[i].firePoint = present ? kFirePointTags[i] : 0;
    }
}

// --- Per frame ---

void TankEntity::PreUpdate(float dt) {
    // Starts the pose procedure on a layer of its own. Once m_drivePlay holds a valid handle,
    // later frames skip this block.
    if (m_drivePlay == 0 && m_anim) {
        m_anim->PushLayer(0.0f);
        const PlayHandle play = m_anim->PlayProcedural(TankPoseProcedure, 1.0f, 1.0f);
        if (play != kNoPlayHandle && play != kNoFreePlaySlot) {
            m_drivePlay = play;
            const int layer = m_anim->NewestLayer();
            if (layer >= 0) m_anim->Layer(layer).flags &= ~kAnimLayerNew;
        }
    }
    AdvanceHatches(dt);
    m_ai.SelectModeDistance();
}

// Moves each open hatch towards its target and each closed one back to 0, from either side, since
// a target may be negative. The min and max stop the last step from overshooting. A dt that is
// zero, negative or not a number moves nothing.
void TankEntity::AdvanceHatches(float dt) {
    if (!(dt > 0.0f)) return;
    const float step = dt / kHatchFrames;
    for (TankHatch& h : m_hatches) {
        if (h.open)
            h.current = h.current < h.target ? std::min(h.current + step, h.target)
                                             : std::max(h.current - step, h.target);
        else
            h.current = h.current > 0.0f ? std::max(h.current - step, 0.0f) : std::min(h.current + step, 0.0f);
    }
}

void TankEntity::PoseTurretAndGun(AnimPose& pose) {
    // A wreck drops its aim and inputs and shows the fixed tilt drawn in Init. Otherwise the
    // turret yaws about y and the gun pitches about x, and only when the model has both bones.
    const bool destroyed = (m_flags & kDestroyedFlag) && GetDestructionId() == -1;
    if (destroyed) {
        m_turretYaw = m_gunPitch = m_turretInput = m_gunInput = 0.0f;
        for (const TankWobble* w : {&m_turretWobble, &m_gunWobble})
            PoseTurnBone(pose, w->bone, RwV3d{w->axis[0], w->axis[1], w->axis[2]}, w->angle, true);
    } else if (m_turretBone >= 0 && m_gunBone >= 0) {
        PoseTurnBone(pose, m_turretBone, RwV3d{0.0f, 1.0f, 0.0f}, m_turretYaw, true);
        PoseTurnBone(pose, m_gunBone, RwV3d{1.0f, 0.0f, 0.0f}, m_gunPitch, true);
    }
    for (const TankHatch& h : m_hatches) {
        // A closed hatch needs no turn, and a zero target would divide by zero below. The turn is
        // the opened share of the full angle: current 0.5 of target 1 with angle 90 gives 45
        // degrees.
        if (h.bone < 0 || h.current == 0.0f || h.target == 0.0f) continue;
        // The hatch turns from the bone's rest rotation the driving layer
        // wrote (a zero rest entry would be no rotation at all).
        PoseTurnBone(pose, h.bone, HatchAxis(h.axis), h.current / h.target * h.angle, false);
    }
}

// The order carries the input through one frame: tracking writes the turret and gun inputs, the
// local driver's aim smooths them, and the end of the method turns them into angles. Centring
// replaces that last part, so inputs have no effect on the angles while it runs.
void TankEntity::Update(float dt) {
    VehicleEntity::Update(dt);
    if (m_tracking && m_attackAllowed) UpdateTracking();
    // The selected weapon is tried every frame. Without force, FireWeapon lets the shot go only
    // when IsAimedAtTarget agrees.
    if (m_weapons.selected >= 0) FireWeapon(m_weapons.selected, nullptr, 0);
    PlayerEntity* player = DriverPlayer();
    GameEntity* local = LevelGlobalGet(0);
    const bool localDrives = player && player == local;
    if (localDrives) UpdatePlayerAim(player, dt);
    if (m_centring) {
        UpdateCentring(dt);
        return;
    }
    VehicleTrigger* t = CreatingTrigger();
    const float speed = t ? t->turretTurnSpeed : 0.0f;
    float scale = 1.0f;
    float gunInput = m_gunInput, turretInput = m_turretInput;
    if (localDrives) {
        const float zoomed = 0.2f;
        // Zooming in slows the aim, down to 0.3 of full speed at a view of 0.2. With a default of
        // 0.6 and a current view of 0.4, half the range is covered and the scale is 1 - 0.7 * 0.5
        // = 0.65.
        const float range = zoomed - m_defaultFov;
        if (range != 0.0f && std::fabs(player->m_fov - m_defaultFov) > 0.1f)
            scale = 1.0f - 0.7f * (player->m_fov - m_defaultFov) / range;
        // In this view UpdatePlayerAim has already consumed the raw inputs and set them to 0, so
        // the sprung values are used instead.
        if (player->m_vehicleView == 1) {
            turretInput = m_playerAim[0];
            gunInput = m_playerAim[2];
        }
    }
    // The turn speed is in degrees per second at full input: speed 30 with dt 2 gives 1 degree.
    // Without a creating trigger the speed is 0 and the turret stays put.
    const float step = speed * scale * dt / 60.0f;
    const bool outside = localDrives && (player->m_vehicleView == 1 || player->m_vehicleView == 2);
    m_gunPitch = std::clamp(m_gunPitch + step * gunInput, kGunPitchMin, outside ? kGunPitchMaxOutside : kGunPitchMax);
    m_turretYaw = Wrap360(m_turretYaw + step * turretInput);
    // The yaw is stored in [0, 360) but limited as a signed angle, so that an arc can span zero.
    // With an arc of 90 a yaw of 300 becomes -60, is held at -45 and stored as 315. The separate
    // limits below are applied last and so have the final word.
    if (m_turretArc < 360.0f) {
        const float half = m_turretArc * 0.5f;
        m_turretYaw = Wrap360(std::clamp(Signed(m_turretYaw), -half, half));
    }
    if (HasTurretLimits())
        m_turretYaw = Wrap360(std::clamp(Signed(m_turretYaw), GetTurretYawMin(), GetTurretYawMax()));
}

// Steers the gun at the tracked asset by feeding the same inputs a driver would. The place is
// looked up by id each frame, and when it is gone the tracking ends. While the fire point can't be
// had, the last inputs stay in force.
void TankEntity::UpdateTracking() {
    RwMatrix fire;
    const RwV3d* target = PlaceOfName(m_trackAsset).position;
    if (!target) {
        DisableTurretTrack();
        return;
    }
    if (!GetFirePointMatrix(0, &fire)) return;
    const RwV3d d{target->x - fire.pos.x, target->y - fire.pos.y, target->z - fire.pos.z};
    // The two calls would be refused while tracking.
    m_tracking = 0;
    const RwV3d at = Flat(fire.at), to = Flat(d);
    if (at.z * to.x - at.x * to.z != 0.0f) TurnTurret(TrackingTurn(fire.at, d), 1);
    const float distance = Length(d), atLength = Length(fire.at);
    if (distance > 0.0f && atLength > 0.0f) TiltGun(TrackingTilt(d.y / distance - fire.at.y / atLength));
    m_tracking = 1;
}

// Gives full input towards the target's side until the flat angle is within about 8 degrees, then
// fades. A cosine of 0.99 gives 1, 0.995 gives 0.5 and 1.0 gives 0. With the gun along +z, a
// target towards +x gives a positive input.
float TankEntity::TrackingTurn(const RwV3d& atRow, const RwV3d& toTarget) {
    const RwV3d at = Flat(atRow), to = Flat(toTarget);
    const float c = Dot(at, to);
    const float k = c >= kAimedCos ? (c - kAimedCos) * 100.0f : 0.0f;
    const float side = at.z * to.x - at.x * to.z;
    if (side > 0.0f) return 1.0f - k;
    if (side < 0.0f) return k - 1.0f;
    return 0.0f;
}

// Takes the sine of the target's elevation less that of the gun. A target above gives a negative
// input, because lowering the pitch raises the gun. A difference of 0.2 gives -1, while 0.05 gives
// a gentle -0.05.
float TankEntity::TrackingTilt(float e) {
    if (std::fabs(e) < kTiltBand) return -e;
    return e > 0.0f ? -1.0f : 1.0f;
}

// Called for the local driver only. View 0 just springs the field of view between zoomed and
// default. View 1 turns the raw inputs into smoothed turn rates in m_playerAim, each a value with
// its spring velocity beside it.
void TankEntity::UpdatePlayerAim(PlayerEntity* player, float dt) {
    const float zoomInput = player->ReadInput(PlayerEntity::eInputAim);
    if (player->m_vehicleView == 0) {
        const float target = zoomInput > 0.0f ? 0.2f : m_defaultFov;
        SpringStep(&player->m_fov, &m_cameraAim[1], target, 0.075f, 0.6f, 1000.0f);
        return;
    }
    if (player->m_vehicleView != 1) return;
    // Held hard over, the turn speeds up after 0.3 s, fully after 1.5 s more.
    const bool hard = std::fabs(m_turretInput) + std::fabs(m_gunInput) > 0.95f;
    // Counts seconds of hard input and falls to 0 as soon as it eases. After 1.05 s the ramp is
    // (1.05 - 0.3) / 1.5 = 0.5, so the turret factor is 1.2 + 0.8 = 2.0 and the gun factor 0.925.
    m_playerAim[4] = hard ? m_playerAim[4] + dt / 60.0f : 0.0f;
    const float ramp = std::clamp((m_playerAim[4] - 0.3f) / 1.5f, 0.0f, 1.0f);
    // Out of the hatch the player zooms with his own weapon.
    const float zoomCut = player->m_zoomed ? 0.7f : 1.0f;
    const float turret = (1.2f + 1.6f * ramp) * zoomCut * m_turretInput;
    const float gun = (0.85f + 0.15f * ramp) * zoomCut * m_gunInput;
    SpringStep(&m_playerAim[0], &m_playerAim[1], turret, 0.075f, 0.6f, 1000.0f);
    SpringStep(&m_playerAim[2], &m_playerAim[3], gun, 0.075f, 0.6f, 1000.0f);
    m_playerAim[2] = std::clamp(m_playerAim[2], -80.0f, 60.0f);
    // The inputs are used up here, so a control that is let go does not keep feeding the springs.
    m_turretInput = m_gunInput = 0.0f;
}

// Brings the turret and gun back to zero, each with its own speed state. The yaw is handled as a
// signed angle to take the short way: 350 counts as -10 and rises through 360.
void TankEntity::UpdateCentring(float dt) {
    float* values[2] = {&m_turretYaw, &m_gunPitch};
    for (int i = 0; i < 2; ++i) {
        const float signedValue = i == 0 ? Signed(*values[i]) : *values[i];
        const float distance = std::fabs(signedValue);
        // Values this close to zero, on either side of the wrap, are set to exactly 0. The finish
        // test below compares with 0.0f and depends on that.
        if (distance <= kCentreDone || *values[i] > 359.99f) {
            *values[i] = 0.0f;
            m_centreSprings[i] = 0.0f;
            continue;
        }
        // The distance moved is capped by the distance left, so the value can't swing past zero
        // and start back again.
        const float moved = TrapezoidMove(&m_centreSprings[i], nullptr, distance, 0.0f, kCentreStep, kCentreStep,
                                          kCentreStep, dt);
        const float next = signedValue > 0.0f ? signedValue - std::min(moved, distance)
                                              : signedValue + std::min(moved, distance);
        *values[i] = i == 0 ? Wrap360(next) : next;
        if (std::fabs(next) <= kCentreDone) *values[i] = 0.0f;
    }
    if (m_turretYaw == 0.0f && m_gunPitch == 0.0f) {
        m_centring = 0;
        // The motors start again from rest.
        m_turretMotorOn = m_gunMotorOn = 0;
        if (m_engineVoice2) GetLevelSound().StopVoice(m_engineVoice2);
        m_engineVoice2 = 0;
        PlayCrewSound(VehicleSoundSet::eTurretStop);
    }
}

// Starts the centring that UpdateCentring then carries out frame by frame. Calls made while it
// runs do nothing, so the movement is not restarted. The turret loop is reused if the motors
// already have it playing.
void TankEntity::UpdatePlayerControl(float) {
    if (m_centring) return;
    m_centring = 1;
    m_centreSprings[0] = m_centreSprings[1] = 0.0f;
    m_turretInput = m_gunInput = 0.0f;
    if (!m_engineVoice2) m_engineVoice2 = PlayCrewSound(VehicleSoundSet::eTurretLoop);
}

void TankEntity::UpdatePlayerDriving(float dt) { VehicleEntity::UpdatePlayerDriving(dt); }

void TankEntity::UpdateEngineSound() {
    VehicleEntity::UpdateEngineSound();
    // While the turret centres, the loop voice belongs to that movement, and UpdateCentring stops
    // it at the end.
    if (m_centring) return;
    LevelSound& sound = GetLevelSound();
    // The turret and gun motors share one looping voice. It starts with the first motor above 0.1
    // and stops only when both are off: if the turret input falls to 0.05 while the gun still
    // runs, the flag clears but the sound goes on. An input of exactly the dead zone changes
    // nothing.
    auto motor = [&](float input, std::int32_t& on, const std::int32_t& other) {
        const float a = std::fabs(input);
        if (a > kMotorDeadZone && !on) {
            on = 1;
            if (!m_engineVoice2) m_engineVoice2 = PlayCrewSound(VehicleSoundSet::eTurretLoop);
        } else if (a < kMotorDeadZone && on) {
            on = 0;
            if (other) return;
            if (m_engineVoice2) sound.StopVoice(m_engineVoice2);
            m_engineVoice2 = 0;
            PlayCrewSound(VehicleSoundSet::eTurretStop);
        }
    };
    motor(m_turretInput, m_turretMotorOn, m_gunMotorOn);
    motor(m_gunInput, m_gunMotorOn, m_turretMotorOn);
}

// --- Inputs ---

void TankEntity::SetSteering(float value) { m_body.steering = m_engineOn && m_moveAllowed ? value : 0.0f; }

int TankEntity::TurnTurret(float input, int) {
    // Tracking owns the inputs, so a caller is refused and gets the non-zero tracking flag back.
    // UpdateTracking clears the flag around its own calls for this reason.
    if (m_tracking) return m_tracking;
    if (!m_attackAllowed) return 0;
    if (m_gunBone >= 0 && m_turretBone < 0) {
        // A gun fixed in the hull: the hull turns.
        if (m_moveAllowed) SetSteering(input);
        return 0;
    }
    m_turretInput = input;
    return 0;
}

void TankEntity::TiltGun(float input) {
    if (m_tracking) return;
    if (m_attackAllowed) m_gunInput = input;
}

// Adds to the held input instead of replacing it: 0.8 plus 0.5 is held at 1. Comparing the input
// with itself drops a value that is not a number, which would otherwise stick in the sum.
int TankEntity::AdjustTurretTurn(float input) {
    if (m_turretBone < 0) return -1;
    if (input == input) m_turretInput = std::clamp(m_turretInput + std::clamp(input, -1.0f, 1.0f), -1.0f, 1.0f);
    return 0;
}

// --- Tracking, zone and hatches ---

void TankEntity::EnableTurretTrack(GodAsset* asset) {
    // Only the id is kept, not the pointer, and the position is looked up again each frame.
    if (!asset) return;
    m_trackAsset = asset->id;
    m_tracking = 1;
}

void TankEntity::DisableTurretTrack() {
    m_trackAsset = GodID{};
    m_tracking = 0;
    // Without this the turret would go on turning at the last rate tracking asked for.
    m_turretInput = m_gunInput = 0.0f;
}

// Stored in the form CanTarget compares: the squared radius saves a square root, and the cosine is
// that of half the angle, so a 90 degree zone keeps cos 45, about 0.707.
void TankEntity::SetRestrictedTargetZone(float radius, float angleDegrees) {
    m_targetZoneRadiusSq = radius * radius;
    m_targetZoneOn = 1;
    m_targetConeCos = std::cos(angleDegrees * 0.5f * kRadiansPerDegree);
}

void TankEntity::ClearRestrictedTargetZone() {
    m_targetZoneRadiusSq = kNoZoneRadiusSq;
    m_targetZoneOn = 0;
    m_targetConeCos = -1.0f;
}

// With no zone set, or no target, the answer is yes, which lets a weapon fire without a target.
// With a zone, the target must be within the radius and then within the cone about the tank's root
// matrix. A missing model or position refuses.
int TankEntity::CanTarget(GameEntity* target) {
    if (!m_targetZoneOn || !target) return 1;
    if (!m_renderClump.Get()) return 0;
    const RwV3d* p = EntityWorldPosition(target);
    const RwMatrix* m = GetRootLTM();
    if (!p || !m) return 0;
    const RwV3d d{p->x - m->pos.x, p->y - m->pos.y, p->z - m->pos.z};
    if (!(Dot(d, d) <= m_targetZoneRadiusSq)) return 0;
    // A zone of 360 degrees or more takes every direction.
    if (m_targetConeCos <= -1.0f) return 1;
    return PointInViewCone(p, m, m_targetConeCos, m_targetConeCos) ? 1 : 0;
}

int TankEntity::GetHatchState(int hatch) const {
    return hatch >= 0 && hatch < kHatches ? m_hatches[hatch].open : 0;
}

void TankEntity::SetHatchState(int hatch, float angle, int axis, int open, float target) {
    if (hatch < 0 || hatch >= kHatches) return;
    TankHatch& h = m_hatches[hatch];
    h.angle = angle;
    // An axis code outside 0..5 turns about nothing.
    h.axis = axis >= 0 && axis <= 5 ? axis : 0;
    h.open = open;
    h.target = axis >= 0 && axis <= 5 ? target : 0.0f;
    // A call puts the hatch at the start of its movement: opening begins at 0, closing at the
    // target. A target of 0, as a bad axis code gets, makes the pose code skip the hatch.
    h.current = open ? 0.0f : h.target;
}

void TankEntity::ShowTurret(int on) {
    if (RpClump* clump = m_renderClump.Get()) ClumpSetRenderPartStateByName(clump, "turret", on ? 1 : 0);
}

// --- Weapons ---

int TankEntity::IsAimedAtTarget(int weapon) {
    // Tells whether the weapon may fire now: rounds left, its interval passed, its bit clear in
    // the disabled mask (weapon 2 is bit 4) and the AI's target inside the zone. Weapon 0 also
    // needs attacking allowed and no riders on their way in.
    if (weapon < 0 || weapon >= VehicleWeaponSet::kCount) return 0;
    if (weapon == 0 && (!m_attackAllowed || m_incomingRiders != 0)) return 0;
    const VehicleWeapon& w = m_weapons.weapons[weapon];
    if (w.rounds <= 0 || w.fireTimer < w.fireInterval || (m_disabledWeapons & (1u << weapon))) return 0;
    return CanTarget(m_ai.GetTarget());
}

int TankEntity::FireWeapon(int weapon, GameEntity* target, int force) {
    // Weapon numbers outside the four fire nothing and touch nothing.
    if (weapon < 0 || weapon >= VehicleWeaponSet::kCount) return 1;
    // Force skips every readiness test, the round count included.
    if (!force && !IsAimedAtTarget(weapon)) return 0;
    VehicleWeapon& w = m_weapons.weapons[weapon];
    w.fireTimer = 0.0f;
    // Tested before the round is taken, so the reload timer restarts only with the first shot from
    // a full clip.
    if (w.rounds == w.clipSize) w.reloadTimer = 0.0f;
    w.rounds -= 1;
    if (weapon == 0) return FireMainGun(weapon, target);
    // A refused machine-gun shot has spent its round, as it always did.
    if (weapon != 3 && !m_attackAllowed) return 0;
    return FireFrom(weapon, target, false);
}

int TankEntity::FireMainGun(int weapon, GameEntity* target) { return FireFrom(weapon, target, true); }

// Takes the fire point's matrix, turns it to the target if one is given, adds the spread and
// launches the projectile along its at row. Bullets and shells part ways in the parameters, and
// the main gun adds camera shake, recoil and a script message.
int TankEntity::FireFrom(int weapon, GameEntity* target, bool mainGun) {
    RwMatrix m;
    if (!GetFirePointMatrix(weapon, &m)) return 0;
    if (target) {
        RwV3d aim;
        if (target->GetTargetPoint(&aim, this)) LookAtPoint(&m, aim);
    }
    // The local player spreads the shot as the weapon in his hand does at
    // his stance; others by their own spread, scaled for the difficulty.
    GameEntity* local = LevelGlobalGet(0);
    PlayerEntity* driver = DriverPlayer();
    float spreadYaw, spreadPitch;
    if (driver && driver == local) {
        spreadYaw = spreadPitch = PlayerShotSpread(driver);
    } else {
        const float k = DifficultyScale(kDifficultySpreadRow, GameDifficulty());
        spreadYaw = GetSpreadYaw() * k;
        spreadPitch = GetSpreadPitch() * k;
    }
    // The yaw comes first, and the pitch then turns about the right row that the yaw has already
    // moved.
    RotateRows(&m, m.up, RandomSpread(spreadYaw));
    RotateRows(&m, m.right, RandomSpread(spreadPitch));
    VehicleWeapon& w = m_weapons.weapons[weapon];
    const std::uint32_t side = static_cast<std::uint32_t>(Side()) & kShotSideMask;
    // This is a reference to the weapon's own parameters. A shell resets them completely, while a
    // bullet overwrites only kind and damage and keeps the rest.
    ProjectileParams& p = w.params;
    const PlayerWeaponDef* shell = mainGun ? GetPlayerWeaponDef(kShellDefinition) : nullptr;
    std::uint32_t flags;
    if (mainGun || w.projectileModel.Get()) {
        p = ProjectileParams{};
        p.kind = 3;
        p.model = w.projectileModel.Get() ? ShellClump(CreatingTrigger(), weapon) : nullptr;
        flags = kShotClassHeavy | side;
        if (shell) TakeShellFlight(*shell, &p);
    } else {
        p.kind = 0;
        flags = kShotClassBullet | side;
    }
    p.damage = static_cast<float>(w.damage);
    const RwV3d velocity{m.at.x * w.projectileSpeed, m.at.y * w.projectileSpeed, m.at.z * w.projectileSpeed};
    ProjectileManager::Spawn(flags, this, &m, &velocity, m_projectileUserValue, &p, nullptr);
    if (w.muzzleParticle) SpawnParticleSystem(static_cast<std::uint32_t>(w.muzzleParticle), &m, 0, 0, 0, 0);
    if (w.smokeParticle) SpawnParticleSystem(static_cast<std::uint32_t>(w.smokeParticle), &m, 0, 0, 0, 0);
    PlayCrewSound(VehicleSoundSet::eFire0 + weapon);
    if (!mainGun) return 1;

    PlayerEntity* player = local ? local->AsPlayerEntity() : nullptr;
    if (player && shell) {
        const RwV3d* at = player->GetPosition();
        if (at) {
            const RwV3d d{at->x - m.pos.x, at->y - m.pos.y, at->z - m.pos.z};
            const float distance = Length(d);
            // The shake fades in a straight line with distance: full at the muzzle, half at half
            // of kShakeReach and none beyond it.
            if (distance < kShakeReach) player->ShakeCamera((kShakeReach - distance) / kShakeReach * shell->viewValue);
        }
    }
    // The push points backwards along the gun and grows with the tank's mass. Both vectors are
    // given in the gun's own axes and turned by the shot's matrix, so recoil follows the turret,
    // not the hull.
    const RwV3d push{0.0f, 0.0f, -2.0f * m_body.mass}, lever{0.0f, 200.0f, 100.0f};
    RwV3d force, point;
    TransformVector(&force, &push, &m);
    TransformVector(&point, &lever, &m);
    ApplyImpulse(kRecoilFrames, &force, &point);
    const std::uint32_t arg = static_cast<std::uint32_t>(weapon);
    PostToEntity(this, "SingleShotFinished", &arg, 1);
    return 1;
}

// --- Head, target and assets ---

int TankEntity::GetTargetPoint(RwV3d* out, GameEntity* aimer) {
    if (!out) return 0;
    if (m_turretBone == -1) return VehicleEntity::GetTargetPoint(out, aimer);
    const RwMatrix* bones = HasState(eEntityScanned) ? GetBoneMatrices() : nullptr;
    if (bones) {
        *out = bones[m_turretBone].pos;
        return 1;
    }
    const RwV3d* p = GetPosition();
    *out = p ? *p : RwV3d{0.0f, 0.0f, 0.0f};
    out->y += 75.0f;
    return 1;
}

int TankEntity::UsesAsset(GodID asset) {
    // A tracked asset counts as used by the tank. The None test keeps an idle tank from matching
    // an empty id.
    if (!m_trackAsset.IsNone() && m_trackAsset == asset) return 1;
    return VehicleEntity::UsesAsset(asset);
}

// Being the driver is not enough: the local player must also name this tank as his vehicle and be
// in the in-vehicle state.
PlayerEntity* TankEntity::SeatedLocalPlayer() const {
    PlayerEntity* player = DriverPlayer();
    GameEntity* local = LevelGlobalGet(0);
    if (!player || player != local || player->GetVehicle() != this) return nullptr;
    return player->m_state == PlayerEntity::eInVehicle ? player : nullptr;
}
