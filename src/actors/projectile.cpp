/*
 * Carries a projectile through one flight step and deals with whatever the step strikes. Init,
 * SetLaunchMatrix and SetVelocity prepare the state; Update then tests the segment from the
 * current position to the next one, passes a hit to an entity, a grenade or the surface effects,
 * and moves the projectile last. World sectors and entity atomics are tested in one collected
 * query that shares a BulletQuery, so the smallest fraction along the segment wins.
 * ProjectileSegmentQuery runs the same test without a projectile. Update returns 1 when the flight
 * is over and 0 while it goes on.
 */
#include "actors/projectile.h"

#include "actors/effect_particle_ids.h"
#include "actors/projectile_manager.h"
#include "actors/projectile_query.h"
#include "actors/projectile_services.h"
#include "actors/weapon_holder.h"
#include "audio/play_sound_alias.h"
#include "core/math_routines.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/game_clock.h"
#include "framework/rw_object_plugins.h"
#include "god/god_level_surface_table.h"
#include "levelobjects/level_sound.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d_ops.h"
#include "render/decals.h"
#include "render/particle_spawners.h"
#include "render/particle_surface_events.h"
#include "render/particle_systems.h"
#include "world/collision/collision_fifo.h"
#include "world/collision/hit_record.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/game_entity.h"
#include "world/entity/rw_object_owners.h"

#include <cmath>
#include <numbers>

using namespace rwmath;

