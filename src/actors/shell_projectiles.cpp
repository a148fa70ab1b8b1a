/*
 * Flies and lands the heavy projectiles. Init clones a model into the body, SetLaunchMatrix places
 * it, and every Update ends in HeavyStep, which traces this step's path and then either moves the
 * body and lets PostMove change the velocity, or builds an impact matrix and calls OnHitEntity or
 * OnHitSurface. Those choose particles, decal, sound and explosion by the surface struck.
 * Artillery reuses the tank shell's path with its own per-shell gravity and a whistle; the rocket
 * shares only HeavyStep and the body. An Update result of 1 means the projectile has ended.
 */
#include "actors/shell_projectiles.h"

#include "actors/effect_particle_ids.h"
#include "actors/projectile_query.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "god/god_level_surface_table.h"
#include "input/camera_shaker.h"
#include "levelobjects/level_sound.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d_ops.h"
#include "render/decals.h"
#include "render/particle_surface_events.h"
#include "render/particle_systems.h"
#include "world/collision/hit_record.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"
#include "world/entity/rw_object_owners.h"

#include <cmath>

using namespace rwmath;

namespace {

constexpr int kShellShakePreset = 8;
constexpr int kAliasTankShell = 34;
constexpr int kAliasArtilleryShell = 35;
constexpr int kAliasAntiTank = 36;
// Serves both as the mask for the low 16 bits of a surface and as the value meaning no surface,
// since -1 masked with it gives 0xffff.
constexpr std::uint32_t kNoSurfaceBits = 0xffff;
constexpr int kWhistleNoise = 16;

// A zero vector comes back as zero instead of being divided by its length, so callers test the
// result's length before using it as a direction.
RwV3d Unit(const RwV3d& v) {
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? v * (1.0f / l) : RwV3d{0.0f, 0.0f, 0.0f};
}

// A direction with no length looks up, so an impact from a standing
// projectile still has a sound frame.
RwV3d AxisOrUp(const RwV3d& v) {
    const RwV3d u = Unit(v);
    return Dot(u, u) > 0.0f ? u : RwV3d{0.0f, 1.0f, 0.0f};
}

GodID GlobalAlias(int attribute) { return GetLevelSound().Globals().aliases[attribute]; }

void PlayAt(int attribute, const RwV3d& at, GameEntity* owner, int noise) {
    const GodID alias = GlobalAlias(attribute);
    // With no alias set for the attribute the impact stays silent, and the caller carries on with
    // its other effects.
    if (alias.IsNone()) return;
    LevelSound& sound = GetLevelSound();
    sound.PlaySoundAlias(sound.GlobalVoiceManager(), alias, owner, noise, &at, 0, 0);
}

void SpawnHeavyExplosion(const RwMatrix* matrix, int priority) {
    for (std::uint32_t id : effect_particles::kHeavyBlast) SpawnParticleSystem(id, matrix, 0, 1, 0, priority);
}

enum class Heavy { Tank, Rocket };

// The shell step; the rocket's differs in four places. Returns 1 when the
// projectile has ended.
int HeavyStep(Projectile& self, HeavyBody& body, float dt, Heavy heavy, ParticleHandle* trailSystem) {
    GameEntity* shooter = EntityFromHandleValue(self.shooter);
    const RwMatrix m = body.Matrix();
    RwV3d d = self.velocity * dt;
    // The velocity is still the one from before this step, so gravity adds its half-square term
    // here. With velocity.y 10, gravity -2 and dt 1 the drop is 10 - 1 = 9; PostMove changes the
    // velocity only after the move.
    d.y += 0.5f * dt * dt * self.GetGravity();
    const RwV3d from = m.pos;
    const RwV3d to = from + d;
    const ProjectileHit hit = ProjectileSegmentQuery(from, to, self.flags, shooter, self.shooterTeam);
    const bool expired = self.Age() > self.lifetime;
    auto endTrail = [&] {
        if (trailSystem && trailSystem->system) StopParticleSystem(trailSystem->system);
    };

    // Each break below leaves this false, which means the projectile was not stopped: it flies on
    // to the end of the step as if nothing had been hit.
    bool ended = false;
    RwMatrix impact;
    do {
        GameEntity* owner = hit.hitAtomic ? AtomicGetOwnerEntity(hit.hitAtomic) : nullptr;
        // A player's shell never strikes the vehicle the player fires from.
        if (heavy == Heavy::Tank && owner && shooter && shooter->AsPlayerEntity() &&
            owner == shooter->GetVehicle())
            break;
        const bool struck = hit.best <= 1.0f;
        if (!struck && !(expired && self.ExplodesOnExpiry())) break;
        if (struck && heavy == Heavy::Tank) g_cameraShaker.Trigger(kShellShakePreset, &hit.hitPoint, 1.0f);
        // Expiry is tested before the strike, so an expiring projectile that explodes gets its
        // impact at the end of the step, facing along its flight, even if it also struck
        // something.
        if (expired && self.ExplodesOnExpiry()) {
            const RwV3d along = AxisOrUp(self.velocity);
            MatrixLookAt(&impact, &to, &along);
        } else {
            // A usable hit direction has a squared length near 1. Below 0.9 it counts as missing,
            // and the impact faces back along the flight instead, or up when there is no velocity
            // either.
            const RwV3d n = Dot(hit.hitDirection, hit.hitDirection) < 0.9f ? AxisOrUp(self.velocity * -1.0f)
                                                                           : hit.hitDirection;
            MatrixLookAt(&impact, &hit.hitPoint, &n);
        }
        if (struck && hit.hitAtomic) {
            if (owner) {
                if (heavy == Heavy::Tank && shooter && (shooter->KindWord() & 0x1) && (shooter->m_queryMask & 0x8))
                    owner->StartDebris();
                // The record takes pointers to these locals and to the impact matrix, so it is
                // valid only during the OnHitByBullet call.
                RwV3d point = hit.hitPoint;
                const RwV3d direction = hit.hitDirection;
                RwV3d normal = hit.surfaceNormal;
                HitRecord record;
                record.projectileKind = static_cast<std::uint16_t>(self.params ? self.params->kind : self.kind);
                record.melee = 0;
                record.projectile = &self;
                record.flags = self.flags;
                record.shooter = shooter;
                record.shooterTeam = self.shooterTeam;
                record.hitPoint = &point;
                record.hitDirection = &direction;
                record.hitMatrix = &impact;
                record.surfaceNormal = &normal;
                record.hitBox = hit.hitBox;
                record.damage = record.damage2 = self.params ? self.params->damage : 0.0f;
                // The struck entity gets its direct hit first; OnHitEntity below brings the impact
                // effects and the blast.
                owner->OnHitByBullet(&record);
            }
            // The owner may be null here, when the struck atomic belongs to no entity. The
            // OnHitEntity overrides then use surface -1.
            self.OnHitEntity(owner, &impact, shooter);
        } else if (struck && (hit.surface & kNoSurfaceBits) == kSurfacePassThrough) {
            break;  // a pass-through surface
        } else {
            // An expiry in mid-air has no surface and passes -1, which the impact code treats as
            // no material and therefore no decal.
            self.OnHitSurface(struck ? static_cast<int>(hit.surface) : -1, &impact, shooter, 1);
        }
        ended = true;
    } while (false);

    if (ended) {
        // The body is not moved on impact; only the projectile's own position takes the impact
        // point.
        self.position = impact.pos;
        if (heavy == Heavy::Rocket) endTrail();
        return 1;
    }
    self.position = to;
    // A projectile that runs out of time without an impact ends quietly at the end of its step: no
    // explosion, and no PostMove.
    if (expired) {
        if (heavy == Heavy::Rocket) endTrail();
        return 1;
    }
    body.MoveTo(to);
    self.PostMove(dt);
    return 0;
}

}  // namespace

