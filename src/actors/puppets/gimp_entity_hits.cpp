// The puppet's hits: bullets, blasts, heavy movers and moving background
// objects, faces and the hat, being blown through the air and landing,
// and its hit boxes.

#include "actors/soldiers/character_faces.h"
#include "actors/soldiers/character_hits.h"
#include "actors/puppets/gimp_entity.h"
#include "actors/projectiles/projectile_params.h"
#include "actors/projectiles/projectile_services.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "world/animation/hit_death_map.h"
#include "world/banks/model_helpers.h"
#include "world/classes/animated_bg_entity.h"
#include "world/collision/entity_move_collision.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_boxes.h"
#include "world/collision/hit_record.h"
#include "world/entity/crt_random.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kCheatBulletsKill = 0x20;
constexpr std::uint32_t kCheatHeadshotsOnly = 0x4;
constexpr std::uint32_t kCheatSlowWithHealth = 0x10;
constexpr std::uint32_t kPriorityCollision = 0x80000;
// Kind word bits of the heavy movers: vehicles (flag bit 39) and tanks (50).
constexpr std::uint32_t kHeavyMover = 0x80u | 0x40000u;
constexpr int kHitBoxModeCharacter = 1;

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// The subtraction runs in 64 bits and is clamped, so an extreme amount cannot wrap the points
// round; they may still go below zero. Bullets, blasts and movers all come through here.
void GimpEntity::ApplyDamage(int amount) {
    const long long left = static_cast<long long>(m_hitPoints) - amount;
    m_hitPoints = static_cast<std::int32_t>(std::clamp<long long>(left, INT32_MIN, INT32_MAX));
    // Face states 1 (hit) and 2 (dead) end the method here, so while one is set neither a new face
    // nor a new body speed is applied.
    if (m_faceState == 1 || m_faceState == 2) return;
    if (m_hitPoints > 0) {
        CharacterFaces::PlayHitFace(m_headAnim);
        m_faceState = 1;
    } else {
        CharacterFaces::PlayDeathFace(m_headAnim);
        m_faceState = 2;
    }
    // Body speed falls linearly with health: a fraction of 0.5 gives 0.33 + 0.335 = 0.665. The
    // maximum keeps it at 0.33 when the points have dropped below zero.
    if ((ProjectileCheatFlags() & kCheatSlowWithHealth) && m_maxHitPoints > 0)
        m_bodyAnimSpeed = std::max(0.33f, 0.33f + 0.67f * GetHealthFraction());
}

// Rewrites the record that GetLastHitData hands out. The values are cut to bytes, and the level
// fills the last two slots. Callers do this before posting their message, so a handler that reads
// the record finds the current hit.
void GimpEntity::FillLastHit(int posture, int zone, int level) {
    const int values[6] = {m_heldPosture, posture, zone, m_weapon.GetAnimClass(), level, level};
    for (int i = 0; i < 6; ++i) {
        m_lastHit.values[i] = static_cast<std::uint8_t>(values[i]);
        m_lastHit.flags[i] = 1;
    }
}

int GimpEntity::OnHitByBullet(const HitRecord* hit) {
    GimpTrigger* t = CreatingTrigger();
    if (!hit || !t || !t->TakesBullets()) return 0;
    // A hit without a shooter keeps level 0 and skips both side tests.
    int level = 0;
    GameEntity* shooter = hit->shooter;
    if (shooter) {
        const RwV3d* a = GetPosition();
        const RwV3d* b = shooter->GetPosition();
        const float distance = a && b ? Length(RwV3d{a->x - b->x, a->y - b->y, a->z - b->z}) : 0.0f;
        level = HitDeathPickVariant(hit, distance);
        // A shot from a side the trigger doesn't accept leaves here, before the record, the points
        // or the messages are touched.
        if ((shooter->KindWord() & 1u) && !t->HitBySide1()) return 0;
        if ((shooter->KindWord() & 2u) && !t->HitBySide2()) return 0;
    }
    // A negative box is stored as zone 1, which keeps it apart from box 0, the one that the
    // headshot mode and the hat react to.
    const int zone = hit->hitBox > 0 ? hit->hitBox : (hit->hitBox == 0 ? 0 : 1);
    FillLastHit(m_posture, zone, level);
    const std::uint32_t cheats = ProjectileCheatFlags();
    int damage;
    // The kill mode wins when both modes are on. Its 1000 is ordinary damage, so a puppet with
    // more points than that survives the shot.
    if (cheats & kCheatBulletsKill)
        damage = 1000;
    else if (cheats & kCheatHeadshotsOnly)
        damage = hit->hitBox == 0 ? 1000 : 0;
    else
        damage = SoldierEntity::DamagePoints(hit->damage);
    ApplyDamage(damage);

    // The remainder runs from 0 to 100 and 71 or more passes, 30 values of 101, so the hat comes
    // off in roughly three of ten hits on box 0. State 0 is required, so a hat already knocked off
    // isn't launched again.
    if (m_hatState == 0 && hit->hitBox == 0 && CrtRand() % 101 >= 71 && !m_fixedSpeed) {
        RwV3d axis{0.0f, 0.0f, 0.0f};
        if (hit->hitDirection) {
            // The hit direction points back along the flight.
            const RwV3d v{-hit->hitDirection->x, -hit->hitDirection->y, -hit->hitDirection->z};
            const float l = Length(v);
            // A direction too short to normalise leaves the axis at zero, and the hat then goes
            // straight up at 6.
            if (l >= 0.01f) axis = RwV3d{v.x / l, v.y / l, v.z / l};
        }
        m_hatSpinAxis = axis;
        // The hat flies along the bullet's path with an added lift: an axis of (1, 0, 0) gives a
        // velocity of (11, 6, 0).
        m_hatVelocity = RwV3d{axis.x * 11.0f, axis.y * 11.0f + 6.0f, axis.z * 11.0f};
        m_hatState = 2;
    }
    PostBulletHit(this);
    GameEntity::NotifyTargetHit(this, shooter, hit);
    return 0;
}