namespace {

constexpr float kGrenadeHitRadius = 22.0f;
// The counter is raised before it is compared, so a limit of 3 allows two bounces and ends the
// flight on the third hit.
constexpr int kRicochetLimit = 3;
// Distance back along the old flight direction from the hit point, so that the next segment does
// not start on the surface that turned the projectile.
constexpr float kRicochetBackOff = 2.0f;
constexpr std::uint8_t kAtomicSkipBullets = 0x10;
// One of these bits is enough. Such an entity gets the hit effect even when the side test in
// Update withheld the hit record.
constexpr std::uint32_t kStruckAsVehicle = 0x80 | 0x40000 | 0x1000000 | 0x2000000;
constexpr std::uint32_t kFleshKinds = 0x20 | 0x20000 | 0x200000;

// The segment query of one flight step. The collected query keeps its head
// (nearest world hit, whose point, normal and surface it fills); the atomic
// callback keeps the rest. A world hit found after an atomic's replaces it,
// which atomicBest tells.
struct BulletQuery : CollectedSegmentResult {
    // Stays set when a nearer world hit lowers t afterwards, so it counts only while atomicBest
    // still equals t.
    RpAtomic* hitAtomic = nullptr;
    // Carries the atomic to the triangle callback, whose own arguments do not name it.
    RpAtomic* currentAtomic = nullptr;
    float atomicBest = kNoHitParameter;
    std::uint32_t flags = 0;
    GameEntity* shooter = nullptr;
    std::uint32_t shooterTeam = 0;
    std::int32_t hitBox = -1;
    std::int32_t queryId = 0;
    RwV3d start{0, 0, 0};
    RwV3d end{0, 0, 0};
    RwV3d back{0, 0, 0};  // the reversed unit direction of the segment
};

// A zero vector comes back as zero rather than being divided by its length, so a projectile at
// rest yields no invalid direction.
RwV3d Unit(const RwV3d& v) {
    const float l = std::sqrt(Dot(v, v));
    return l > 0.0f ? v * (1.0f / l) : RwV3d{0.0f, 0.0f, 0.0f};
}

// The hit fields of an accepted hit: hitPoint in point, hitDirection in
// normal, surfaceNormal in normalCopy.
void Accept(BulletQuery& q, RpAtomic* atomic, float t, int hitBox, const RwV3d* direction) {
    // Both fields must get the same value: their equality is the later proof that no world hit has
    // taken the atomic's place.
    q.t = t;
    q.atomicBest = t;
    q.hitAtomic = atomic;
    q.hitBox = hitBox;
    // With start x 0, end x 100 and t 0.25 the point lies at x 25.
    q.point = q.start + (q.end - q.start) * t;
    q.normal = direction ? *direction : q.back;
}

// The walk begins at the parent, so a frame does not count as lying under itself.
bool IsUnderFrame(RwFrame* frame, RwFrame* ancestor) {
    if (!frame || !ancestor) return false;
    for (RwFrame* f = RwFrameGetParent(frame); f; f = RwFrameGetParent(f))
        if (f == ancestor) return true;
    return false;
}

// Returning the triangle keeps the walk going, so the nearest one is found whatever their order.
// No direction is passed to Accept, so the hit takes the reversed flight direction.
RpCollisionTriangle* BulletTriangleCallback(RpIntersection*, RpCollisionTriangle* triangle, RwReal distance,
                                            void* data) {
    auto* q = static_cast<BulletQuery*>(data);
    if (distance < q->t) Accept(*q, q->currentAtomic, distance, -1, nullptr);
    return triangle;
}

void TestTriangles(BulletQuery& q, RpAtomic* atomic, const RwLine* segment) {
    q.currentAtomic = atomic;
    RpIntersection in{};
    in.type = rpINTERSECTLINE;
    in.t.line = *segment;
    RpAtomicForAllIntersections(atomic, &in, BulletTriangleCallback, &q);
}

int BulletAtomicCallback(const RwLine* segment, RpWorldSector*, RpAtomic* atomic, CollectedSegmentResult* result,
                         float fraction) {
    // The cast holds because RunSegmentQuery hands in a BulletQuery as the result; the callback
    // must not be used with a plain CollectedSegmentResult. Every path returns 1, so a hit is told
    // through q alone.
    BulletQuery& q = *static_cast<BulletQuery*>(result);
    if (AtomicGetCollisionFlags(atomic) & kAtomicSkipBullets) return 1;
    GameEntity* owner = AtomicGetOwnerEntity(atomic);
    if (owner && owner->GetHitMaterial() == kSurfacePassThrough) return 1;
    // True for an entity whose root frame hangs below the shooter's, such as something he carries.
    // His own shots neither alert nor hit it.
    const bool attached =
        owner && q.shooter && owner != q.shooter && IsUnderFrame(owner->GetRootFrame(), q.shooter->GetRootFrame());

    // Soldiers of the other side hear the bullet whether or not it hits them.
    if (owner && owner != q.shooter && !attached && (owner->KindWord() & 0x20) && q.shooter &&
        q.shooter->Side() != owner->Side()) {
        if (WeaponHolder* holder = WeaponHolderOf(owner)) holder->Suppress(q.shooter);
    }

    if (fraction > q.t || (owner && owner == q.shooter) || attached || !IsAtomicFlagSet(atomic)) return 1;

    if (owner) {
        // An entity without its collision state is passed over, except a player entity in turret
        // view, which can still be struck.
        if (!owner->HasState(eEntityCollision) && !(owner->AsPlayerEntity() && owner->IsInTurretView())) return 1;
        // The shot's class bits must share at least one bit with the entity's mask, otherwise the
        // shot passes through it.
        if ((q.flags & kShotClassMask & owner->m_queryMask) == 0) return 1;
        owner->m_queryStamp = q.queryId;
        const int mode = owner->m_hitTestMode;
        float t = fraction;
        bool hit = false;
        int hitBox = -1;
        RwV3d normal = q.back;
        bool entityNormal = false;
        // Mode 2 asks the entity itself even while its destruction is pending. In the other modes
        // a pending entity is tested by its triangles.
        if (!owner->HasState(eEntityDestroyPending) || mode == 2) {
            switch (mode) {
                case 2: {
                    RpIntersection in{};
                    in.type = rpINTERSECTLINE;
                    in.t.line = *segment;
                    hit = owner->IntersectRay(3, &in, &t, &normal) != 0;
                    entityNormal = true;
                    break;
                }
                case 0: hit = owner->TraceRay(1, segment, &t, 1.0f) != 0; break;
                case 1: {
                    // The last argument is where the entity's hit-box test
                    // writes its hit record: a side flag in its place was
                    // overwritten past its end.
                    hitBox = owner->TestHitBoxes(1, segment, &t, nullptr);
                    hit = hitBox != -1;
                    break;
                }
                // TestTriangles accepts hits through its callback, so there is nothing left to
                // compare after it.
                default: TestTriangles(q, atomic, segment); return 1;
            }
        } else {
            TestTriangles(q, atomic, segment);
            return 1;
        }
        // The strict comparison keeps the earlier hit on a tie, and a negative t, behind the
        // start, is refused.
        if (hit && t >= 0.0f && t < q.t) {
            Accept(q, atomic, t, hitBox, entityNormal ? &normal : nullptr);
            // Just mode 2 supplies a real surface normal. The other modes leave normalCopy as it
            // stands, and Update mirrors the velocity about that vector on a ricochet.
            if (entityNormal) q.normalCopy = normal;
        }
        return 1;
    }

    // An atomic of no entity: by its sphere, after its triangles when it has any.
    if (RpAtomicGetGeometry(atomic)) TestTriangles(q, atomic, segment);
    if (fraction >= 0.0f && fraction < q.t) Accept(q, atomic, fraction, -1, nullptr);
    return 1;
}

// The live kind-6 grenade nearest along the line through the segment, within
// the hit radius; none when none lies within a fraction below 2.
Projectile* ShotGrenade(const RwV3d& start, const RwV3d& end) {
    const RwV3d d = end - start;
    const float l2 = Dot(d, d);
    if (!(l2 > 0.0f)) return nullptr;  // no line to test
    const float r2 = kGrenadeHitRadius * kGrenadeHitRadius;
    Projectile* best = nullptr;
    float bestFraction = 2.0f;
    for (Projectile* g = ProjectileManager::Head(6); g; g = g->next) {
        const RwV3d c = g->position - start;
        // For d (100, 0, 0) and c (50, 10, 0), along is 5000 and l2 10000, so the fraction is 0.5
        // and miss2 is 2600 - 2500 = 100, below the squared radius of 484: a hit.
        const float along = Dot(c, d);
        // A grenade whose radius already holds the start counts even when it lies behind. Its
        // fraction is then negative, which puts it before the ones ahead.
        const bool inside = Dot(c, c) <= r2;
        const float miss2 = Dot(c, c) - along * along / l2;
        if (!inside && !(along > 0.0f && miss2 <= r2)) continue;
        const float fraction = along / l2;
        if (fraction < bestFraction) {
            bestFraction = fraction;
            best = g;
        }
    }
    return best;
}

// The top byte goes last: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void UnpackColour(std::uint32_t c, float out[4]) {
    out[0] = static_cast<float>((c >> 16) & 0xff) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xff) / 255.0f;
    out[2] = static_cast<float>(c & 0xff) / 255.0f;
    out[3] = static_cast<float>((c >> 24) & 0xff) / 255.0f;
}

