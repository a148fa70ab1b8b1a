// The soldier's hit reactions: bullets and blows, explosions, near misses,
// being blown through the air and landing, and its hit boxes.

#include "actors/projectiles/projectile_params.h"
#include "actors/projectiles/projectile_services.h"
#include "actors/soldiers/soldier_entity.h"
#include "actors/soldiers/character_faces.h"
#include "actors/soldiers/character_hits.h"
#include "core/host_log.h"
#include "framework/game_clock.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/hit_death_map.h"
#include "world/banks/model_helpers.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_boxes.h"
#include "world/collision/hit_record.h"
#include "world/entity/crt_random.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>

namespace {

// These bit numbers are asked of the AI through StateBit, while the kCheat values below are masks
// tested against ProjectileCheatFlags. The two kinds cannot be swapped.
constexpr int kAITakesDamage = 35;
constexpr int kAICannotDie = 46;
constexpr std::uint32_t kCheatBulletsKill = 0x20;
constexpr std::uint32_t kCheatHeadshotsOnly = 0x4;
constexpr std::uint32_t kCheatSlowWithHealth = 0x10;
constexpr int kHitBoxModeCharacter = 1;
constexpr float kImmunityHiSeconds = 2.0f;
constexpr float kSuppressionFrames = 60.0f;
constexpr float kSuppressionCooldownFrames = 4.0f * 60.0f;

// Sides 0 and 4 are nobody's enemy, and a side is not its own enemy: 1 against 2 is true, 1
// against 4 and 2 against 2 are false.
bool Enemies(int a, int b) { return a != b && a != 0 && b != 0 && a != 4 && b != 4; }

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

// The subtraction runs in 64 bits and is clamped, so a huge amount cannot wrap a dying soldier
// back to positive hit points. While the face state is 1 or 2 only the hit points change.
void SoldierEntity::ApplyDamage(int amount) {
    const long long left = static_cast<long long>(m_hitPoints) - amount;
    m_hitPoints = static_cast<std::int32_t>(std::clamp<long long>(left, INT32_MIN, INT32_MAX));
    if (m_faceState == 1 || m_faceState == 2) return;
    // A soldier who cannot die shows the hit face even at zero or below, because both hit handlers
    // raise him to 1 hit point after this call.
    if (m_hitPoints > 0 || m_ai.StateBit(kAICannotDie)) {
        CharacterFaces::PlayHitFace(m_headAnim);
        m_faceState = 1;
    } else {
        CharacterFaces::PlayDeathFace(m_headAnim);
        m_faceState = 2;
    }
    // Speed falls in a line with health, with 0.33 as its floor: 50 of 100 hit points give 0.665,
    // and a negative count still gives 0.33. The test of the maximum keeps the division from
    // meeting zero.
    if ((ProjectileCheatFlags() & kCheatSlowWithHealth) && m_maxHitPoints > 0) {
        m_bodyAnimSpeed = std::max(0.33f, 0.33f + 0.67f * static_cast<float>(m_hitPoints) /
                                                      static_cast<float>(m_maxHitPoints));
    }
}

// Each value is cut to one byte and flagged as set. The level fills the last two places alike.
void SoldierEntity::FillLastHit(int held, int posture, int location, int level) {
    const int values[6] = {held, posture, location, m_weapon.GetAnimClass(), level, level};
    for (int i = 0; i < 6; ++i) {
        m_lastHit.values[i] = static_cast<std::uint8_t>(values[i]);
        m_lastHit.flags[i] = 1;
    }
}

// Every path returns 0. A hit that passes the early tests runs the whole reaction even when it
// does no damage, so friendly fire still records the hit, may play the face and posts the event.
int SoldierEntity::OnHitByBullet(const HitRecord* hit) {
    // Box -1 is what TestHitBoxes returns for a miss, so such a record is no hit.
    if (!hit || hit->hitBox == -1 || PastDeath()) return 0;
    int level = 0;
    GameEntity* shooter = hit->shooter;
    if (shooter) {
        const RwV3d* a = GetPosition();
        const RwV3d* b = shooter->GetPosition();
        float distance = 0.0f;
        if (a && b) distance = Length(RwV3d{a->x - b->x, a->y - b->y, a->z - b->z});
        level = HitDeathPickVariant(hit, distance);
        // The attacker is noted before the immunity test, so the AI learns of him even when the
        // hit is then turned away.
        m_ai.SetLastAttacker(shooter);
    }
    if (m_ai.StateBit(kAICannotDie) && m_immunityTimer > 0.0f) return 0;
    FillLastHit(m_heldPosture, m_posture, hit->hitBox, level);

    int damage = 0;
    // The low three bits of the team word hold the side, so 0x12 counts as side 2.
    const int shooterSide = shooter ? static_cast<int>(hit->shooterTeam & 7u) : 0;
    // A hit without a shooter has no side to compare and always may hurt; with one, the two sides
    // must be enemies.
    if (m_ai.StateBit(kAITakesDamage) && (!shooter || Enemies(shooterSide, Side()))) {
        const std::uint32_t cheats = ProjectileCheatFlags();
        if (cheats & kCheatBulletsKill)
            damage = 1000;
        else if (cheats & kCheatHeadshotsOnly)
            damage = hit->hitBox == 0 ? 1000 : 0;
        else {
            // Only boxes 0 to 8 have a zone scale. The range test keeps other box numbers from
            // being looked up, and they take the damage unscaled.
            const float scale = hit->hitBox >= 0 && hit->hitBox <= 8 ? HitZoneDamageScale(hit->hitBox) : 1.0f;
            damage = DamagePoints(hit->damage * scale);
        }
    }
    ApplyDamage(damage);
    if (damage > 0) HostLog("soldier '%s': hit in box %d, %d hit points left\n", m_name, hit->hitBox, m_hitPoints);

    // The remainder runs from 0 to 100 and 71 to 100 pass, so about three in ten hits to box 0
    // knock the hat off. State 0 is required, so a hat already sent off is not launched again.
    if (m_hatState == 0 && hit->hitBox == 0 && CrtRand() % 101 > 70 && !m_fixedAnimSpeed) {
        RwV3d axis{0.0f, 0.0f, 0.0f};
        if (hit->hitDirection) {
            // The flight runs opposite to the direction back along it.
            const RwV3d v{-hit->hitDirection->x, -hit->hitDirection->y, -hit->hitDirection->z};
            const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
            // A direction of almost no length leaves the axis at zero instead of dividing by it;
            // the hat then goes straight up at 6.
            if (l2 > 0.0001f) {
                const float l = std::sqrt(l2);
                axis = RwV3d{v.x / l, v.y / l, v.z / l};
            }
        }
        m_hatSpinAxis = axis;
        // The hat leaves along the axis at 11 with 6 added upward: an axis of (1, 0, 0) gives (11,
        // 6, 0).
        m_hatVelocity = RwV3d{axis.x * 11.0f, axis.y * 11.0f + 6.0f, axis.z * 11.0f};
        m_hatState = 2;
    }
    // This must follow ApplyDamage and precede the event, so that whoever handles the event finds
    // at least 1 hit point. The immunity drawn here lasts between 0 and 120 units of Update's time
    // step.
    if (m_ai.StateBit(kAICannotDie)) {
        if (m_hitPoints <= 0) m_hitPoints = 1;
        m_immunityTimer = 60.0f * (kImmunityHiSeconds * Random01Float());
    }
    Post("HitByBullet");
    GameEntity::NotifyTargetHit(this, shooter, hit);
    return 0;
}

// Both ends of the range can occur: a draw of 2147483647 rounds up to 2^31 as a float and gives
// exactly 1.
float SoldierEntity::Random01Float() { return static_cast<float>(CrtRand()) * (1.0f / 2147483648.0f); }

// Returns 1 when the explosion does not reach the soldier, leaving the damage unwritten, and 0
// once it is set. With inner radius 100, outer 300 and full damage 80, a distance of 200 gives (1
// - 100 / 200) * 80 = 40 points.
int SoldierEntity::ExplosionDamage(const ExplosionRecord& e, float dist, float heightAbove, int postureClass,
                                   int* damage) {
    const float radius = e.radiusX;
    if (dist > radius) return 1;
    const auto* params = static_cast<const ProjectileParams*>(e.params);
    float amount;
    if (params) {
        const float* v = params->explosionValues;
        const float inner = v[4];
        // An explosion high above is reckoned as if the soldier were in a lower posture: at 100
        // above, class 0 becomes 1 while class 2 stays 2, and beyond 145 every class becomes 2.
        const int u = heightAbove > 145.0f ? 2 : (heightAbove > 90.0f && postureClass == 0) ? 1 : postureClass;
        // A band of no width gives full damage rather than a division by 0.
        auto falloff = [&](float outer, float full) {
            const float band = outer - inner;
            return band > 0.0f ? (1.0f - (dist - inner) / band) * full : full;
        };
        if (dist < inner)
            amount = e.damage;
        else if (u == 0)
            amount = falloff(radius, e.damage);
        else if (u == 1) {
            // Classes 1 and 2 have their own outer radius and full damage. A distance equal to
            // that radius is already out of reach, whereas class 0 at exactly its radius is
            // reached with zero damage.
            if (!(dist < v[0])) return 1;
            amount = falloff(v[0], v[2]);
        } else {
            if (!(dist < v[1])) return 1;
            amount = falloff(v[1], v[3]);
        }
    } else {
        // Without parameters the damage falls from the very centre. A radius of 0 gets here only
        // at distance 0 and does full damage.
        amount = radius > 0.0f ? (1.0f - dist / radius) * e.damage : e.damage;
    }
    *damage = DamagePoints(amount);
    return 0;
}

// Returns 1 only when the damage step finds the explosion out of reach; then nothing is recorded
// or posted. A soldier who takes no damage skips that step and its distance test, and still
// reacts.
int SoldierEntity::OnHitByExplosion(const ExplosionRecord* e) {
    if (!e || e->damage == 0.0f || PastDeath()) return 0;
    int blocked = 0;
    GameEntity* shooter = EntityFromHandleValue(e->shooterHandle);
    if (!TestHitFrom(nullptr, shooter, &blocked)) return 0;
    const RwV3d centre = e->Centre();
    const RwV3d* p = GetPosition();
    const RwV3d at = p ? *p : RwV3d{0.0f, 0.0f, 0.0f};
    const float dist = Length(RwV3d{at.x - centre.x, at.y - centre.y, at.z - centre.z});
    if (m_ai.StateBit(kAITakesDamage)) {
        int damage = 0;
        if (ExplosionDamage(*e, dist, centre.y - at.y, GetPostureClass(), &damage)) return 1;
        ApplyDamage(damage);
    }
    const int level = HitDeathPickExplosionVariant(e, dist);
    // An explosion strikes no single box, so one of 0 to 8 is drawn at random for the record.
    FillLastHit(m_heldPosture, m_posture, CrtRand() % 9, level);
    if (m_ai.StateBit(kAICannotDie) && m_hitPoints < 1) m_hitPoints = 1;
    const RwV3d* forward = GetForward();
    // Positive when the soldier faces away from the centre. Facing +z at z 10 with the centre at z
    // 0 gives 10, so the last argument below is 0; a centre ahead, beside him or no known facing
    // gives 1.
    const float along = forward ? (at.x - centre.x) * forward->x + (at.y - centre.y) * forward->y +
                                      (at.z - centre.z) * forward->z
                                : 0.0f;
    const std::uint32_t args[5] = {FloatArgument(centre.x), FloatArgument(centre.y), FloatArgument(centre.z),
                                   FloatArgument(e->radiusY), along <= 0.0f ? 1u : 0u};
    Post("HitByExplosion", args, 5);
    GameEntity::NotifyTargetHit(this, shooter, nullptr);
    return 0;
}

// The first call posts both events and starts 60 units of suppression within a cooldown of 240.
// Calls during the cooldown do not renew it: they post only the second event and return what is
// left, which may be zero or less.
float SoldierEntity::Suppress() {
    if (m_suppressionCooldown <= 0.0f) {
        m_suppressedTimer = kSuppressionFrames;
        m_suppressionCooldown = kSuppressionCooldownFrames;
        Post("StartSuppression");
    }
    Post("ContinuedSuppression");
    return m_suppressedTimer;
}

// The force is held between 200 and 1000 before the launch is computed: 50 counts as 200 and 5000
// as 1000.
void SoldierEntity::FlightVelocity(const RwV3d& position, const RwV3d& origin, float force, RwV3d* direction,
                                   float* speed) {
    // A force that is no number counts as the least.
    if (!(force >= 200.0f)) force = 200.0f;
    CharacterHits::FlightVelocity(position, origin, std::min(force, 1000.0f), direction, speed);
}

// The air state is 0 when not airborne, 1 in flight and 2 after meeting a wall. Only state 1
// refuses a new launch, so a soldier who has struck a wall can be sent flying again.
void SoldierEntity::SendFlying(const RwV3d* origin, float force) {
    if (m_airState == 1) return;
    m_airState = 1;
    m_queryMask |= 0x40;
    SetPhysicsActive(1);
    SetState(eEntityMoving | eEntityWorldCollision);
    // Without a force or an origin there is no direction to launch in: physics is switched on and
    // he gets no push.
    if (force == 0.0f || !origin) {
        m_move.m_limited = 1;
        return;
    }
    const RwV3d* p = GetPosition();
    RwV3d d;
    float speed;
    FlightVelocity(p ? *p : RwV3d{0.0f, 0.0f, 0.0f}, *origin, force, &d, &speed);
    CharacterHits::Launch(*this, d, speed);
    m_move.m_limited = 1;
}

// Ground ends the flight from state 1 or 2. A wall counts only in state 1, so scraping along it
// posts HitWall once.
void SoldierEntity::OnHitGroundOrWall(int ground) {
    if (m_airState == 0) return;
    if (ground) {
        m_move.m_limited = 0;
        m_move.m_damping = RwV3d{-1.0f, -1.0f, -1.0f};
        m_airState = 0;
        Post("HitGround");
    } else if (m_airState == 1) {
        m_move.m_damping = RwV3d{-1.0f, 0.0f, -1.0f};
        m_airState = 2;
        m_move.m_velocity.y = 0.0f;
        Post("HitWall");
    }
}

namespace {

// The shapes a soldier's bullets meet in a frame, and what they were built
// from. Entries are lent to soldiers from a fixed table and given back
// whenever the soldier moves or poses; with none free, one entry of
// scratch is built for each test instead.
struct SoldierHitShapes {
    RwBBox root{};
    const RpClump* clump = nullptr;  // the posed body the boxes came from
    const RwFrame* rootFrame = nullptr;
    // The frame, posture, clump and root frame form the key: if one differs, the entry is rebuilt.
    // The position is not part of it, so whatever moves the soldier must call ForgetHitShapes.
    std::uint32_t frame = 0;
    std::int32_t posture = 0;
    enum Kind : std::uint8_t { eNone, eRoot, eSkeleton } kind = eNone;
};

// Every test reads an entry's key and root box, few read its skeleton's
// boxes: those lie apart, so that the keys of all soldiers share few lines.
constexpr int kHitShapeEntries = 64;
// File-scope: the one pool of hit shapes and skeletons shared by every soldier.
SoldierHitShapes g_hitShapes[kHitShapeEntries + 1];  // the last is scratch
// Runs parallel to g_hitShapes under the same index; an entry is valid only while its shapes are
// of kind eSkeleton.
HitBoxSet g_hitSkeletons[kHitShapeEntries + 1];
std::uint16_t g_freeShapes[kHitShapeEntries];
int g_freeShapeCount = -1;  // the table is filled on first use

// Slots are numbered from 1, so that 0 can mean none; the table index is the slot less 1. The
// stack is filled from 64 down to 1, so slot 1 is lent first.
std::uint16_t LendHitShapes() {
    if (g_freeShapeCount < 0) {
        for (int i = 0; i < kHitShapeEntries; ++i) g_freeShapes[i] = static_cast<std::uint16_t>(kHitShapeEntries - i);
        g_freeShapeCount = kHitShapeEntries;
    }
    return g_freeShapeCount > 0 ? g_freeShapes[--g_freeShapeCount] : 0;
}

[[gnu::noinline]] void BuildHitShapes(int entry, const SoldierEntity& s, RpClump* posedBody) {
    SoldierHitShapes& h = g_hitShapes[entry];
    h.frame = FrameCount;
    h.clump = posedBody;
    h.rootFrame = s.GetRootFrame();
    h.posture = s.m_posture;
    // Cleared first, so that a soldier without a root frame does not keep the kind of an earlier
    // build. The key is already stored, so that empty result is reused too.
    h.kind = SoldierHitShapes::eNone;
    // Only a soldier the frame scan accepted has a posed skeleton to test.
    if (RpHAnimHierarchy* skeleton = posedBody ? ClumpGetAnimHierarchy(posedBody) : nullptr) {
        BuildHitBoxSet(&g_hitSkeletons[entry], skeleton, kHitBoxModeCharacter);
        h.kind = SoldierHitShapes::eSkeleton;
        return;
    }
    // Not posed this frame: one box around the root stands for the body.
    RwFrame* root = s.GetRootFrame();
    if (!root) return;
    const RwV3d p = RwFrameGetLTM(root)->pos;
    const int posture = SoldierEntity::PostureClassOf(s.m_posture);
    // The box stands on the root's position: a half height of 90 gives 180, 90 or 45 for classes
    // 0, 1 and 2. Its full width is one m_radius, as half of it goes to each side.
    const float height = posture == 0 ? 2.0f * s.m_halfHeight : posture == 1 ? s.m_halfHeight : 0.5f * s.m_halfHeight;
    const float half = s.m_radius / 2;
    h.root = RwBBox{{p.x + half, p.y + height, p.z + half}, {p.x - half, p.y, p.z - half}};
    h.kind = SoldierHitShapes::eRoot;
}

}  // namespace

// Zeroing the slot makes a second call do nothing; otherwise the same entry would be pushed twice
// and lent to two soldiers.
void SoldierEntity::ForgetHitShapes() {
    if (m_hitShapesSlot == 0 || m_hitShapesSlot > kHitShapeEntries || g_freeShapeCount < 0) return;
    g_freeShapes[g_freeShapeCount++] = m_hitShapesSlot;
    m_hitShapesSlot = 0;
}

// Returns -1 for a miss. The shapes are built on the first test after a change and reused by later
// tests in the same frame.
int SoldierEntity::TestHitBoxes(int kind, const void* query, float* t, void* result) {
    if (!Flag2(eFlag2HitBoxesBuilt) || !query) return -1;
    RpClump* posedBody = HasState(eEntityScanned) ? m_renderClump.Get() : nullptr;
    int entry = m_hitShapesSlot ? m_hitShapesSlot - 1 : kHitShapeEntries;
    const SoldierHitShapes* shapes = &g_hitShapes[entry];
    // Scratch is rebuilt for every test, since it may hold the shapes of another soldier.
    if (entry == kHitShapeEntries || shapes->frame != FrameCount || shapes->clump != posedBody ||
        shapes->posture != m_posture || shapes->rootFrame != GetRootFrame()) {
        if (entry == kHitShapeEntries) {
            m_hitShapesSlot = LendHitShapes();
            entry = m_hitShapesSlot ? m_hitShapesSlot - 1 : kHitShapeEntries;
            shapes = &g_hitShapes[entry];
        }
        BuildHitShapes(entry, *this, posedBody);
    }
    auto* hit = static_cast<HitBoxHit*>(result);
    if (shapes->kind == SoldierHitShapes::eSkeleton)
        return CharacterHits::SkeletonHit(g_hitSkeletons[entry], kind, query, t, hit);
    if (shapes->kind != SoldierHitShapes::eRoot) return -1;
    const RwBBox& box = shapes->root;
    if (kind == 1) {
        // Turned away by its bounds before the slab test divides.
        using CharacterHits::OutsideSpan;
        const RwLine& line = *static_cast<const RwLine*>(query);
        // One axis on which the line lies wholly outside is enough to rule out a hit.
        if (OutsideSpan(line.start.x, line.end.x, box.inf.x, box.sup.x) |
            OutsideSpan(line.start.z, line.end.z, box.inf.z, box.sup.z) |
            OutsideSpan(line.start.y, line.end.y, box.inf.y, box.sup.y))
            return -1;
    }
    return CharacterHits::RootBoxHit(box, kind, query, t, hit);
}

void SoldierEntity::BuildHitBoxes() {
    ForgetHitShapes();
    // The leading colons below pick the global function; without them the name would find this
    // method.
    if (RpHAnimHierarchy* h = m_renderClump.Get() ? ClumpGetAnimHierarchy(m_renderClump.Get()) : nullptr)
        ::BuildHitBoxes(h, kHitBoxModeCharacter);
}

// The shapes are dropped after the move because their key would still match within the frame, and
// tests would meet the old place.
void SoldierEntity::SetPosition(const RwV3d* p) {
    GameEntity::SetPosition(p);
    ForgetHitShapes();
}
