/*
 * Aims and fires the three guns of a scripted vehicle: a main gun and a machine gun sharing the
 * turret's aim, and a second machine gun that judges its own. Each update lets the base vehicle
 * run, serves a pending fire request, then measures how the fire points face the target. That
 * measure becomes turn speeds and shots, and the speeds are integrated into the turret yaw and gun
 * pitch that PoseBones lays over the base pose. Fire points and bones are looked up once at
 * creation, and a missing one disables only what depends on it.
 */
#include "actors/armed_gimp_vehicle_entity.h"

#include "actors/mounted_weapon_entity.h"
#include "actors/player_weapon_defs.h"
#include "actors/projectile_manager.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "levelobjects/gimp_vehicle_trigger.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "render/particle_systems.h"
#include "world/animation/attach_points.h"
#include "world/banks/model_helpers.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

const EntityClassSizeRegistrar g_size("ArmedGimpVehicleEntity", ArmedGimpVehicleEntity::kConsoleSize,
                                      sizeof(ArmedGimpVehicleEntity));

// The player weapon definitions whose values the shells and bullets take.
constexpr int kShellDefinition = 29;
constexpr int kBulletDefinition = 30;
// Spawn flags by side: side 1 takes the second.
constexpr std::uint32_t kShellFlags[2] = {0x1002, 0x1001};
constexpr std::uint32_t kBulletFlags[2] = {0x202, 0x201};
// Between kNear and kFar the facing is scaled up by as much as kEase: at 300 the factor is 1 + 100
// / 200 * 0.0340742 = 1.017, so a facing of 0.975 counts as 0.9916.
constexpr float kNear = 200.0f, kFar = 400.0f, kEase = 0.0340742f;
constexpr float kMainOnLine = 0.99f, kSecondOnLine = 0.8f;
constexpr float kMainFire = 0.985f, kGunFire = 0.6f, kSecondFire = 0.3301f;

// w is the cosine of the flat angle between barrel and target, and side its signed sine. With the
// barrel along +z, a target towards +x gives a positive side. pitchError is positive when the
// target lies higher than the barrel points.
struct Facing {
    float w = 0.0f;
    float side = 0.0f;
    float distance = 0.0f;
    float pitchError = 0.0f;
};

bool FlatUnit(const RwV3d& v, RwV3d* out) {
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(l > 1e-6f) || !std::isfinite(l)) return false;
    *out = RwV3d{v.x / l, 0.0f, v.z / l};
    return true;
}

// How the fire point faces the target on the ground plane; false for a
// direction or an at axis straight up or down, or a target on the point.
bool FacingOf(const RwMatrix& m, const RwV3d& target, Facing* out) {
    // Pitch uses the full 3D direction, while w and side use only its flattened unit vectors, so
    // height does not disturb the turret's aim.
    const RwV3d d{target.x - m.pos.x, target.y - m.pos.y, target.z - m.pos.z};
    const float D = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    RwV3d h, a;
    if (!(D > 0.01f) || !FlatUnit(d, &h) || !FlatUnit(m.at, &a)) return false;
    out->distance = D;
    out->pitchError = d.y / D - m.at.y;
    out->side = a.z * h.x - a.x * h.z;
    out->w = a.x * h.x + a.z * h.z;
    return true;
}

// The side index of the spawn flags.
int SideIndex(const GameEntity* e) { return e->Side() == 1 ? 1 : 0; }

}  // namespace

// --- Aim tests ---

bool ArmedGimpVehicleEntity::AimTest(const RwMatrix& firePoint, const RwV3d& target, Aim* out) {
    Facing f;
    if (!out || !FacingOf(firePoint, target, &f)) return false;
    float w = f.w;
    // Near targets count as straight ahead; a little further on the line
    // widens.
    if (f.distance <= kNear)
        w = 1.0f;
    else if (f.distance < kFar)
        w = std::min(1.0f, std::fabs(w * (1.0f + (kFar - f.distance) / kNear * kEase)));
    // Spreads the last hundredth of the cosine over 0 to 1: 0.99 gives 0, 0.995 gives 0.5 and 1
    // gives 1.
    out->u = w < kMainOnLine ? 0.0f : (w - kMainOnLine) * 100.0f;
    out->side = f.side;
    out->pitchError = f.pitchError;
    return true;
}

bool ArmedGimpVehicleEntity::AimTestSecondGun(const RwMatrix& firePoint, const RwV3d& target, Aim* out) {
    Facing f;
    if (!out || !FacingOf(firePoint, target, &f)) return false;
    // A wider cone than the main aim's and no help by distance: a cosine of 0.8 gives 0 and 0.9
    // gives 0.5.
    out->u = f.w < kSecondOnLine ? 0.0f : (f.w - kSecondOnLine) * 5.0f;
    out->side = f.side;
    out->pitchError = f.pitchError;
    return true;
}