// The range includes 1.0: the largest masked value, 0x7fffffff, rounds up to 2147483648 when it
// becomes a float.
float RandomUnit() { return static_cast<float>(RpRandom() & 0x7fffffff) * (1.0f / 2147483648.0f); }

}  // namespace

const TracerStyle& DefaultTracerStyle() {
    static const TracerStyle style{};
    return style;
}

// Not purely elapsed time, since ShortenFuse moves spawnTime back.
float Projectile::Age() const { return GameTime - spawnTime; }

// Leaves position and velocity untouched, so SetLaunchMatrix and SetVelocity have to supply them
// before the first Update. The trail spawners start last and are tied to this object until
// OnRelease ends them.
void Projectile::Init(std::uint32_t spawnFlags, GameEntity* shooterEntity, const ProjectileParams* p,
                      const TracerStyle* tracerStyle) {
    spawnTime = GameTime;
    lifetime = kProjectileLifetime;
    ricochets = 0;
    params = p;
    finished = 0;
    next = prev = nullptr;
    userValue = 0;

    const TracerStyle& style = tracerStyle ? *tracerStyle : DefaultTracerStyle();
    float c1[4], c2[4];
    UnpackColour(style.colour, c1);
    // A second colour of 0 means there is none, and the blend then gives the first colour whatever
    // the draw.
    UnpackColour(style.colour2 ? style.colour2 : style.colour, c2);
    // One draw serves all four channels, which keeps the result on the straight line between the
    // two colours. A draw per channel would give mixtures that belong to neither.
    const float r = RandomUnit();
    for (int i = 0; i < 4; ++i) tracerColour[i] = c1[i] + (c2[i] - c1[i]) * r;
    const float r2 = RandomUnit();
    // With lengthMin 10, lengthRange 5 and a draw of 0.4 the length is 12.
    tracerLength = style.lengthMin + ((style.lengthMin + style.lengthRange) - style.lengthMin) * r2;
    tracerWidthScale = style.widthScale;
    tracerHeightScale = style.heightScale;
    tracerFadeDistance = style.fadeDistance;

    flags = spawnFlags;
    if (shooterEntity) {
        // Kept as a handle and looked up again in each Update, so no pointer to the shooter is
        // held between frames.
        shooter = shooterEntity->GetHandle();
        shooterTeam = shooterEntity->KindWord();
    } else {
        shooter = 0;
        shooterTeam = spawnFlags;
    }
    // Without parameters there are no trails; Update then falls back to the projectile's own kind
    // and a damage of 0.
    if (!p) return;
    for (const ProjectileTrail& trail : p->trails)
        if (trail.enabled && trail.particle)
            ParticleSpawnerStart(this, 2, trail.particle, trail.repeat, trail.delay, trail.attach, trail.value);
}

