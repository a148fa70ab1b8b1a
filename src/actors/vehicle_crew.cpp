// How the player, the script and the AI act on a vehicle and how the world
// damages it: the seats, the crew counts, engine, throttle and steering,
// bullets, blasts and bumps, the pending shake of the shown chassis, the
// destroyed look, the cover points and the AI parameters.

#include "actors/vehicle_entity.h"

#include "actors/mounted_weapon_entity.h"
#include "actors/player_entity.h"
#include "actors/projectile.h"
#include "ai/vehicle_cover_ref.h"
#include "core/host_log.h"
#include "levelobjects/level_shell.h"
#include "levelobjects/level_sound.h"
#include "levelobjects/vehicle_trigger.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/attach_points.h"
#include "world/banks/render_parts.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"
#include "world/collision/shot_record.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Changes to a vehicle arrive here as calls that write its handles, counters and body inputs. Both
// kinds of seat put the player into m_driver, so the leaving, sound and hit code finds whoever is
// aboard through that one handle. Engine state and m_moveAllowed, which the rider counts drive,
// gate the throttle. Shell hits and blasts filter first, then scale the damage, spend it through
// TakeDamage, and only then post a message and tell the AI. A blast also leaves an impulse stored
// on the vehicle.
constexpr int kArmourHitSound = 0;   // global sound attribute: a hit on the vehicle
constexpr int kKillingHitSound = 27;  // the hit that takes the last hit points
// About 10 degrees: a normal counts as the top only when it leans less than that from the up row.
constexpr float kTopCos = 0.985f;
// The sine of about 14.5 degrees, so a normal turned further than that from the fore-and-aft plane
// already counts as a side hit.
constexpr float kSideDot = 0.25f;
constexpr float kBlastMargin = 300.0f;
constexpr float kBlastPushScale = 0.01f;
constexpr int kBlastFrames = 60;
constexpr float kGrenadeShareOnTank = 0.03f;
constexpr float kImpulseShare = 0.25f;
constexpr float kImpulseTuning = 1.0f;
constexpr int kHeavyMountedGunKind = 2;
constexpr float kMountedGunDivisor = 5.0f;

// Truncation of damage into points: saturated, NaN 0.
std::int32_t Truncate(float v) {
    // NaN is the one value unequal to itself. Converting it, or a float outside the int range, is
    // undefined, so those cases leave before the cast; 12.9 becomes 12 and -12.9 becomes -12.
    if (!(v == v)) return 0;
    // As a float this literal rounds up to 2147483648, so the test catches the first value that no
    // longer fits.
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return static_cast<std::int32_t>(-2147483647 - 1);
    return static_cast<std::int32_t>(v);
}