void HeavyBody::Create(const ProjectileParams* params) {
    // Any earlier clone is dropped and the placement reset first, so nothing of a previous flight
    // remains if there are no params, no source model or no clone.
    model.Release();
    RwMatrixSetIdentity(&placement);
    RpClump* source = params ? params->model : nullptr;
    if (RpClump* clone = source ? RpClumpClone(source) : nullptr) model.Set(clone);
}

void HeavyBody::Place(const RwMatrix* matrix) {
    // A null matrix keeps the stored placement, which is still written to the model's frame below.
    if (matrix) placement = *matrix;
    RpClump* clump = model.Get();
    RwFrame* frame = clump ? RpClumpGetFrame(clump) : nullptr;
    if (!frame) return;
    *RwFrameGetMatrix(frame) = placement;
    RwFrameUpdateObjects(frame);
    SectionsPlaceClump(clump);
}

void HeavyBody::MoveTo(const RwV3d& position) {
    // Only the position changes, in the placement and the frame alike. The frame keeps its
    // rotation, so the turn that the artillery shell's Update gives its model survives the move.
    placement.pos = position;
    RpClump* clump = model.Get();
    if (RwFrame* frame = clump ? RpClumpGetFrame(clump) : nullptr) {
        RwFrameGetMatrix(frame)->pos = position;
        RwFrameUpdateObjects(frame);
    }
}