int Projectile::OnRelease() {
    ParticleSpawnersKillOwner(this);
    return 1;
}

void Projectile::SetLaunchMatrix(const RwMatrix* matrix) {
    if (matrix) position = matrix->pos;
}

void Projectile::SetVelocity(const RwV3d* v) {
    if (v) velocity = *v;
}

// Makes the projectile older at a stroke: spawned at 100 with a fuse time of 30, its age at 110
// becomes 40 instead of 10, and it reaches its lifetime that much sooner.
void Projectile::ShortenFuse() {
    if (params) spawnTime -= params->fuseTime;
}

namespace {

// The flight segment against the world and the entities' atomics.
void RunSegmentQuery(BulletQuery& q, const RwV3d& start, const RwV3d& end, std::uint32_t flags,
                     GameEntity* shooterEntity, std::uint32_t shooterTeam) {
    q.start = start;
    q.end = end;
    q.back = Unit(start - end);
    // Preset, so that a hit which brings no normal of its own still points back along the flight.
    q.normal = q.back;
    q.normalCopy = q.back;
    q.flags = flags;
    q.shooter = shooterEntity;
    q.shooterTeam = shooterTeam;
    q.queryId = CollisionQueryId();
    const RwLine segment{start, end};
    // The list of collected sectors is shared by all queries, so it is emptied before this
    // segment's sectors go in.
    ResetCollisionFifo();
    // The bound is inclusive: the level's own slot is searched as well as those below it.
    for (int slot = 0; slot <= kQueryLevelSlot; ++slot)
        if (RpWorld* world = SlotCollisionWorld(slot)) CollectSegmentSectors(world, &segment);
    SegmentQueryCollected(&segment, BulletAtomicCallback, &q);
}

}  // namespace

// Moves and damages nothing, yet it is not without effect: the callback stamps the entities it
// tests and suppresses weapon holders of the other side.
ProjectileHit ProjectileSegmentQuery(const RwV3d& start, const RwV3d& end, std::uint32_t flags,
                                     GameEntity* shooterEntity, std::uint32_t shooterTeam) {
    BulletQuery q;
    RunSegmentQuery(q, start, end, flags, shooterEntity, shooterTeam);
    ProjectileHit hit;
    hit.best = q.t;
    // Exact equality of floats works here because Accept wrote one value into both fields. Any
    // later, nearer hit changes t alone.
    hit.hitAtomic = q.hitAtomic && q.atomicBest == q.t ? q.hitAtomic : nullptr;
    hit.hitPoint = q.point;
    hit.hitDirection = q.normal;
    hit.surfaceNormal = q.normalCopy;
    hit.hitBox = hit.hitAtomic ? q.hitBox : -1;
    hit.surface = q.surface;
    return hit;
}

