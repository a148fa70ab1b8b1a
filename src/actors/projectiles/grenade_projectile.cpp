/*
 * Moves a thrown grenade through flight, bounces, sticking and its blast. Each Update sends a
 * stuck grenade through FollowStuck and a free one through Fly, which queries the path and passes
 * a hit on to StickAtHit, Touch and Bounce; then it tests the fuse and places the model. A step
 * cut short by a hit runs Update once more for the time left, limited by a file-scope nesting
 * depth. Alert keeps the handles of the characters it warned, so that GoOff or OnRelease can tell
 * the same ones how it ended. GoOffNow only moves spawnTime back and leaves the blast to the fuse
 * test.
 */
#include "actors/projectiles/grenade_projectile.h"

#include "actors/projectiles/effect_particle_ids.h"
#include "actors/projectiles/grenade_threats.h"
#include "actors/projectiles/projectile_query.h"
#include "ai/controller/ai_entity_table.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/game_clock.h"
#include "framework/rw_object_plugins.h"
#include "input/camera_shaker.h"
#include "levelobjects/sound/level_sound.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d_ops.h"
#include "render/particle_systems.h"
#include "world/banks/model_helpers.h"
#include "world/collision/entity_move_collision.h"
#include "world/collision/hit_record.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/frame_detach.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace rwmath;