bool GimpEntity::ExplosionDamage(float damage, float inner, float outer, float dist, float* out) {
    // Written as a negated test so that a distance that is no number also counts as out of reach.
    // The output is left unwritten in that case.
    if (!(dist < outer)) return false;
    float amount;
    // With damage 100, inner 100 and outer 300, a distance of 200 gives 50. The divisor is
    // positive whenever it is used, since the distance then lies between the two radii. Without an
    // inner radius the fall-off starts at the centre.
    if (inner > 0.0f)
        amount = dist <= inner ? damage : (1.0f - (dist - inner) / (outer - inner)) * damage;
    else
        amount = (1.0f - dist / outer) * damage;
    *out = amount;
    return true;
}

int GimpEntity::OnHitByExplosion(const ExplosionRecord* e) {
    GimpTrigger* t = CreatingTrigger();
    if (!e || !(e->damage > 0.0f) || !t || !t->TakesExplosions()) return 0;
    GameEntity* owner = EntityFromHandleValue(e->shooterHandle);
    int blocked = 0;
    if (!TestHitFrom(nullptr, owner, &blocked)) return 0;
    const RwV3d centre = e->Centre();
    const RwV3d* p = GetPosition();
    const RwV3d at = p ? *p : RwV3d{0.0f, 0.0f, 0.0f};
    const float dist = Length(RwV3d{at.x - centre.x, at.y - centre.y, at.z - centre.z});
    const auto* params = static_cast<const ProjectileParams*>(e->params);
    const float inner = params ? params->explosionValues[4] : 0.0f;
    float amount = 0.0f;
    if (!ExplosionDamage(e->damage, inner, e->radiusX, dist, &amount)) return 1;
    ApplyDamage(SoldierEntity::DamagePoints(amount));
    // A blast strikes no particular box, so a zone from 0 to 8 is drawn at random.
    FillLastHit(m_posture, CrtRand() % 9, HitDeathPickExplosionVariant(e, dist));
    PostExplosionHit(this, centre, FloatArgument(e->radiusY));
    GameEntity::NotifyTargetHit(this, owner, nullptr);
    return 0;
}

// Expects a non-null mover; both callers have checked it.
void GimpEntity::KilledByMover(GameEntity* other) {
    const RwV3d* forward = GetForward();
    const RwV3d* p = GetPosition();
    const RwV3d* q = other->GetPosition();
    float facing = 0.0f;
    if (forward && p && q) facing = (q->x - p->x) * forward->x + (q->y - p->y) * forward->y + (q->z - p->z) * forward->z;
    // The sign of the dot product tells whether the mover is in front (73) or behind (74). A
    // missing vector leaves it at 0 and so counts as behind.
    FillLastHit(facing > 0.0f ? 73 : 74, CrtRand() % 9, 1);
    SetCollidable(0);
    m_move.m_gravity = 0.0f;
    ApplyDamage(1000);
    // The script hears of this death through the same message name as a bullet hit.
    PostToEntity(this, "HitByBullet", nullptr, 0);
}

int GimpEntity::OnEntityImpact(GameEntity* other) {
    if (!other || (StateFlags() & (eEntityDead | eEntityDestroyPending))) return 1;
    if (other->KindWord() & kHeavyMover) {
        KilledByMover(other);
        return 1;
    }
    const RwV3d* p = GetPosition();
    const RwV3d* q = other->GetPosition();
    if (!p || !q) return 1;
    const float dx = q->x - p->x, dz = q->z - p->z;
    const float h = std::sqrt(dx * dx + dz * dz);
    // Negative when the two stand closer than 0.8 of their summed radii: radii of 25 each allow
    // 40, so a distance of 30 gives -10.
    const float overlap = h - (m_radius + other->m_radius) / 1.25f;
    // Exactly on top of each other there is no line to part along.
    if (!(overlap < 0.0f) || h <= 0.0f) return 1;
    const float ux = dx / h, uz = dz / h;
    // One side takes the whole correction: the other entity if this puppet has priority, otherwise
    // the puppet itself. Because the overlap is negative, both formulas move apart, in the example
    // by 10, which restores the distance of 40. Heights stay as they are.
    if (HasState(kPriorityCollision)) {
        const RwV3d moved{q->x - ux * overlap, q->y, q->z - uz * overlap};
        other->SetPosition(&moved);
    } else {
        const RwV3d moved{p->x + ux * overlap, p->y, p->z + uz * overlap};
        SetPosition(&moved);
    }
    return 1;
}