std::int32_t SaturatedSub(std::int32_t a, std::int32_t b) {
    // The difference is taken in 64 bits because 32 could overflow before the clamp saw it: 5
    // minus -2147483647 is 2147483652 and comes back as 2147483647.
    const std::int64_t r = static_cast<std::int64_t>(a) - b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

// The heavy mounted gun a shooting player is on, or none.
const MountedWeaponEntity* PlayerMountedGunOf(GameEntity* shooter) {
    PlayerEntity* player = shooter ? shooter->AsPlayerEntity() : nullptr;
    // The handle alone is not enough: the player must also be flagged as on the weapon at this
    // moment.
    if (!player || !player->m_onMountedWeapon) return nullptr;
    GameEntity* weapon = EntityFromHandle(&player->m_mountedWeapon);
    const MountedWeaponEntity* gun = weapon ? weapon->AsMountedWeaponEntity() : nullptr;
    return gun && gun->m_kind == kHeavyMountedGunKind ? gun : nullptr;
}

void PlayGlobalAt(PlayerEntity* player, int attribute) {
    // A null player means silence, which callers use when nobody is seated or no sound is wanted.
    if (!player) return;
    LevelSound& sound = GetLevelSound();
    const GodID alias = sound.Globals().aliases[attribute];
    if (alias.IsNone()) return;
    sound.PlaySoundAlias(sound.VoiceManagerOf(player), alias, player, 0, player->GetPosition(), 0, 0);
}

bool Hostile(GameEntity* a, GameEntity* b) {
    // Sides 0 and 4 are hostile to nobody: 1 against 2 is true, 1 against 4 and 2 against 2 are
    // false. Both entities must be non-null.
    const int sa = a->Side(), sb = b->Side();
    return sa != 0 && sb != 0 && sa != sb && sa != 4 && sb != 4;
}

PlayerEntity* AsPlayer(GameEntity* e) { return e ? e->AsPlayerEntity() : nullptr; }

std::uint32_t FloatWord(float f) {
    // Script messages carry 32-bit words, so the float travels as its bit pattern and not as a
    // rounded integer: 1.0f goes out as 0x3F800000. The copy avoids reading a float through an
    // integer pointer.
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The player's frame as a child of the vehicle's at the seat offset.
void SeatFrame(VehicleEntity* v, PlayerEntity* p, const RwV3d& offset) {
    RwFrame* seat = p->GetRootFrame();
    RwFrame* parent = v->GetRootFrame();
    if (!seat || !parent) return;
    // The frame leaves its old parent before it is hung under the vehicle.
    if (RwFrameGetParent(seat)) RwFrameRemoveChild(seat);
    // Replacing discards the old rotation along with the old place, so the player starts out
    // aligned with the vehicle's axes.
    RwFrameTranslate(seat, &offset, rwCOMBINEREPLACE);
    RwFrameAddChild(parent, seat);
    RwFrameUpdateObjects(seat);
}

// Upright: the at row flattened, up the world's.
void StandUpright(GameEntity* e) {
    RwFrame* f = e ? e->GetRootFrame() : nullptr;
    if (!f) return;
    RwMatrix* m = RwFrameGetMatrix(f);
    RwV3d at{m->at.x, 0.0f, m->at.z};
    const float l = std::sqrt(at.x * at.x + at.z * at.z);
    // A facing of (0.48, 0.6, 0.64) has a flat length of 0.8 and becomes (0.6, 0, 0.8), with right
    // (0.8, 0, -0.6). A facing straight up or down has no flat part to divide by and falls back to
    // world +z. The position row is left alone.
    at = l > 1e-6f ? RwV3d{at.x / l, 0.0f, at.z / l} : RwV3d{0.0f, 0.0f, 1.0f};
    m->up = RwV3d{0.0f, 1.0f, 0.0f};
    m->at = at;
    // right = up x at
    m->right = RwV3d{at.z, 0.0f, -at.x};
    RwFrameUpdateObjects(f);
}

}  // namespace

// --- Crew ---

void VehicleEntity::RestorePlayerView() {
    // Works on the player in level global 0, not on the one in the seat. Rates and velocities are
    // cleared along with the angles so that no turn begun in the vehicle carries on afterwards.
    PlayerEntity* local = AsPlayer(LevelGlobalGet(0));
    if (!local) return;
    local->ResetCameraZoom();
    local->m_zoomed = local->m_unzooming = local->m_zoomChanging = 0;
    local->m_zoomFactor = 1.0f;
    local->m_pitch = 0.0f;
    local->m_pitchRate = local->m_pitchVelocity = 0.0f;
    local->m_turnRate = local->m_turnVelocity = 0.0f;
}

void VehicleEntity::AttachDriver(PlayerEntity* player) {
    if (!player) return;
    VehicleTrigger* t = CreatingTrigger();
    // Without a creating trigger the player sits at the vehicle's own origin.
    const RwV3d offset = t ? t->seatOffset : RwV3d{0.0f, 0.0f, 0.0f};
    SeatFrame(this, player, offset);
    StoreEntityHandle(&m_driver, player);
    player->SetVehicle(this, 0);
    PlayCrewSound(VehicleSoundSet::eSeatEntered);
}

void VehicleEntity::DetachDriver() {
    // The player is looked up first, because the handle is cleared further down. The engine
    // sounds, inputs and view are reset even when the seat turns out to be empty.
    PlayerEntity* player = DriverPlayer();
    StopEngineSounds();
    m_body.throttle = 0.0f;
    m_body.steering = 0.0f;
    RestorePlayerView();
    if (player) {
        // The seat sound plays where the player was seated.
        PlayCrewSound(VehicleSoundSet::eSeatLeft);
        player->SetVehicle(nullptr, 0);
        StandUpright(player);
    }
    m_driver = 0;
    LevelShell& shell = GetLevelShell();
    if (shell.HasHud()) shell.EnterVehicleMode(0);
}

void VehicleEntity::AttachPassenger(PlayerEntity* player, std::uint32_t tag, float x, float y, float z) {
    if (!player) return;
    // The caller's offset is in the vehicle's axes. It is added to the attach point when one is
    // found and used by itself when the clump, the frame or the point is missing.
    RwV3d offset{x, y, z};
    RpClump* clump = m_renderClump.Get();
    RwMatrix point{};
    const RwMatrix* frame = GetRootLTM();
    if (clump && frame && AttachPointGetMatrix(clump, &point, tag, 0)) {
        // The attach point's place in the vehicle's axes.
        const RwV3d d{point.pos.x - frame->pos.x, point.pos.y - frame->pos.y, point.pos.z - frame->pos.z};
        // Dotting with the rows turns a world difference into local axes. With at = (1, 0, 0) and
        // right = (0, 0, -1), a point 200 along world x adds 200 to offset.z and nothing to
        // offset.x.
        offset.x += d.x * frame->right.x + d.y * frame->right.y + d.z * frame->right.z;
        offset.y += d.x * frame->up.x + d.y * frame->up.y + d.z * frame->up.z;
        offset.z += d.x * frame->at.x + d.y * frame->at.y + d.z * frame->at.z;
    }
    SeatFrame(this, player, offset);
    // A passenger takes the same handle as a driver, so the vehicle knows one seated player at a
    // time; the second argument of SetVehicle, 1 here and 0 for a driver, tells the two apart.
    StoreEntityHandle(&m_driver, player);
    player->SetVehicle(this, 1);
    PlayCrewSound(VehicleSoundSet::eSeatEntered);
}

void VehicleEntity::DetachPassenger() {
    // Follows the same order as DetachDriver but leaves the local player's zoom, pitch and turn
    // rates as they are.
    PlayerEntity* player = DriverPlayer();
    StopEngineSounds();
    m_body.throttle = 0.0f;
    m_body.steering = 0.0f;
    if (player) {
        PlayCrewSound(VehicleSoundSet::eSeatLeft);
        player->SetVehicle(nullptr, 0);
        StandUpright(player);
    }
    m_driver = 0;
    LevelShell& shell = GetLevelShell();
    if (shell.HasHud()) shell.EnterVehicleMode(0);
}

void VehicleEntity::AttachToMountedWeapon(PlayerEntity* player) {
    // The vehicle does not record who uses the gun. The weapon is told through the service, and
    // DetachFromMountedWeapon later asks the weapon for its user.
    GameEntity* weapon = EntityFromHandle(&m_mountedWeapon);
    if (!weapon || !player) return;
    const EntityServices& s = GetEntityServices();
    if (s.mountedWeaponTake) s.mountedWeaponTake(weapon, player);
    player->SetPlayerState(PlayerEntity::eMountedWeapon);
    StoreEntityHandle(&player->m_mountedWeapon, weapon);
    LevelShell& shell = GetLevelShell();
    if (shell.HasHud()) shell.SetCrosshairMode(2);
}

void VehicleEntity::DetachFromMountedWeapon() {
    GameEntity* weapon = EntityFromHandle(&m_mountedWeapon);
    if (!weapon) return;
    const EntityServices& s = GetEntityServices();
    // With no such service, or with a user that is not a player, nothing is changed.
    PlayerEntity* user = AsPlayer(s.mountedWeaponUser ? s.mountedWeaponUser(weapon) : nullptr);
    if (!user) return;
    if (s.mountedWeaponLeave) s.mountedWeaponLeave(weapon, user);
    user->SetPlayerState(PlayerEntity::eOnFoot);
    GetLevelShell().SetCrosshairMode(0);
    user->SetActionAvailable(4, 0);
}

// --- Engine and inputs ---

void VehicleEntity::SetEngine(int on) {
    // Repeating the current state must do nothing, or the start and stop sounds would play again
    // and the idle loop would restart.
    if (on == m_engineOn) return;
    m_engineOn = on;
    if (!on) {
        SetBrake(1);
        StopEngineSounds();
        PlayCrewSound(VehicleSoundSet::eEngineStop);
        return;
    }
    SetBrake(0);
    PlayCrewSound(VehicleSoundSet::eEngineStart);
    // A loop still playing would be lost for good once its voice is
    // forgotten: it stops first.
    StopEngineSounds();
    m_engineVoice = PlayCrewSound(VehicleSoundSet::eEngineIdle);
}

void VehicleEntity::SetThrottle(float value) {
    float t = 0.0f;
    // A stopped engine, a forbidden move or a NaN input all give zero throttle, and that zero is
    // written out, so an earlier value does not linger.
    if (m_engineOn && m_moveAllowed && value == value) {
        // A negative maximum counts as zero. With a maximum of 0.6, an input of -0.9 is cut to 0.6
        // and gets its sign back as -0.6.
        const float limit = std::max(0.0f, m_maxThrottle);
        t = std::min(std::fabs(value), limit);
        if (value < 0.0f) t = -t;
    }
    m_body.throttle = t;
    m_body.throttleOut = t;
}

void VehicleEntity::SetSteering(float value) {
    // Unlike the throttle, steering keeps its last value while moving is not allowed.
    if (m_moveAllowed) m_body.steering = value;
}

int VehicleEntity::TurnSteeringWheel(float delta) {
    // -1 tells the caller that the model has no wheel bone. Otherwise each call turns the wheel by
    // at most 1 either way, a NaN step is dropped, and the summed angle has no limit here.
    if (m_steeringWheelBone < 0) return -1;
    if (delta == delta) m_steeringWheelAngle += std::clamp(delta, -1.0f, 1.0f);
    return 0;
}

// --- Riders ---

void VehicleEntity::SetMoveAllowed(int allowed) {
    // A gun carriage has no driver, whatever its crew counts say.
    m_moveAllowed = allowed && !IsStaticGun() ? allowed : 0;
}

void VehicleEntity::IncrementRiderCount() {
    // One rider is enough to attack, but moving takes two aboard and nobody still on the way.
    m_attackAllowed = 1;
    ++m_riderCount;
    if (m_incomingRiders == 0 && m_riderCount >= 2) SetMoveAllowed(1);
}

void VehicleEntity::DecrementRiderCount() {
    // The floor at zero keeps an extra call from leaving a negative count that later riders would
    // first have to make up. Going from 3 to 2 riders changes no permission.
    m_riderCount = std::max(0, m_riderCount - 1);
    if (m_riderCount == 0) m_attackAllowed = 0;
    if (m_riderCount < 2) SetMoveAllowed(0);
}

void VehicleEntity::IncrementIncomingRiderCount() {
    // The vehicle holds still while anybody is boarding, even with a full crew.
    SetMoveAllowed(0);
    ++m_incomingRiders;
}

void VehicleEntity::DecrementIncomingRiderCount() {
    m_incomingRiders = std::max(0, m_incomingRiders - 1);
    // Boarding may be reported in either order, since both calls test both counts. With two aboard
    // and one coming, IncrementRiderCount makes it three but still sees one incoming, and this
    // call then lets the vehicle move.
    if (m_incomingRiders == 0 && m_riderCount > 1) SetMoveAllowed(1);
}

// --- Damage ---

namespace {

void LogDamage(const VehicleEntity* v, std::int32_t damage, bool killing) {
    // Called after the damage is spent: the armour and hit points shown are what remains, while
    // the damage is the whole hit.
    HostLog("vehicle '%s': hit for %d, armour %d, hit points %d%s\n", v->m_name, damage, v->m_armour, v->m_hitPoints,
            killing ? ", destroyed" : "");
}

// Armour first, then hit points; the sounds play at the seated player.
void TakeDamage(VehicleEntity* v, std::int32_t damage, PlayerEntity* soundsFor) {
    if (v->m_armour > 0) {
        // Kept from before the hit so the log can tell a kill from another hit on a vehicle
        // already at zero.
        const std::int32_t hitPoints = v->m_hitPoints;
        v->m_armour = SaturatedSub(v->m_armour, damage);
        PlayGlobalAt(soundsFor, kArmourHitSound);
        if (v->m_armour < 0) {
            // Negative armour is the part of the hit it could not absorb. Armour 30, hit points
            // 100 and damage 50 give armour -20, so hit points drop to 80 and armour returns to 0.
            v->m_hitPoints = std::max(0, static_cast<std::int32_t>(std::clamp<std::int64_t>(
                                          static_cast<std::int64_t>(v->m_hitPoints) + v->m_armour, INT32_MIN, INT32_MAX)));
            v->m_armour = 0;
        }
        LogDamage(v, damage, hitPoints > 0 && v->m_hitPoints == 0);
        return;
    }
    // Must be worked out before the hit points change. A vehicle already at zero is not killed
    // again, so the killing sound does not repeat.
    const bool killing = v->m_hitPoints > 0 && static_cast<std::int64_t>(v->m_hitPoints) - damage <= 0;
    v->m_hitPoints = SaturatedSub(v->m_hitPoints, damage);
    if (v->m_hitPoints < 0) v->m_hitPoints = 0;
    PlayGlobalAt(soundsFor, killing ? kKillingHitSound : kArmourHitSound);
    LogDamage(v, damage, killing);
}

// The trigger's scale for the side of the vehicle the normal faces.
float DirectionScale(VehicleEntity* v, const RwV3d& normal) {
    VehicleTrigger* t = v->CreatingTrigger();
    if (!t) return 1.0f;
    const RwMatrix* m = v->GetRootLTM();
    // The scales are ordered front, side, rear, top; with no matrix to compare against, the front
    // one is used.
    if (!m) return t->damageScale[0];
    // n' = R n, compared with the frame's rows.
    const RwV3d n{normal.x * m->right.x + normal.y * m->up.x + normal.z * m->at.x,
                  normal.x * m->right.y + normal.y * m->up.y + normal.z * m->at.y,
                  normal.x * m->right.z + normal.y * m->up.z + normal.z * m->at.z};
    auto dot = [&n](const RwV3d& r) { return n.x * r.x + n.y * r.y + n.z * r.z; };
    if (dot(m->up) > kTopCos) return t->damageScale[3];
    // The side is tested before front and rear, so a normal of 0.6 along right and 0.8 along at
    // takes the side scale although it faces mostly forward.
    const bool side = std::fabs(dot(m->right)) > kSideDot;
    if (side) return t->damageScale[1];
    return dot(m->at) > 0.0f ? t->damageScale[0] : t->damageScale[2];
}

}  // namespace

int VehicleEntity::OnHitByBullet(const HitRecord* hit) {
    if (!hit || !hit->projectile) return 0;
    int cls = hit->projectile->ShotKind();
    float hitDamage = hit->damage;
    // The player's heavy mounted gun wears a vehicle down like a light
    // tank shell.
    if (PlayerMountedGunOf(hit->shooter)) {
        hitDamage /= kMountedGunDivisor;
        // The class has to change before the filter below, which lets only the three heavy kinds
        // through. A gun hit of 100 goes on as 20, and a side scale of 0.5 would make it 10.
        cls = eProjectileTankShell;
    }
    if (cls != eProjectileArtilleryShell && cls != eProjectileTankShell && cls != eProjectileAntiTank) return 0;
    if (!m_ai.StateBit(35)) return 0;
    // A hit without a normal gets a zero vector, which passes neither the top nor the side nor the
    // front test and so takes the rear scale.
    const RwV3d normal = hit->surfaceNormal ? *hit->surfaceNormal : RwV3d{0.0f, 0.0f, 0.0f};
    const float damage = hitDamage * DirectionScale(this, normal);
    PlayerEntity* driver = DriverPlayer();
    TakeDamage(this, Truncate(damage), driver);
    PostToEntity(this, "HitByBullet", nullptr, 0);
    GameEntity* shooter = hit->shooter;
    GameEntity::NotifyTargetHit(this, shooter, hit);
    // The AI turns on a new attacker only when it is hostile and not already its target.
    if (shooter && m_ai.GetTarget() != shooter && Hostile(shooter, this)) m_ai.SetTarget(shooter);
    return 0;
}

int VehicleEntity::OnHitByExplosion(const ExplosionRecord* e) {
    if (!e || e->damage == 0.0f) return 0;
    GameEntity* shooter = EntityFromHandleValue(e->shooterHandle);
    int blocked = 0;
    const ShotRecord shot{e->projectile, 0.0f};
    if (!TestHitFrom(&shot, nullptr, &blocked)) return 0;
    if (!m_ai.StateBit(35)) return 0;
    // A vehicle takes neither damage nor push from its own blast.
    if (shooter == this) return 0;
    float damage = e->damage;
    if (AsTankEntity() && e->projectile && e->projectile->ShotKind() == eProjectileGrenade && AsPlayer(shooter)) {
        // A shot that is not a Projectile leaves the value at 0, outside the reduced range. Within
        // it, a player's grenade of 200 does 6 to a tank.
        const auto* grenade = dynamic_cast<const Projectile*>(e->projectile);
        const int user = grenade ? grenade->userValue : 0;
        if (user >= 20 && user <= 22) damage *= kGrenadeShareOnTank;
    }
    const RwV3d centre = e->Centre();
    const RwV3d* p = GetPosition();
    const RwV3d pos = p ? *p : RwV3d{0.0f, 0.0f, 0.0f};
    RwV3d d{pos.x - centre.x, pos.y - centre.y, pos.z - centre.z};
    const float L = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const float reach = e->radiusY + kBlastMargin;
    // The only path that returns 1. Inside the reach, distance weakens the push but not the
    // damage.
    if (L > reach) return 1;
    // The push points at the blast; one at the vehicle's own place has no
    // direction and pushes straight up, as one just below would.
    const RwV3d u = L > 1e-6f ? RwV3d{d.x / L, d.y / L, d.z / L} : RwV3d{0.0f, -1.0f, 0.0f};
    // Negative inside the reach, which turns the outward direction round. With radiusY 500 and L
    // 300 the reach is 800 and f is -5 times the mass, shrinking to 0 at the edge.
    const float f = (L - reach) * kBlastPushScale * m_body.mass;
    const RwV3d local{u.x * f, u.y * f, u.z * f};
    RwV3d force, point;
    const RwV3d lift{0.0f, 200.0f, 0.0f};
    VehiclePhysicsBody::TransformVector(&m_body, &local, &force);
    VehiclePhysicsBody::TransformVector(&m_body, &lift, &point);
    ApplyImpulse(kBlastFrames, &force, &point);
    // No player is passed, so TakeDamage plays neither of its sounds for a blast.
    TakeDamage(this, Truncate(damage), nullptr);
    const RwV3d at = m_body.matrix.at;
    // The last word is 1 when the blast lies ahead or exactly abeam: d runs from the blast to the
    // vehicle, so a blast ahead gives a negative product with the at row.
    const std::uint32_t args[5] = {FloatWord(centre.x), FloatWord(centre.y), FloatWord(centre.z),
                                   FloatWord(e->radiusY), d.x * at.x + d.y * at.y + d.z * at.z <= 0.0f ? 1u : 0u};
    PostToEntity(this, "HitByExplosion", args, 5);
    GameEntity::NotifyTargetHit(this, shooter, nullptr);
    PlayerEntity* driver = DriverPlayer();
    LevelShell& shell = GetLevelShell();
    if (driver && driver->m_seat == 0 && shell.HasHud()) shell.ShowHitIndicator(nullptr, &centre);
    return 0;
}

int VehicleEntity::OnCollisionByEntity(GameEntity* other) {
    if (!other) return 0;
    const RwMatrix* a = GetRootLTM();
    const RwMatrix* b = other->GetRootLTM();
    float ats = 0.0f, rights = 0.0f;
    if (a && b) {
        // 1 means both face the same way, -1 head-on and 0 square across; 0 is also sent when
        // either matrix is missing.
        ats = a->at.x * b->at.x + a->at.y * b->at.y + a->at.z * b->at.z;
        rights = a->right.x * b->right.x + a->right.y * b->right.y + a->right.z * b->right.z;
    }
    const std::uint32_t args[3] = {other->GetAIObjectHandle(), FloatWord(ats), FloatWord(rights)};
    PostToEntity(this, "CollisionByEntityNotification", args, 3);
    // A player sends both messages with the same words, the general one first.
    if (other->AsPlayerEntity()) PostToEntity(this, "CollisionByPlayerNotification", args, 3);
    return 0;
}

void VehicleEntity::OnHitBy(GameEntity* shooter, const HitRecord*) {
    PlayerEntity* local = AsPlayer(LevelGlobalGet(0));
    // Whoever shoots the vehicle becomes the last attacker of the local player seated in it, as
    // driver or passenger.
    if (local && EntityFromHandle(&m_driver) == local) StoreEntityHandle(&local->m_ai.m_lastAttacker, shooter);
}

void VehicleEntity::ApplyImpulse(int frames, const RwV3d* force, const RwV3d* point) {
    if (!force || !point) return;
    m_impulseFrames = frames;
    const float k = kImpulseShare * kImpulseTuning;
    // A force of (0, 400, 0) is stored as 100 upward, while the magnitude below stays 400, from
    // the unscaled force. A new impulse replaces one still pending.
    m_impulse = RwV3d{force->x * k, force->y * k, force->z * k};
    m_impulsePoint = *point;
    m_impulseMagnitude = std::sqrt(force->x * force->x + force->y * force->y + force->z * force->z);
}

// --- Destroyed look and cover points ---

int VehicleEntity::SwitchToDestroyedClump() {
    RpClump* clump = m_renderClump.Get();
    // The part is looked up before anything is hidden, so a model without it keeps its normal
    // look.
    if (!clump || !ClumpFindRenderPart(clump, "destroyed")) return 0;
    // Everything goes off first; the other way round, the destroyed part would be switched off
    // again.
    ClumpSetRenderPartState(clump, 0);
    ClumpSetRenderPartStateByName(clump, "destroyed", 1);
    HostLog("vehicle '%s': shows its \"destroyed\" part\n", m_name);
    return 1;
}

void VehicleEntity::EnableCoverPoints(int on) {
    if (!m_hasCoverPoints) return;
    for (VehicleCoverPoint& c : m_coverPoints) {
        // A point without an attach tag is never enabled.
        if (!c.attach) continue;
        if (on)
            c.flags |= VehicleCoverPoint::eEnabled;
        else
            c.flags &= ~VehicleCoverPoint::eEnabled;
    }
}

VehicleCoverPoint* VehicleEntity::GetCoverPoint(GameEntity* entity, const void* reference) {
    const auto* ref = static_cast<const VehicleCoverRef*>(reference);
    // The reference must name this very entity, and its index is checked before it reaches the
    // array.
    if (!ref || !entity || EntityFromHandleValue(ref->vehicle) != entity) return nullptr;
    VehicleEntity* v = entity->AsVehicleEntity();
    if (!v || ref->index < 0 || ref->index >= kCoverPoints) return nullptr;
    return &v->m_coverPoints[ref->index];
}

int VehicleEntity::GetFirePointMatrix(int index, RwMatrix* out) {
    RpClump* clump = m_renderClump.Get();
    if (!out || !clump || index < 0 || index >= VehicleWeaponSet::kCount) return 0;
    const std::uint32_t tag = m_weapons.weapons[index].firePoint;
    // Tag 0 marks a weapon slot without a fire point.
    if (tag == 0) return 0;
    return AttachPointGetMatrix(clump, out, tag, 0) ? 1 : 0;
}

// --- AI parameters ---

int VehicleEntity::SetAIParam(int kind, float value) {
    // Turns a full angle in degrees into half of it in radians, as a view cone is tested from its
    // middle: 90 degrees gives pi/4 and a cosine of about 0.707.
    constexpr float kHalfDegree = 3.14159265f / 360.0f;
    switch (kind) {
        case 0: m_spreadYaw = value / 2.0f; break;
        case 1: m_spreadPitch = value / 2.0f; break;
        case 2:
            m_hfovDegrees = value;
            m_horizontalViewCos = std::cos(value * kHalfDegree);
            break;
        case 3: m_verticalViewCos = std::cos(value * kHalfDegree); break;
        case 4: m_visionDistance = value * 100.0f; break;
        case 5: m_alertVisionDistance = value * 100.0f; break;
        case 6: m_rangeFactor = value; break;
        // Kind 7 is the one refused; an unknown kind stores nothing yet still returns 1.
        case 7: return 0;
        default: break;
    }
    return 1;
}