namespace {

constexpr float kStill = 1e-5f;
constexpr float kRestSpeed = 0.1f;
constexpr float kBackOff = 0.1f;
// Compared with the square of the speed along the normal, so the limit is a speed of about 3.16.
constexpr float kSlowBounce = 10.0f;
// Horizontal velocity divided by this predicts the roll still to come: 6.9 along x puts the rest
// point 100 units further on.
constexpr float kRestFactor = 0.069f;
// In degrees per unit of time: Update multiplies it by dt and converts to radians.
constexpr float kMaxSpin = 7.0f;
constexpr float kProbeRadius = 32.0f;
constexpr float kProbeHeight = 200.0f;
constexpr float kAlertMargin = 300.0f;
constexpr float kAlertLead = 3.0f;
constexpr float kAlertSpeed = 50.0f;
constexpr int kAlertFromImpact = 4;
constexpr int kContactCount = 9;
// One extra pass per update. A hit inside that pass starts no third one, and the time left after
// it is dropped.
constexpr int kNestingLimit = 1;
constexpr int kShakePreset = 8;
constexpr std::uint8_t kAtomicSkipBullets = 0x10;

constexpr int kAliasCharacterBounce = 31;
constexpr int kAliasBounce = 32;
constexpr int kAliasExplosion = 33;
constexpr int kAliasStick = 43;

constexpr std::uint32_t kVehicleClasses = 0x80 | 0x40000 | 0x1000000 | 0x2000000;
constexpr std::uint32_t kBoneClasses = 0x40000 | 0x2000000;    // stuck on the bone
constexpr std::uint32_t kNearBoneClasses = 0x20 | 0x200000;    // stuck beside it

// File-scope: the depth of nested bounce passes and the serial of grenades, shared by every grenade.
int g_nesting = 0;
std::uint32_t g_serial = 0;

// A zero vector stays zero instead of dividing by zero; callers that need a direction test for
// this and choose their own, such as straight up.
RwV3d Unit(const RwV3d& v) {
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? v * (1.0f / l) : RwV3d{0.0f, 0.0f, 0.0f};
}

float Length(const RwV3d& v) { return std::sqrt(Dot(v, v)); }

// The attribute indexes the table without a range check, so pass only the alias constants above.
GodID GlobalAlias(int attribute) { return GetLevelSound().Globals().aliases[attribute]; }

void PlayGlobal(int attribute, const RwV3d& at, int fadeExempt) {
    const GodID alias = GlobalAlias(attribute);
    if (alias.IsNone()) return;
    LevelSound& sound = GetLevelSound();
    sound.PlaySoundAlias(sound.GlobalVoiceManager(), alias, nullptr, 0, &at, fadeExempt, 0);
}

// Only to a character with a script: a post without a target would reach
// every registration of the message.
void Post(GameEntity* entity, const char* name, const std::uint32_t* args, int count) {
    if (entity && entity->GetAIObject()) PostToEntity(entity, name, args, count);
}

bool Gone(GameEntity* e) {
    return e->HasState(eEntityDestroyPending) || e->HasState(eEntityDead) || e->GetHitPoints() <= 0;
}

// The hierarchy of the entity's model and its node nearest the point
// (-1 none).
RpHAnimHierarchy* Hierarchy(GameEntity* e) {
    RpHAnimHierarchy* h = ClumpGetAnimHierarchy(e->m_renderClump.Get());
    return h && h->pMatrixArray && h->numNodes > 0 ? h : nullptr;
}

// Compares squared distances, so the starting 1e7 also shuts out bones more than about 3162 units
// away. The result is then -1 and StickTo falls back to the entity's frame.
int NearestBone(GameEntity* e, const RwV3d& point) {
    RpHAnimHierarchy* h = Hierarchy(e);
    if (!h) return -1;
    int best = -1;
    float bestDistance = 1e7f;
    for (int i = 0; i < h->numNodes; ++i) {
        const RwV3d d = h->pMatrixArray[i].pos - point;
        const float distance = Dot(d, d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// The world matrix of a bone the hierarchy still has.
const RwMatrix* Bone(GameEntity* e, int index) {
    RpHAnimHierarchy* h = Hierarchy(e);
    return h && index >= 0 && index < h->numNodes ? &h->pMatrixArray[index] : nullptr;
}

// The resting kind-6 grenade's probe: everything whose atomic the sphere
// around it touches, taken at the sphere's centre. An entity that answers
// hits by its geometry (hit-test mode 2) is asked whether an upright
// ellipsoid about the grenade's model meets it.
struct Probe {
    ProjectileHit hit;
    GameEntity* shooter = nullptr;
    RwV3d centre{0.0f, 0.0f, 0.0f};
    RwFrame* frame = nullptr;  // the grenade model's
};

constexpr int kGeometryHitTest = 2;
constexpr int kSweptEllipsoidQuery = 4;

// The swept-ellipsoid record: the probe's radius across, half its height
// up, over the query sphere.
bool ProbeEllipsoid(Probe* probe, GameEntity* owner, RwV3d* point, RwV3d* normal) {
    MoveContext context;
    context.sphere.type = rpINTERSECTSPHERE;
    context.sphere.t.sphere.center = probe->centre;
    context.sphere.t.sphere.radius = std::max(kProbeRadius, kProbeHeight);
    const RwV3d noOffset{0.0f, 0.0f, 0.0f};
    context.centreOffset = &noOffset;
    context.frame = probe->frame;
    const float halfHeight = kProbeHeight * 0.5f;
    // Inverse squares let a point be tested by summing its scaled squares against 1: 16 units
    // sideways gives 256/1024 = 0.25, and 50 units up gives 2500/10000 = 0.25.
    context.inverseSquaredRadii = RwV3d{1.0f / (kProbeRadius * kProbeRadius), 1.0f / (halfHeight * halfHeight),
                                        1.0f / (kProbeRadius * kProbeRadius)};
    context.stepHeight = halfHeight;
    context.pushOutRadius = kProbeRadius;
    // The contact pushes the frame out of what it touched: the grenade lies
    // where it lay.
    const RwMatrix kept = *RwFrameGetMatrix(probe->frame);
    // Starts negative so that a query that reports a meeting without writing a time is still
    // rejected below.
    float t = -1.0f;
    const bool met = owner->IntersectRay(kSweptEllipsoidQuery, &context.sphere, &t, point) != 0;
    *RwFrameGetMatrix(probe->frame) = kept;
    // Restoring the matrix by hand does not tell RenderWare of the change; this call makes it
    // rebuild the world matrix from the restored one.
    RwFrameUpdateObjects(probe->frame);
    if (!met || !(t >= 0.0f)) return false;
    const RwV3d n = Unit(probe->centre - *point);
    *normal = Dot(n, n) > 0.0f ? n : RwV3d{0.0f, 1.0f, 0.0f};
    return true;
}

// Takes the first atomic that passes the filters, not the nearest. It returns the atomic even
// after a hit because a null return would end RenderWare's iteration; later atomics are turned
// away by the hitAtomic test instead.
RpAtomic* ProbeCallback(RpIntersection*, RpWorldSector*, RpAtomic* atomic, RwReal, void* data) {
    auto* probe = static_cast<Probe*>(data);
    if (probe->hit.hitAtomic || (AtomicGetCollisionFlags(atomic) & kAtomicSkipBullets)) return atomic;
    GameEntity* owner = AtomicGetOwnerEntity(atomic);
    if (owner && (owner == probe->shooter || owner->GetHitMaterial() == kSurfacePassThrough)) return atomic;
    if (!IsAtomicFlagSet(atomic)) return atomic;
    if (owner && owner->m_hitTestMode == kGeometryHitTest && RpAtomicGetGeometry(atomic) && probe->frame) {
        RwV3d point, normal;
        if (!ProbeEllipsoid(probe, owner, &point, &normal)) return atomic;
        probe->hit.best = 0.0f;
        probe->hit.hitAtomic = atomic;
        probe->hit.hitPoint = point;
        probe->hit.surfaceNormal = probe->hit.hitDirection = normal;
        probe->hit.hitBox = -1;
        return atomic;
    }
    const RwSphere* s = RpAtomicGetWorldBoundingSphere(atomic);
    // Without a geometry test there is no contact point, so the direction runs from the atomic's
    // bounding sphere to the probe, or straight up when the two centres coincide.
    const RwV3d away = s ? probe->centre - s->center : RwV3d{0.0f, 1.0f, 0.0f};
    const RwV3d n = Unit(away);
    // Zero means the hit lies at the very start of the step, so Update gives its nested pass the
    // whole dt.
    probe->hit.best = 0.0f;
    probe->hit.hitAtomic = atomic;
    probe->hit.hitPoint = probe->centre;
    probe->hit.hitDirection = Dot(n, n) > 0.0f ? n : RwV3d{0.0f, 1.0f, 0.0f};
    probe->hit.surfaceNormal = probe->hit.hitDirection;
    probe->hit.hitBox = -1;
    return atomic;
}

ProjectileHit ProbeAround(const RwV3d& centre, GameEntity* shooter, RwFrame* frame) {
    Probe probe;
    probe.shooter = shooter;
    probe.centre = centre;
    probe.frame = frame;
    RpIntersection in{};
    in.type = rpINTERSECTSPHERE;
    in.t.sphere.center = centre;
    in.t.sphere.radius = std::max(kProbeRadius, kProbeHeight);
    // Slots without a collision world are passed over, and the first slot that yields a hit ends
    // the search.
    for (int slot = 0; slot <= kQueryLevelSlot && !probe.hit.hitAtomic; ++slot)
        if (RpWorld* world = SlotCollisionWorld(slot)) RpWorldForAllAtomicIntersections(world, &in, ProbeCallback, &probe);
    return probe.hit;
}

}  // namespace

void GrenadeProjectile::Init(std::uint32_t spawnFlags, GameEntity* shooterEntity, const ProjectileParams* p,
                             const TracerStyle*) {
    // The base comes first: without params the kind is taken from the base's field.
    Projectile::Init(spawnFlags, shooterEntity, p, nullptr);
    // Only the low 16 bits name the kind, so 0x10006 counts as kind 6.
    grenadeKind = p ? (p->kind & 0xffff) : kind;
    throwerWeaponType = shooterEntity ? shooterEntity->GetWeaponInHand() : -1;
    moving = 1;
    // A zero axis means no spin, whatever spinSpeed says, until SpinFromHit finds an axis at a
    // bounce.
    spinAxis = RwV3d{0.0f, 0.0f, 0.0f};
    spinSpeed = 20.0f;
    resting = 0;
    body.Create(p);
    impacts = 0;
    slowBounceSoundPlayed = 0;
    for (EntityHandle& h : alerted) h = 0;
    exploded = 0;
    stuck = 0;
    restPoint = RwV3d{0.0f, 0.0f, 0.0f};
    stickMode = eStickNone;
    stickBone = -1;
    stickOffset = RwV3d{0.0f, 0.0f, 0.0f};
    alertCount = 0;
    settleImpacts = 0;
    detonationRequested = 0;
    stuckTo = 0;
    lastToucher = 0;
    launchTime = GameTime;
    serial = ++g_serial;
}

// Handles are resolved again at each call, so a character that has gone since the alert is
// skipped. The arguments are the grenade's position and the distance to it, as float bits.
void GrenadeProjectile::PostToAlerted(const char* message) {
    for (EntityHandle h : alerted) {
        GameEntity* e = h ? EntityFromHandleValue(h) : nullptr;
        if (!e) continue;
        const RwV3d* at = e->GetPosition();
        const float distance = at ? Length(*at - position) : 0.0f;
        const std::uint32_t args[4] = {FloatArgument(position.x), FloatArgument(position.y),
                                       FloatArgument(position.z), FloatArgument(distance)};
        Post(e, message, args, 4);
    }
}

int GrenadeProjectile::OnRelease() {
    // Alerted characters get either this message or GrenadeExplode: GoOff sets exploded before the
    // release. A grenade evicted by request has not exploded, so it cancels here.
    if (!exploded) PostToAlerted("GrenadeExplodeCancel");
    Projectile::OnRelease();
    // The model must leave a foreign entity's frame while body still holds it, since ModelFrame
    // finds the frame through body.
    Unstick();
    body.Release();
    return 1;
}

void GrenadeProjectile::SetLaunchMatrix(const RwMatrix* matrix) {
    Projectile::SetLaunchMatrix(matrix);
    body.Place(matrix);
}

// Changes the velocity for the next step, while Fly adds the half-square term to the present one.
// With gravity -800 and dt 0.1, a drop from rest moves -4 and leaves with speed -80. The value is
// added to y as it is, so falling needs a negative one.
void GrenadeProjectile::PostMove(float dt) {
    if (params && params->applyGravity) velocity.y += params->gravity * dt;
}

void GrenadeProjectile::SpawnExplosionEffect(const RwMatrix* matrix) {
    for (std::uint32_t id : effect_particles::kGrenadeBlast) SpawnParticleSystem(id, matrix, 0, 1, 0, 0);
}

RwFrame* GrenadeProjectile::ModelFrame() const {
    RpClump* clump = body.model.Get();
    return clump ? RpClumpGetFrame(clump) : nullptr;
}

// Works by moving spawnTime back, so the blast comes from the fuse test later in the same Update.
// At game time 2 with a fuse of 5 it becomes -4, an age of 6; at time 100 it becomes 0. launchTime
// stays, so references to the grenade still match.
void GrenadeProjectile::GoOffNow() {
    // A fuse from time 0 runs out at once only once the clock is past it;
    // early in a level it would keep burning, so go past the fuse itself.
    const float fuse = params ? params->fuseTime : 0.0f;
    spawnTime = std::min(0.0f, GameTime - fuse - 1.0f);
}

// Does nothing when the frame has no parent, so it may be called at any time. Placement and
// position are refreshed from the detached frame, but stuck, stickMode and stuckTo keep their
// values.
void GrenadeProjectile::Unstick() {
    RwFrame* frame = ModelFrame();
    if (!frame || !RwFrameGetParent(frame)) return;
    FrameDetachKeepWorld(frame);
    RwFrameUpdateObjects(frame);
    body.placement = *RwFrameGetMatrix(frame);
    position = body.placement.pos;
}

// Only detaches the model. As stickMode still says frame, the next FollowStuck finds the frame
// without a parent and sets the fuse off, so one blast leads to another.
void GrenadeProjectile::OnNearbyExplosion() {
    if (stickMode != eStickFrame || !EntityFromHandleValue(stuckTo)) return;
    Unstick();
}

// Takes a world matrix, so the model's frame must have no parent: under one, the same values would
// be read as local. Without a model only the placement is kept.
void GrenadeProjectile::SetModelMatrix(const RwMatrix& m) {
    body.placement = m;
    RwFrame* frame = ModelFrame();
    if (!frame) return;
    *RwFrameGetMatrix(frame) = m;
    RwFrameUpdateObjects(frame);
}

// Expects the model to stand at the hit already, as StickAtHit leaves it, because the frame mode
// keeps the model's present world matrix. Bone modes store an index and an offset, and FollowStuck
// places the model from them.
void GrenadeProjectile::StickTo(GameEntity* e, const RwV3d& hitPoint) {
    stuckTo = e->GetHandle();
    const std::uint32_t kindWord = e->KindWord();
    if (kindWord & (kBoneClasses | kNearBoneClasses)) {
        stickBone = NearestBone(e, hitPoint);
        if (stickBone >= 0) {
            if (kindWord & kBoneClasses) {
                stickMode = eStickBone;
                stickOffset = RwV3d{0.0f, 0.0f, 0.0f};
            } else {
                stickMode = eStickNearBone;
                // NearestBone has just found this index in the same hierarchy, so the bone is
                // there to be dereferenced.
                const RwMatrix* bone = Bone(e, stickBone);
                RwMatrix inverse;
                RwMatrixInvert(&inverse, bone);
                // Five units along the bone's right axis from the hit, then taken into the bone's
                // own space so that the offset turns with the bone.
                const RwV3d beside = hitPoint + bone->right * 5.0f;
                RwV3dTransformPoint(&stickOffset, &beside, &inverse);
            }
            return;
        }
    }
    // Any other class, or no bone: the model's frame hangs under the entity's.
    stickMode = eStickFrame;
    RwFrame* parent = e->GetRootFrame();
    RwFrame* frame = ModelFrame();
    // Leaving without a parent is not a lasting state: the next FollowStuck treats a frame mode
    // without a parent as come loose and sets the fuse off.
    if (!parent || !frame) return;
    savedMatrix = *RwFrameGetLTM(parent);
    const RwMatrix world = *RwFrameGetLTM(frame);
    RwMatrix inverse, local;
    RwMatrixInvert(&inverse, &savedMatrix);
    // The world matrix times the parent's inverse gives the local matrix that leaves the model
    // where it is once it hangs under the parent.
    RwMatrixMultiply(&local, &world, &inverse);
    if (!RwFrameAddChild(parent, frame)) return;
    *RwFrameGetMatrix(frame) = local;
    RwFrameUpdateObjects(frame);
}

// Stuck to the world, stuckTo is 0 and nothing moves. An entity that is dead or being destroyed,
// or a frame that lost its parent, sets the fuse off.
void GrenadeProjectile::FollowStuck() {
    GameEntity* e = stuckTo ? EntityFromHandleValue(stuckTo) : nullptr;
    if (!e) return;  // held where it is until the fuse runs out
    RwFrame* frame = ModelFrame();
    const bool unparented = stickMode == eStickFrame && (!frame || !RwFrameGetParent(frame));
    if (Gone(e) || unparented) {
        if (stickMode == eStickFrame) Unstick();
        GoOffNow();
        return;
    }
    if (stickMode == eStickFrame) {
        // The parent carries the model in this mode, so only position is read back; writing the
        // matrix would disturb the local placement.
        position = RwFrameGetLTM(frame)->pos;
        return;
    }
    const RwMatrix* bone = Bone(e, stickBone);
    if (!bone) return;  // a bone the model no longer has holds it where it is
    RwMatrix m = *bone;
    RwV3dTransformPoint(&m.pos, &stickOffset, bone);
    position = m.pos;
    SetModelMatrix(m);
}

// Called for bounces that are not off a character. Warnings begin at the fourth such bounce with
// the speed under 50, and each later bounce can add characters who have come within reach of the
// new rest point.
void GrenadeProjectile::Alert() {
    ++settleImpacts;
    if (settleImpacts < kAlertFromImpact || !(Length(velocity) < kAlertSpeed)) return;
    restPoint = RwV3d{position.x + velocity.x / kRestFactor, position.y, position.z + velocity.z / kRestFactor};
    const float fuse = params ? params->fuseTime : 0.0f;
    // Late warnings are withheld: with a fuse of 5 nobody is alerted from age 2 on.
    if (!(Age() + kAlertLead < fuse)) return;
    // A blast radius of 200 alerts characters closer than 500 units.
    const float reach = (params ? params->blastRadius : 0.0f) + kAlertMargin;
    for (int i = 0; i < kAlertSlots; ++i) {
        GameEntity* e = AIEntityTable::Get(i);
        // Compares handles, not just the slot, so a new character in a slot already alerted is
        // warned as well.
        if (!e || (alerted[i] && alerted[i] == e->GetHandle())) continue;
        const RwV3d* at = e->GetPosition();
        if (!at) continue;
        const float distance = Length(*at - restPoint);
        if (!(distance < reach)) continue;
        // The last argument is the number of non-player characters alerted before this one, so the
        // first of them receives 0.
        const std::uint32_t args[3] = {FloatArgument(distance), FloatArgument(fuse),
                                       static_cast<std::uint32_t>(alertCount)};
        Post(e, "GrenadeAlert", args, 3);
        if (e->AsSoldierEntity())
            HostLog("grenade: alerts soldier '%s', %.0f away\n", e->GetCharacterName(), static_cast<double>(distance));
        if (e->AsSoldierEntity()) SetThreateningGrenade(e, this);
        alerted[i] = e->GetHandle();
        if (!e->AsPlayerEntity()) {
            // Only the first non-player character alerted makes the sound; players neither sound
            // nor count.
            if (alertCount == 0) {
                const GodID alias = GlobalAlias(kAliasBounce);
                if (!alias.IsNone()) {
                    LevelSound& sound = GetLevelSound();
                    sound.PlaySoundAlias(sound.VoiceManagerOf(e), alias, e, 2, at, 0, 0);
                }
            }
            ++alertCount;
        }
    }
}

// Unstick comes first because it refreshes position in world space, and the blast takes its place
// from position and only its orientation from m. Alerted characters hear of the explosion before
// Explode is called.
void GrenadeProjectile::GoOff(const RwMatrix& m, GameEntity* shooterEntity) {
    Unstick();
    PostToAlerted("GrenadeExplode");
    exploded = 1;
    HostLog("grenade: explodes at %.0f,%.0f,%.0f\n", static_cast<double>(position.x), static_cast<double>(position.y),
            static_cast<double>(position.z));
    PlayImpactSound(&position, GlobalAlias(kAliasExplosion), -2, shooterEntity, 0);
    RwMatrix at = m;
    at.pos = position;
    SpawnExplosionEffect(&at);
    g_cameraShaker.Trigger(kShakePreset, &position, 1.0f);
    Explode(&at, shooterEntity, params);
}

// Leaves position alone and reports the end of the way in to, which Update takes over only after
// the fuse test. A hit also sets best, and Update uses it to split the step.
bool GrenadeProjectile::Fly(float dt, bool still, GameEntity* shooterEntity, RwMatrix& m, RwV3d& to, float& best) {
    RwV3d d = velocity * dt;
    // The resting flag holds back gravity for one pass and is then cleared; a grenade that no
    // longer moves sets it again just below.
    if (!resting)
        d.y += 0.5f * dt * dt * GetGravity();
    else
        resting = 0;
    to = position + d;
    if (!moving) {
        resting = 1;
        velocity = RwV3d{0.0f, 0.0f, 0.0f};
    }
    const bool noMove = d.x == 0.0f && d.y == 0.0f && d.z == 0.0f;
    // Without a displacement there is no segment to query. Kind 6 goes on, because at rest it
    // probes around itself instead.
    if (noMove && grenadeKind != 6) return false;
    const ProjectileHit hit = grenadeKind == 6 && !moving
                                  ? ProbeAround(position, shooterEntity, ModelFrame())
                                  : ProjectileSegmentQuery(position, to, flags, shooterEntity, shooterTeam);
    if (!(hit.best <= 1.0f)) return false;
    // Must come before Touch, which attaches the grenade to the entity only when stuck is already
    // set; stuck also keeps Bounce from running.
    if (grenadeKind == 5) StickAtHit(hit, m, to);
    best = hit.best;
    ++impacts;
    GameEntity* e = hit.hitAtomic ? AtomicGetOwnerEntity(hit.hitAtomic) : nullptr;
    const bool characterHit = e && Touch(e, hit, still, shooterEntity);
    if (!stuck) Bounce(hit, Length(d) * best, characterHit, shooterEntity, m, dt, to);
    return true;
}

void GrenadeProjectile::StickAtHit(const ProjectileHit& hit, RwMatrix& m, RwV3d& to) {
    stuck = 1;
    velocity = RwV3d{0.0f, 0.0f, 0.0f};
    MatrixLookAt(&m, &hit.hitPoint, &hit.hitDirection);
    SetModelMatrix(m);
    position = to = hit.hitPoint;
    PlayGlobal(kAliasStick, position, 1);
}

bool GrenadeProjectile::Touch(GameEntity* e, const ProjectileHit& hit, bool still, GameEntity* shooterEntity) {
    const bool characterHit = e->AsPlayerEntity() || e->AsSoldierEntity();
    lastToucher = e->GetHandle();
    // Stuck without an entity yet: this is the strike itself. An entity already gone is not stuck
    // to but sets the grenade off within this Update.
    if (stuck && !stuckTo) {
        if (Gone(e)) {
            GoOffNow();
        } else {
            StickTo(e, hit.hitPoint);
            if (const RwV3d* at = e->GetPosition()) PlayGlobal(kAliasStick, *at, 1);
            const std::uint32_t args[1] = {FloatArgument(params ? params->fuseTime : 0.0f)};
            Post(e, "GrenadeIsFreakingOnMe", args, 1);
        }
    }
    // While at rest, each probe that finds something counts as an impact. Its best of 0 leads to a
    // nested pass that probes again, so the count can rise by two per update and reach 9 quickly.
    if (grenadeKind == 6 && still && !moving && impacts >= kContactCount && (e->KindWord() & kVehicleClasses))
        ShortenFuse();
    NoticeContact(e, hit, shooterEntity);
    return characterHit;
}

// The record points at locals of this method, so it is valid only during the OnHitByBullet call.
void GrenadeProjectile::NoticeContact(GameEntity* e, const ProjectileHit& hit, GameEntity* shooterEntity) {
    RwV3d point = hit.hitPoint;
    const RwV3d direction = hit.hitDirection;
    RwV3d normal = hit.surfaceNormal;
    RwMatrix contact;
    MatrixFromAtVector(&contact, &point, &direction);
    HitRecord record;
    record.projectileKind = static_cast<std::uint16_t>(grenadeKind);
    record.melee = 0;
    record.projectile = this;
    record.flags = flags;
    record.shooter = shooterEntity;
    record.shooterTeam = shooterTeam;
    record.hitPoint = &point;
    record.hitDirection = &direction;
    record.hitMatrix = &contact;
    record.surfaceNormal = &normal;
    record.hitBox = hit.hitBox;
    record.damage = record.damage2 = 0.0f;  // a contact notice
    e->OnHitByBullet(&record);
}

// Reflects the velocity about the hit direction, which must have unit length, then damps each
// part. With velocity (30, -40, 0), direction straight up, restitution 0.5 and friction 0.8, the
// reflection is (30, 40, 0) and the result (24, 20, 0).
void GrenadeProjectile::Bounce(const ProjectileHit& hit, float travelled, bool characterHit,
                               GameEntity* shooterEntity, const RwMatrix& m, float dt, RwV3d& to) {
    // Back off the surface a little.
    if (travelled < 0.0f)
        to = hit.hitPoint;
    else if (travelled < kBackOff)
        to = position;
    else
        to = hit.hitPoint + Unit(position - hit.hitPoint) * kBackOff;
    const RwV3d& n = hit.hitDirection;
    velocity = velocity - n * (2.0f * Dot(velocity, n));
    // With a zero direction nothing is reflected and the whole velocity counts as the normal part.
    const RwV3d axis = Dot(n, n) > 0.0f ? n : Unit(velocity);
    RwV3d normalPart = axis * Dot(velocity, axis);
    RwV3d tangent = velocity - normalPart;
    const float restitution = params ? params->restitution : 0.0f;
    const float friction = params ? params->friction : 0.0f;
    // Friction is the share of sliding speed that is kept: 1 slides on unchecked, 0 stops the
    // slide.
    tangent = tangent * friction;
    // Characters absorb more: a restitution of 0.5 returns only 0.25 of the normal speed.
    normalPart = normalPart * (characterHit ? restitution * restitution : restitution);
    const bool slow = Dot(normalPart, normalPart) < kSlowBounce;
    // Hard bounces sound every time, slow ones only once, so a grenade settling on the ground does
    // not rattle on.
    if (!slow || !slowBounceSoundPlayed) {
        PlayImpactSound(&hit.hitPoint, GlobalAlias(characterHit ? kAliasCharacterBounce : kAliasBounce), -2,
                        shooterEntity, 0);
        if (slow) slowBounceSoundPlayed = 1;
    }
    // Dropping the small normal part ends the hopping and leaves only the roll along the surface.
    if (slow) normalPart = RwV3d{0.0f, 0.0f, 0.0f};
    velocity = normalPart + tangent;
    // Nothing but Init sets moving back to 1, so a kind-6 grenade that comes to rest stays there.
    if (grenadeKind == 6 && std::fabs(velocity.x) < kRestSpeed && std::fabs(velocity.y) < kRestSpeed &&
        std::fabs(velocity.z) < kRestSpeed) {
        moving = 0;
        resting = 1;
    }
    if (!characterHit) Alert();
    SpinFromHit(hit.hitDirection, m, dt);
}

void GrenadeProjectile::SpinFromHit(const RwV3d& hitDirection, const RwMatrix& m, float dt) {
    const RwV3d hitUnit = Unit(hitDirection);
    RwV3d axisWorld = Cross(m.at, hitUnit);
    // Model axis and hit direction are nearly parallel, so no axis can be drawn from them; the
    // earlier spin goes on.
    if (!(Dot(axisWorld, axisWorld) > 0.0001f)) return;
    axisWorld = Unit(axisWorld);
    // Rounding could carry the dot product past 1, where acos has no result.
    const float c = std::clamp(Dot(Unit(m.at), hitUnit), -0.99999f, 0.99999f);
    const float angle = std::acos(c) * 180.0f / std::numbers::pi_v<float>;
    // Slows the spin when the angle would be covered within the step: with dt 0.1 the limit is 0.7
    // degrees, so 0.6 gives a speed of 6, while 90 gives the full 7.
    spinSpeed = angle <= kMaxSpin * dt && dt > 0.0f ? angle / dt : kMaxSpin;
    // Into the model's own frame.
    RwMatrix inverse;
    RwMatrixInvert(&inverse, &m);
    RwV3dTransformVector(&spinAxis, &axisWorld, &inverse);
    spinAxis = Unit(spinAxis);
}

// Returns 1 when the grenade is finished and 0 while it lives on. The stillness test reads the
// velocity before Fly can change it.
int GrenadeProjectile::Update(float dt) {
    const bool still = std::fabs(velocity.x) <= kStill && std::fabs(velocity.y) <= kStill &&
                       std::fabs(velocity.z) <= kStill;
    GameEntity* shooterEntity = EntityFromHandleValue(shooter);
    RwMatrix m = body.Matrix();

    // Evicted: it vanishes without a blast.
    if (detonationRequested) {
        Unstick();
        return 1;
    }

    RwV3d to = position;
    bool cut = false;
    float best = 1.0f;
    if (stuck) {
        FollowStuck();
        m = body.Matrix();
    } else {
        cut = Fly(dt, still, shooterEntity, m, to, best);
    }

    // The fuse.
    const float fuse = params ? params->fuseTime : 0.0f;
    // Tested before position takes over the step's end, so a free grenade explodes where this pass
    // began.
    if (Age() > fuse) {
        GoOff(m, shooterEntity);
        return 1;
    }
    // The rest would write a world matrix into a frame that may hang under an entity.
    if (stuck) return 0;

    position = to;
    m.pos = to;
    if (!resting && grenadeKind != 6 && Dot(spinAxis, spinAxis) > 0.0f) {
        RwV3d worldAxis;
        // The axis is kept in the model's space, so it is turned back to world space for each
        // step.
        RwV3dTransformVector(&worldAxis, &spinAxis, &m);
        const RwV3d at = m.pos;
        RotateMatrixAboutAxis(&m, &worldAxis, spinSpeed * dt * std::numbers::pi_v<float> / 180.0f);
        // Only the orientation may turn; the position is put back as it was.
        m.pos = at;
    }
    SetModelMatrix(m);
    if (cut && g_nesting < kNestingLimit) {
        ++g_nesting;
        // The rest of the step; a blast in it ends the grenade now.
        const int done = Update(dt - dt * best);
        g_nesting = 0;
        return done;
    }
    if (!resting) PostMove(cut ? dt * best : dt);
    return 0;
}