int Projectile::Update(float dt) {
    const RwV3d start = position;
    const RwV3d end = position + velocity * dt;
    GameEntity* shooterEntity = EntityFromHandleValue(shooter);

    BulletQuery q;
    RunSegmentQuery(q, start, end, flags, shooterEntity, shooterTeam);
    // A nearer world hit after the atomic's takes its place.
    RpAtomic* hitAtomic = q.hitAtomic && q.atomicBest == q.t ? q.hitAtomic : nullptr;

    Projectile* grenade = ShotGrenade(start, end);
    const bool expired = Age() > lifetime;
    const float best = q.t;

    // Written as a negated comparison, so that an invalid fraction counts as a miss. An expired
    // projectile that explodes goes on into the hit branch even when it struck nothing.
    if (!(best <= 1.0f) && !(expired && ExplodesOnExpiry())) {
        if (expired) return 1;
        goto advance;
    }
    {
        bool stopped = true;
        RwV3d hitPoint = q.point;
        const RwV3d hitDirection = q.normal;
        RwV3d surfaceNormal = q.normalCopy;
        if (hitAtomic) {
            GameEntity* entity = AtomicGetOwnerEntity(hitAtomic);
            if (entity && entity->GetHitMaterial() == kSurfacePassThrough) {
                stopped = false;
            } else if (entity) {
                hitPoint = start + (end - start) * best;
                RwMatrix matrix;
                bool effect = false;
                // Without friendly fire, an entity whose side equals the side bits of the shot
                // gets no hit record and so takes no hit from it.
                if (ProjectileFriendlyFire() || static_cast<std::uint32_t>(entity->Side()) != (flags & kShotSideMask)) {
                    MatrixFromAtVector(&matrix, &hitPoint, &hitDirection);
                    HitRecord record;
                    record.projectileKind = static_cast<std::uint16_t>(params ? params->kind : kind);
                    record.melee = 0;
                    record.projectile = this;
                    record.flags = flags;
                    record.shooter = shooterEntity;
                    record.shooterTeam = shooterTeam;
                    // These pointers lead to locals of this call, so a receiver must copy whatever
                    // it wants to keep after OnHitByBullet returns.
                    record.hitPoint = &hitPoint;
                    record.hitDirection = &hitDirection;
                    record.hitMatrix = &matrix;
                    record.surfaceNormal = &surfaceNormal;
                    record.hitBox = q.hitBox;
                    record.damage = record.damage2 = params ? params->damage : 0.0f;
                    entity->OnHitByBullet(&record);
                    effect = true;
                }
                if (entity->KindWord() & kStruckAsVehicle) {
                    // Built here as well, because the block above may have been skipped and the
                    // matrix would then be unset.
                    MatrixFromAtVector(&matrix, &hitPoint, &hitDirection);
                    effect = true;
                }
                if (effect) OnHitEntity(entity, &matrix, shooterEntity);
            }
        } else if (grenade) {
            // The grenade is not ended here; it is only aged, and its own Update finds it expired.
            grenade->ShortenFuse();
        } else {
            RwMatrix matrix;
            if (expired && ExplodesOnExpiry()) {  // its end, along its flight
                const RwV3d along = Unit(velocity);
                MatrixFromAtVector(&matrix, &end, &along);
                hitPoint = end;
            } else {
                MatrixFromAtVector(&matrix, &hitPoint, &hitDirection);
            }
            const int surface = static_cast<int>(q.surface & 0xffff);
            if (surface == kSurfacePassThrough)
                stopped = false;
            else
                OnHitSurface(surface, &matrix, shooterEntity, 1);
        }
        if (!stopped) {
            // A surface that lets the projectile through does not prolong its life: an expired one
            // ends here instead of flying on.
            if (expired) return 1;
            goto advance;
        }
        const std::uint32_t cheats = ProjectileCheatFlags();
        // The first flag covers every projectile, the second just those whose shooter is a player
        // entity.
        const bool ricochet = (cheats & kCheatRicochet) ||
                              ((cheats & kCheatPlayerRicochet) && shooterEntity && shooterEntity->AsPlayerEntity());
        if (!ricochet) return 1;
        if (++ricochets >= kRicochetLimit) return 1;
        const float speed = std::sqrt(Dot(velocity, velocity));
        if (!(speed > 0.0f)) return 1;  // nothing to turn
        const RwV3d v = velocity * (1.0f / speed);
        const RwV3d& n = surfaceNormal;
        // Mirrors the direction about the normal: v (0.6, -0.8, 0) on n (0, 1, 0) has a dot
        // product of -0.8 and becomes (0.6, 0.8, 0). The speed is put back afterwards, so a bounce
        // costs none.
        const RwV3d r = v - n * (2.0f * Dot(v, n));
        velocity = r * speed;
        if (expired) return 1;
        // In the frame of its spawn the projectile turns but stays at its launch position.
        if (spawnTime != GameTime) position = hitPoint - v * kRicochetBackOff;
        PostMove(dt);
        return 0;
    }
advance:
    if (spawnTime != GameTime) position = end;
    PostMove(dt);
    return 0;
}