void HeavyBody::Release() { model.Release(); }

RwMatrix HeavyBody::Matrix() {
    RpClump* clump = model.Get();
    RwFrame* frame = clump ? RpClumpGetFrame(clump) : nullptr;
    // Returned by value, so HeavyStep keeps its starting point after MoveTo changes the frame.
    return frame ? *RwFrameGetLTM(frame) : placement;
}

// --- Tank shell ---

void TankShellProjectile::Init(std::uint32_t spawnFlags, GameEntity* shooterEntity, const ProjectileParams* p,
                               const TracerStyle*) {
    Projectile::Init(spawnFlags, shooterEntity, p, nullptr);
    body.Create(p);
}

int TankShellProjectile::OnRelease() {
    Projectile::OnRelease();
    body.Release();
    return 1;
}

void TankShellProjectile::SetLaunchMatrix(const RwMatrix* matrix) {
    Projectile::SetLaunchMatrix(matrix);
    body.Place(matrix);
}

int TankShellProjectile::Update(float dt) { return HeavyStep(*this, body, dt, Heavy::Tank, nullptr); }

void TankShellProjectile::PostMove(float dt) {
    if (params && params->applyGravity) velocity.y += params->gravity * dt;
}

void TankShellProjectile::OnHitEntity(GameEntity* entity, const RwMatrix* matrix, GameEntity* shooterEntity) {
    // Flesh and puppets show the blast itself, not their material.
    const int surface = !entity || entity->AsGimpEntity() || entity->AsSoldierEntity() ? -1 : entity->GetHitMaterial();
    TankShellProjectile::OnHitSurface(surface, matrix, shooterEntity, 0);
}

void TankShellProjectile::OnHitSurface(int surface, const RwMatrix* matrix, GameEntity* shooterEntity,
                                       int withDecal) {
    ShellSurfaceImpact(surface, matrix, shooterEntity, withDecal, 1, 1, kAliasTankShell);
}