// --- Creation ---

ArmedGimpVehicleEntity* ArmedGimpVehicleEntity::CreateFromTrigger(GimpVehicleTrigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = Allocate(kConsoleSize, trigger->HasFlag(Trigger::eFlagMayEvict) ? 1 : 0, trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* vehicle = new (memory) ArmedGimpVehicleEntity();
    vehicle->Init(trigger);
    // Init cannot return a failure, so it leaves a state flag on the entity. The caller gets null
    // in that case and must not expect a vehicle for every trigger.
    return DroppedIfCreationFailed(vehicle) ? nullptr : vehicle;
}

void ArmedGimpVehicleEntity::Init(GimpVehicleTrigger* trigger) {
    GimpVehicleEntity::Init(trigger);
    if (HasState(eEntityCreationFailed)) return;
    m_turretYaw = m_gunPitch = m_turretTurnSpeed = m_gunTurnSpeed = 0.0f;
    RpClump* clump = m_renderClump.Get();
    RpHAnimHierarchy* h = clump ? ClumpGetAnimHierarchy(clump) : nullptr;
    // An index of -1 marks a bone the model lacks, and PoseBones then leaves the pose alone.
    m_turretBone = h ? RpHAnimIDGetIndex(h, kTurretBoneId) : -1;
    m_gunBone = h ? RpHAnimIDGetIndex(h, kGunBoneId) : -1;
    // A tag of 0 marks a fire point the model lacks. FirePointMatrix refuses it, so that gun
    // neither aims nor fires.
    for (int i = 0; i < 3; ++i)
        m_guns.weapons[i].firePoint = clump && AttachPointFind(clump, kFirePointTags[i]) ? kFirePointTags[i] : 0;
}

// --- Per frame ---

void ArmedGimpVehicleEntity::Update(float dt) {
    GimpVehicleEntity::Update(dt);
    // A requested shot has no aim point and leaves along the barrel.
    if (m_fireRequest >= 0) Fire(m_fireRequest, nullptr);
    GameEntity* target = m_fireState == 1 ? EntityFromHandleValue(m_target) : nullptr;
    RwV3d p;
    if (target && target->GetTargetPoint(&p, this)) AimAndFire(p);
    // Runs with or without a target, on whatever speeds were last set.
    TurnTurretAndGun(dt);
}

void ArmedGimpVehicleEntity::AimAndFire(const RwV3d& target) {
    RwMatrix m;
    Aim aim;
    if (FirePointMatrix(0, &m) && AimTest(m, target, &aim)) {
        // The turret slows as it comes onto the target: u = 0 turns at full speed, u = 0.9 at a
        // tenth, and u = 1 stops it. A side of exactly 0 leaves the speed as it was.
        if (aim.side > 0.0f)
            SetTurretTurnSpeed(1.0f - aim.u);
        else if (aim.side < 0.0f)
            SetTurretTurnSpeed(aim.u - 1.0f);
        const float v = aim.pitchError;
        // Inside the band the gun creeps in proportion to the error, and only there may the two
        // turret guns fire. Outside it the gun moves at full speed. A target above asks for a
        // negative speed, as a smaller pitch raises the barrel.
        if (v > -kPitchBand && v < kPitchBand) {
            SetGunTurnSpeed(-v);
            if (aim.u >= kMainFire)
                Fire(0, nullptr);
            else if (aim.u >= kGunFire)
                Fire(1, nullptr);
        } else {
            SetGunTurnSpeed(v > 0.0f ? -1.0f : 1.0f);
        }
    }
    // The second machine gun looks for itself, whatever the main aim gave.
    Aim second;
    // The target is passed on, so these rounds fly at it and not along the barrel, which may be up
    // to 30 degrees off.
    if (FirePointMatrix(2, &m) && AimTestSecondGun(m, target, &second) && second.u > kSecondFire) Fire(2, &target);
}

void ArmedGimpVehicleEntity::TurnTurretAndGun(float dt) {
    // dt counts sixtieths of a second, so a dt of 1 turns by a sixtieth of the per-second rate.
    const float step = dt / 60.0f * kTurnDegreesPerSecond;
    m_gunPitch = std::clamp(m_gunPitch + step * m_gunTurnSpeed, -kGunPitchLimit, kGunPitchLimit);
    // Yaw is stored from 0 up to 360. fmod keeps the sign, so -10 has to be lifted to 350.
    float yaw = std::fmod(m_turretYaw + step * m_turretTurnSpeed, 360.0f);
    if (yaw < 0.0f) yaw += 360.0f;
    if (HasTurret()) {
        // The turret limits are signed angles, so the yaw is compared in signed form: 350 becomes
        // -10, is clamped, and goes back to 350 if it was within the limits.
        const float signed_ = yaw > 180.0f ? yaw - 360.0f : yaw;
        const float held = std::clamp(signed_, GetTurretMinYaw(), GetTurretMaxYaw());
        yaw = held < 0.0f ? held + 360.0f : held;
    }
    m_turretYaw = std::isfinite(yaw) ? yaw : 0.0f;
}

void ArmedGimpVehicleEntity::SetTurretTurnSpeed(float command) {
    // With the guns disabled a command is dropped and the earlier speed stays.
    if (m_gunsEnabled) m_turretTurnSpeed = command;
}

void ArmedGimpVehicleEntity::SetGunTurnSpeed(float command) {
    if (m_gunsEnabled) m_gunTurnSpeed = command;
}

void ArmedGimpVehicleEntity::PoseBones(float* q, int count) {
    GimpVehicleEntity::PoseBones(q, count);
    // Either bone missing or beyond the pose leaves both alone.
    if (m_turretBone < 0 || m_gunBone < 0 || m_turretBone >= count || m_gunBone >= count) return;
    // A pose holds four floats per bone. The turn goes on top of the keyframe the base class has
    // just written, hence the base call first.
    RotateKeyframeBone(q + 4 * m_turretBone, RwV3d{0.0f, 1.0f, 0.0f}, m_turretYaw, 1);
    RotateKeyframeBone(q + 4 * m_gunBone, RwV3d{1.0f, 0.0f, 0.0f}, m_gunPitch, 1);
}

// --- Guns ---

int ArmedGimpVehicleEntity::HasRounds(int slot) {
    // Also the range check that lets Fire index the weapons without one of its own.
    return slot >= 0 && slot < VehicleWeaponSet::kCount && m_guns.weapons[slot].rounds > 0 ? 1 : 0;
}

bool ArmedGimpVehicleEntity::FirePointMatrix(int slot, RwMatrix* out) {
    RpClump* clump = m_renderClump.Get();
    if (!out || !clump || slot < 0 || slot >= VehicleWeaponSet::kCount) return false;
    const std::uint32_t tag = m_guns.weapons[slot].firePoint;
    return tag != 0 && AttachPointGetMatrix(clump, out, tag, 0);
}

int ArmedGimpVehicleEntity::Fire(int slot, const RwV3d* aimPoint) {
    // Every refusal comes before the round is taken, so a shot that fails costs nothing. Disabling
    // the guns stops slots 1 and 2 but not the main gun.
    if (!HasRounds(slot)) return 0;
    if ((slot == 1 || slot == 2) && !m_gunsEnabled) return 0;
    RwMatrix m;
    if (!FirePointMatrix(slot, &m)) return 0;
    VehicleWeapon& w = m_guns.weapons[slot];
    // The first shot out of a full clip restarts the reload timer.
    if (w.rounds == w.clipSize) w.reloadTimer = 0.0f;
    w.rounds -= 1;
    const bool mainGun = slot == 0;
    if (!mainGun && aimPoint) {
        const RwV3d d{aimPoint->x - m.pos.x, aimPoint->y - m.pos.y, aimPoint->z - m.pos.z};
        // Within a hundredth of a unit there is no usable direction, and the barrel's own is kept.
        if (d.x * d.x + d.y * d.y + d.z * d.z > 1e-4f) {
            const RwV3d pos = m.pos;
            MatrixFromAtVector(&m, &pos, &d);
            m.pos = pos;
        }
    }
    ProjectileParams& p = w.params;
    // The params live in the weapon, so they are cleared to keep the previous shot's values out of
    // this one.
    p = ProjectileParams{};
    const PlayerWeaponDef* def = GetPlayerWeaponDef(mainGun ? kShellDefinition : kBulletDefinition);
    // A machine gun with a spareValue also fires shells, but its damage still comes from the
    // bullet definition and it takes no shell flight values.
    const bool shell = mainGun || w.spareValue != 0;
    p.kind = shell ? 3 : 0;
    p.damage = def ? static_cast<float>(def->damage) : 0.0f;
    if (mainGun && def) TakeShellFlight(*def, &p);
    const std::uint32_t flags = (shell ? kShellFlags : kBulletFlags)[SideIndex(this)];
    // Taken after the matrix may have been turned to the aim point, so the velocity follows the
    // new direction.
    const RwV3d velocity{m.at.x * w.projectileSpeed, m.at.y * w.projectileSpeed, m.at.z * w.projectileSpeed};
    ProjectileManager::Spawn(flags, this, &m, &velocity, 0, &p, nullptr);
    if (w.muzzleParticle) SpawnParticleSystem(static_cast<std::uint32_t>(w.muzzleParticle), &m, 0, 0, 0, 0);
    if (w.smokeParticle) SpawnParticleSystem(static_cast<std::uint32_t>(w.smokeParticle), &m, 0, 0, 0, 0);
    HostLog("puppet vehicle: fires gun %d (%d left)\n", slot, w.rounds);
    return 1;
}