// A noise of 0 stands for 64. An index of -2 plays the alias as a whole; other values go to the
// indexed call.
void Projectile::PlayImpactSound(const RwV3d* at, GodID aliasId, int index, GameEntity* owner, int noise) {
    if (aliasId.IsNone()) return;
    const int heard = noise ? noise : 64;
    LevelSound& sound = GetLevelSound();
    AUDIO::VoiceManager* voices = sound.GlobalVoiceManager();
    if (index == -2)
        sound.PlaySoundAlias(voices, aliasId, owner, heard, at, 0, 0);
    else
        PlaySoundAliasIndexed(voices, aliasId, static_cast<std::uint32_t>(index), owner, heard, at, 0, 0);
}

// Flesh kinds get their own effect in addition to that of their surface. No decal is asked for,
// since the last argument is 0, and a material of -1 skips the surface part.
void Projectile::OnHitEntity(GameEntity* entity, const RwMatrix* matrix, GameEntity* shooterEntity) {
    if (!entity) return;
    const int surface = entity->GetHitMaterial();
    if (entity->KindWord() & kFleshKinds) SpawnEntityImpactEffect(entity, matrix);
    if (surface != -1) OnHitSurface(surface, matrix, shooterEntity, 0);
}

void Projectile::OnHitSurface(int surface, const RwMatrix* matrix, GameEntity* shooterEntity, int withDecal) {
    // Just the low 16 bits name the surface, so -1 turns into 0xffff and falls back to the default
    // surface.
    int s = surface & 0xffff;
    if (s == 0xffff) s = kSurfaceDefault;
    const GodSurfaceRow* row = LevelSurfaceRow(s);
    if (!row || !matrix) return;
    // A negative entry in the row means that the surface has no such effect; the sound is still
    // requested.
    if (row->value3 >= 0) SpawnSurfaceImpact(0, row->value3, matrix, 0);
    if (withDecal && row->value4 >= 0) AddDecal(matrix, row->value4, 0);
    PlayImpactSound(&matrix->pos, GetLevelSound().Globals().aliases[30], row->value2, shooterEntity, 0);
}

void Projectile::SpawnHitParticle(const RwMatrix* matrix) {
    SpawnParticleSystem(effect_particles::kHit, matrix, 0, 1, 0, 0);
}

void Projectile::SpawnEntityImpactEffect(GameEntity* entity, const RwMatrix* matrix) {
    if (!entity || (entity->StateFlags() & (eEntityDestroyPending | eEntityDead))) return;
    // The remainder runs from 0 to 100, so 33 of 101 values, roughly a third, give the full burst
    // and the rest a single puff.
    if (RpRandom() % 101 < 33) {
        SpawnParticleSystem(effect_particles::kFleshBurst, matrix, 1, 1, 0, 0);
        SpawnParticleSystem(effect_particles::kFleshSpray[RpRandom() % 101 < 51 ? 0 : 1], matrix, 1, 1, 0, 0);
        const RwV3d along = Unit(velocity);
        RwMatrix spray;
        spray.right = {1.0f, 0.0f, 0.0f};
        spray.up = {0.0f, 1.0f, 0.0f};
        spray.at = along;
        spray.pos = matrix->pos;
        // A roll between minus pi and pi about the flight direction, so repeated streaks do not
        // look alike.
        const float angle = (RandomUnit() * 2.0f - 1.0f) * std::numbers::pi_v<float>;
        RotateMatrixAboutAxis(&spray, &along, angle);
        SpawnParticleSystem(effect_particles::kFleshStreak, &spray, 1, 1, 0, 0);
    } else {
        SpawnParticleSystem(effect_particles::kFleshPuff, matrix, 1, 1, 0, 0);
    }
}

void Projectile::SpawnExplosionEffect(const RwMatrix* matrix) {
    for (std::uint32_t id : effect_particles::kBlast) SpawnParticleSystem(id, matrix, 0, 1, 0, 0);
}