void TankShellProjectile::ShellSurfaceImpact(int surface, const RwMatrix* matrix, GameEntity* shooterEntity,
                                             int withDecal, int row, int option, int aliasAttribute) {
    if (!matrix) return;
    // Only the low 16 bits name the surface: 0x20005 looks up row 5, while -1 becomes 0xffff and
    // shows the plain explosion instead of a material impact.
    const std::uint32_t s = static_cast<std::uint32_t>(surface) & kNoSurfaceBits;
    if (s == kNoSurfaceBits) {
        SpawnExplosionEffect(matrix);
    } else if (const GodSurfaceRow* r = LevelSurfaceRow(static_cast<std::int32_t>(s))) {
        // A negative value3 means no particles and a negative value4 no decal. A surface without a
        // row shows neither, but the sound and the explosion below still follow.
        if (r->value3 >= 0) SpawnSurfaceImpact(row, r->value3, matrix, option);
        if (withDecal && r->value4 >= 0) AddDecal(matrix, r->value4, 0);
    }
    PlayAt(aliasAttribute, matrix->pos, shooterEntity, 0);
    // This call is virtual: the tank shell always explodes, an artillery shell only if its
    // explosive value is non-zero.
    if (IsExplosive()) Explode(matrix, shooterEntity, params);
}

void TankShellProjectile::SpawnExplosionEffect(const RwMatrix* matrix) {
    // Artillery shells inherit this effect but report another class, so theirs is spawned with
    // priority 0.
    SpawnHeavyExplosion(matrix, GetProjectileClass() == eProjectileTankShell ? 1 : 0);
}

// --- Artillery shell ---

void ArtilleryShellProjectile::Init(std::uint32_t spawnFlags, GameEntity* shooterEntity, const ProjectileParams* p,
                                    const TracerStyle* style) {
    TankShellProjectile::Init(spawnFlags, shooterEntity, p, style);
    whistleVoice = 0;
    whistlePlayed = 0;
    if (!p) return;
    // These values are copied because each shell changes some of them in flight: PostMove alters
    // gravity and its delay, and Update counts down the whistle delay. The shared params stay
    // untouched.
    damage = p->damage;
    blastRadius = p->blastRadius;
    gravity = p->gravity;
    gravityChange = p->gravityChange;
    gravityDelay = p->gravityDelay;
    gravityChangeEnabled = p->gravityChangeEnabled;
    explosive = p->explosive;
    whistleDelay = p->whistleDelay;
    target = p->target;
    // Replaces the lifetime with 60 times the params value, so 5 becomes 300, the figure HeavyStep
    // compares with Age().
    lifetime = p->lifetime * 60.0f;
}

int ArtilleryShellProjectile::Update(float dt) {
    // The model is turned along its velocity only on every fourth frame; in between it keeps its
    // last rotation. A shell without velocity is not turned.
    if ((FrameCount & 3) == 0) {
        if (RpClump* clump = body.model.Get()) {
            if (RwFrame* frame = RpClumpGetFrame(clump)) {
                RwMatrix* m = RwFrameGetMatrix(frame);
                // Copied out because MatrixLookAt writes the same matrix that holds this position.
                const RwV3d at = m->pos;
                const RwV3d along = Unit(velocity);
                if (Dot(along, along) > 0.0f) {
                    MatrixLookAt(m, &at, &along);
                    RwFrameUpdateObjects(frame);
                }
            }
        }
    }
    whistleDelay -= dt;
    GameEntity* player = LevelGlobalGet(0);
    // Plays once per Init, on the first update that takes the delay below zero: a delay of 2 with
    // dt 1 reaches 0 on the second update and whistles on the third. Without a player it is tried
    // again on the next update.
    if (whistleDelay < 0.0f && !whistlePlayed && player) {
        const RwV3d* at = player->GetPosition();
        // The distance runs from the player to the aim point, not to the shell, though the sound
        // is placed at the shell. A player without a position counts as distance 0.
        const RwV3d off = at ? *at - target : RwV3d{0.0f, 0.0f, 0.0f};
        const float distance = std::sqrt(Dot(off, off));
        const float whistleDistance = params ? params->whistleDistance : 0.0f;
        const GodID alias = distance > whistleDistance ? kWhistleFarAlias : kWhistleNearAlias;
        const RwMatrix m = body.Matrix();
        LevelSound& sound = GetLevelSound();
        whistleVoice = sound.PlaySoundAlias(sound.GlobalVoiceManager(), alias, nullptr, kWhistleNoise, &m.pos, 0, 0);
        whistlePlayed = 1;
    }
    return TankShellProjectile::Update(dt);
}