int GimpEntity::OnCollisionByEntity(GameEntity* other) {
    AnimatedBGEntity* bg = other ? other->AsAnimatedBGEntity() : nullptr;
    if (bg && bg->GetLethalState() == 1) KilledByMover(other);
    return 1;
}

int GimpEntity::IntersectGeometry(RpAtomic*, RpIntersection*, MoveContext* context) {
    if (context) context->entityContact = 1;
    return 1;
}

void GimpEntity::BuildHitBoxes() {
    // The leading :: is needed: inside this class the plain name would find the method itself, not
    // the global function.
    if (RpHAnimHierarchy* h = m_renderClump.Get() ? ClumpGetAnimHierarchy(m_renderClump.Get()) : nullptr)
        ::BuildHitBoxes(h, kHitBoxModeCharacter);
}

int GimpEntity::TestHitBoxes(int kind, const void* query, float* t, void* result) {
    if (!Flag2(eFlag2HitBoxesBuilt) || !query) return -1;
    auto* out = static_cast<HitBoxHit*>(result);
    RpHAnimHierarchy* skeleton =
        HasState(eEntityScanned) && m_renderClump.Get() ? ClumpGetAnimHierarchy(m_renderClump.Get()) : nullptr;
    // The boxes are rebuilt from the skeleton for each query. Without a usable skeleton, one
    // upright box around the root stands in.
    if (skeleton) {
        HitBoxSet set;
        BuildHitBoxSet(&set, skeleton, kHitBoxModeCharacter);
        return CharacterHits::SkeletonHit(set, kind, query, t, out);
    }
    const RwMatrix* root = GetRootLTM();
    if (!root) return -1;
    const int posture = GetPostureClass();
    // Posture class 1 halves the box and class 2 cuts it to a sixth: a half height of 36 gives 72,
    // 36 or 12. The box is 30 wide and rises from the root's position.
    const float height = 2.0f * m_halfHeight / (posture == 1 ? 2.0f : posture == 2 ? 6.0f : 1.0f);
    const RwV3d p = root->pos;
    const RwBBox box{{p.x + 15.0f, p.y + height, p.z + 15.0f}, {p.x - 15.0f, p.y, p.z - 15.0f}};
    return CharacterHits::RootBoxHit(box, kind, query, t, out);
}

bool GimpEntity::FlightVelocity(const RwV3d& position, const RwV3d& point, float power, RwV3d* direction,
                                float* speed) {
    if (power == 0.0f) return false;
    // A power that is no number counts as the least.
    CharacterHits::FlightVelocity(position, point, power >= 200.0f ? power : 200.0f, direction, speed);
    return true;
}

void GimpEntity::SendFlying(const RwV3d& point, float power) {
    // A second launch is ignored until OnHitGroundOrWall has seen the ground and cleared the
    // flight state.
    if (m_flying) return;
    // With entity collision on, the query bit is added to the mask; otherwise it replaces whatever
    // the mask held.
    if (HasState(eEntityCollision))
        m_queryMask |= 0x40u;
    else
        m_queryMask = 64u;
    m_flying = 1;
    SetPhysicsActive(1);
    SetState(eEntityWorldCollision | eEntityMoving);
    ClearState(eEntityOnGround);
    RwV3d d;
    float speed = 0.0f;
    const RwV3d* p = GetPosition();
    if (p && FlightVelocity(*p, point, power, &d, &speed)) CharacterHits::Launch(*this, d, speed);
    m_move.m_limited = 1;
}

int GimpEntity::ApplyGravity(MoveState* rec) {
    if (!HasState(eEntityGravity | eEntityWorldCollision) || HasState(eEntityNoSupport)) return 0;
    // In flight state 1 gravity is a quarter, which stretches the arc; after a wall hit (state 2)
    // the full pull is back.
    rec->m_velocity.y += m_flying == 1 ? rec->m_gravity * 0.25f : rec->m_gravity;
    return 1;
}

// Flight goes from 1 (in the air) to 2 (hit a wall) to 0 (landed), or straight from 1 to 0. A wall
// is reported once per flight, since state 2 ignores further ones, while ground ends either state.
void GimpEntity::OnHitGroundOrWall(int ground) {
    if (!m_flying) return;
    if (ground) {
        m_move.m_limited = 0;
        m_move.m_damping = RwV3d{-1.0f, -1.0f, -1.0f};
        m_flying = 0;
        PostToEntity(this, "HitGround", nullptr, 0);
    } else if (m_flying == 1) {
        m_move.m_damping = RwV3d{-1.0f, 0.0f, -1.0f};
        m_flying = 2;
        m_move.m_velocity.y = 0.0f;
        PostToEntity(this, "HitWall", nullptr, 0);
    }
}