void ArtilleryShellProjectile::PostMove(float dt) {
    // The changed gravity already acts on this step's velocity. With gravity -1, change -0.5,
    // delay 2 and dt 1, the first step adds -1; the second brings the delay to 0, makes gravity
    // -1.5 and adds that.
    gravityDelay -= dt;
    if (gravityChangeEnabled && gravityDelay <= 0.0f) gravity += gravityChange * dt;
    velocity.y += gravity * dt;
}

// The qualified call below skips this class's own OnHitSurface, so an entity hit uses the tank
// shell's particle row, option and sound, while artillery's own row and alias serve surface hits.
void ArtilleryShellProjectile::OnHitEntity(GameEntity* entity, const RwMatrix* matrix, GameEntity* shooterEntity) {
    // The tank shell's impact, whatever was struck.
    TankShellProjectile::OnHitSurface(entity ? entity->GetHitMaterial() : -1, matrix, shooterEntity, 0);
}

void ArtilleryShellProjectile::OnHitSurface(int surface, const RwMatrix* matrix, GameEntity* shooterEntity,
                                            int withDecal) {
    ShellSurfaceImpact(surface, matrix, shooterEntity, withDecal, 2, 0, kAliasArtilleryShell);
}

// --- Anti-tank rocket ---

void AntiTankProjectile::Init(std::uint32_t spawnFlags, GameEntity* shooterEntity, const ProjectileParams* p,
                              const TracerStyle*) {
    Projectile::Init(spawnFlags, shooterEntity, p, nullptr);
    ParticleHandle::Release(&trailSystem);
    body.Create(p);
}

int AntiTankProjectile::OnRelease() {
    Projectile::OnRelease();
    // The record goes back to its pool unmade: the trail forgets it first.
    ParticleHandle::Release(&trailSystem);
    body.Release();
    return 1;
}

void AntiTankProjectile::SetLaunchMatrix(const RwMatrix* matrix) {
    Projectile::SetLaunchMatrix(matrix);
    body.Place(matrix);
}

int AntiTankProjectile::Update(float dt) { return HeavyStep(*this, body, dt, Heavy::Rocket, &trailSystem); }

void AntiTankProjectile::PostMove(float dt) {
    if (params && params->applyGravity) velocity.y += params->gravity * dt;
}

void AntiTankProjectile::OnHitEntity(GameEntity* entity, const RwMatrix* matrix, GameEntity* shooterEntity) {
    AntiTankProjectile::OnHitSurface(entity ? entity->GetHitMaterial() : -1, matrix, shooterEntity, 0);
}

void AntiTankProjectile::OnHitSurface(int surface, const RwMatrix* matrix, GameEntity* shooterEntity,
                                      int withDecal) {
    if (!matrix) return;
    const std::uint32_t s = static_cast<std::uint32_t>(surface) & kNoSurfaceBits;
    // Without a surface only the material particles and the decal are left out; the explosion,
    // sound and blast effect below follow every impact that has a matrix.
    if (s != kNoSurfaceBits) {
        if (const GodSurfaceRow* r = LevelSurfaceRow(static_cast<std::int32_t>(s))) {
            if (r->value3 >= 0) SpawnSurfaceImpact(3, r->value3, matrix, 0);
            if (withDecal && r->value4 >= 0) AddDecal(matrix, r->value4, 0);
        }
    }
    Explode(matrix, shooterEntity, params);
    PlayAt(kAliasAntiTank, matrix->pos, shooterEntity, 0);
    SpawnExplosionEffect(matrix);
}

void AntiTankProjectile::SpawnExplosionEffect(const RwMatrix* matrix) { SpawnHeavyExplosion(matrix, 0); }
