// The soldier's fighting decisions: whether to throw a grenade or strike in
// melee, and what happens when another entity runs into it.

#include "actors/soldiers/soldier_entity.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "ai/paths/path_graph_node.h"
#include "world/classes/animated_bg_entity.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/crt_random.h"

#include <cmath>

namespace {

constexpr int kAIPushedAsideA = 45;
constexpr int kAIPushedAsideB = 53;
constexpr int kAITakesDamage = 35;
constexpr int kAICannotDie = 46;
constexpr std::uint32_t kVehicleClassBits = 0x40080;
constexpr std::uint32_t kPushingClassBits = 0x10 | 0x20 | 0x2000 | 0x20000 | 0x200000;

// Sides 0 and 4 are nobody's enemy: 1 and 2 are enemies, while 1 and 4, or 2 and 2, are not.
bool Enemies(int a, int b) { return a != b && a != 0 && b != 0 && a != 4 && b != 4; }

}  // namespace

// File-scope: the game's one difficulty, shared by every soldier.
int SoldierEntity::s_difficulty = 1;

// Raises the chance for a group and lowers it when others stand near: two enemies alone give 2.0,
// two with another nearby 1.4, and one with another nearby 0.7.
float SoldierEntity::GrenadeWeight(int enemies, int others) {
    float w = enemies >= 2 ? 2.0f : enemies == 1 ? 1.3f : 1.0f;
    if (others > 0) w -= 0.6f;
    return w < 0.0f ? 0.0f : w;
}

// Chances are out of 10000, as rolled in ShouldIThrowAGrenade, so 40 is 0.4 percent for a call. A
// mode other than 0 and 2 uses the last row.
int SoldierEntity::GrenadeChance(int mode, int situation) {
    if (mode == 0) return situation == 1 || situation == 2 ? 10 : 1000;
    if (mode == 2) return situation == 1 ? 120 : situation == 2 ? 50 : 5000;
    return situation == 1 ? 40 : situation == 2 ? 20 : 2500;
}

int SoldierEntity::ShouldIThrowAGrenade(int situation) {
    GameEntity* target = m_ai.GetTarget();
    if (!m_hasGrenades || m_grenadeTimer < 120.0f || !target) return 0;
    const TargetRecord* record = nullptr;
    // The target must be in the soldier's own memory, since the distance comes from that record
    // and has to lie between 700 and 3000.
    for (const TargetRecord& r : m_ai.m_targetMemory)
        if (r.entity == target->GetHandle()) record = &r;
    if (!record || record->distance < 700.0f || record->distance > 3000.0f) return 0;
    int e = 0, f = 0;
    // Who stands near the target is read from the target's memory, within 700. A target without an
    // AI controller gives no counts, which leaves the weight at 1.
    if (AIData* other = target->GetAIController()) {
        for (const TargetRecord& r : other->m_targetMemory) {
            GameEntity* known = EntityFromHandleValue(r.entity);
            if (!known || known == target || !(r.distance < 700.0f)) continue;
            if (Enemies(known->Side(), Side()))
                ++e;
            else
                ++f;
        }
    }
    const SoldierTrigger* t = CreatingTrigger();
    // Without a creating trigger the soldier uses mode 1.
    const int d = GrenadeChance(t ? t->GrenadeMode() : 1, situation);
    const float s = s_difficulty > 2 ? 1.0f : DifficultyScale(7, s_difficulty);
    // The scaled chance is cut to a whole number before weighting. Mode 1, situation 1, scale 1
    // and two enemies give 80, and the roll from 1 to 10000 passes at 80 or below.
    const float chance = static_cast<float>(static_cast<int>(static_cast<float>(d) * s)) * GrenadeWeight(e, f);
    return chance >= static_cast<float>(CrtRand() % 10000 + 1) ? 1 : 0;
}

// Checks only the target's state and a height difference under 120 units. Horizontal distance is
// not looked at here, so the caller has to judge the reach.
int SoldierEntity::ShouldIMeleeAttack() {
    GameEntity* target = m_ai.GetTarget();
    if (!target || target->Flag2(39) || target->Flag2(50) || target->GetVehicle()) return 0;
    const RwV3d* a = GetPosition();
    const RwV3d* b = target->GetPosition();
    if (!a || !b) return 0;
    // A player's feet: its eye height is added (none until the player lands).
    const float dy = a->y - b->y;
    return dy > -120.0f && dy < 120.0f ? 1 : 0;
}

// The result is 0 on every path; what happens shows in the positions changed or in KilledBy.
int SoldierEntity::OnEntityImpact(GameEntity* other) {
    if ((StateFlags() & (eEntityDead | eEntityDestroyPending)) || !other || PastDeath()) return 0;
    const RwV3d* me = GetPosition();
    const RwV3d* it = other->GetPosition();
    // Anything that is not a vehicle is handled as a body to push or a lethal piece. Either of the
    // two AI states puts vehicles in this branch too, so they can't run the soldier over.
    if (!(other->KindWord() & kVehicleClassBits) || m_ai.StateBit(kAIPushedAsideA) || m_ai.StateBit(kAIPushedAsideB)) {
        if (other->KindWord() & kPushingClassBits) {
            if (!me || !it) return 0;
            const float dx = me->x - it->x, dz = me->z - it->z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // Bodies may overlap by a fifth of their joined radii: with 40 and 40 the reach is 64,
            // so at distance 50 one of them is moved by 14. At almost no distance there is no
            // direction to push in.
            const float reach = (m_radius + other->m_radius) / 1.25f;
            if (d < reach && d > 1e-6f) {
                const float push = reach - d;
                // This state decides who gives way: with it set the other entity is moved,
                // otherwise the soldier. Height is kept in both cases.
                if (HasState(0x80000)) {
                    RwV3d p{it->x - dx / d * push, it->y, it->z - dz / d * push};
                    other->SetPosition(&p);
                } else {
                    RwV3d p{me->x + dx / d * push, me->y, me->z + dz / d * push};
                    SetPosition(&p);
                }
            }
        } else if (AnimatedBGEntity* piece = other->AsAnimatedBGEntity();
                   piece && piece->GetLethalState() == 1 && !m_ai.StateBit(kAICannotDie)) {
            KilledBy(other, 1);
        }
        return 0;
    }
    // A vehicle: only an enemy one runs it over, heading at it.
    if (!Enemies(other->Side(), Side())) return 0;
    const RwV3d* v = other->GetVelocity();
    // A vehicle without a velocity counts as standing still and returns on the next line, so the
    // velocity can be read further down.
    const float speed = v ? std::sqrt(v->x * v->x + v->z * v->z) : 0.0f;
    if (speed < 1.0f || !me || !it) return 0;
    if (me->y - it->y > 180.0f || it->y - me->y > 180.0f) return 0;
    const float tx = me->x - it->x, tz = me->z - it->z;
    const float tl = std::sqrt(tx * tx + tz * tz);
    // The cosine between the vehicle's motion and the way to the soldier. Below 0.25, beyond about
    // 75 degrees, it is passing by or driving away.
    if (tl > 1e-6f && (v->x * tx + v->z * tz) / (speed * tl) < 0.25f) return 0;
    KilledBy(other, speed < 5.0f ? 0 : 1);
    return 0;
}

int SoldierEntity::IntersectGeometry(RpAtomic*, RpIntersection*, MoveContext* context) {
    // Does no shape test of its own: it reports an intersection and marks the contact as one with
    // an entity.
    if (context) context->entityContact = 1;
    return 1;
}

int SoldierEntity::OnCollisionByEntity(GameEntity* other) {
    AnimatedBGEntity* piece = other ? other->AsAnimatedBGEntity() : nullptr;
    if (!piece || piece->GetLethalState() != 1 || PastDeath()) return 0;
    const int before = m_hitPoints;
    KilledBy(other, 1, 1000);
    // KilledBy may take far more than the soldier has, so one that can't die is put back to 1 hit
    // point, or to its former value if that was already zero or less.
    if (m_ai.StateBit(kAICannotDie) && m_hitPoints < 1) m_hitPoints = before > 0 ? 1 : before;
    return 0;
}

// The other entity must not be null. A negative damage stands for all the remaining hit points.
void SoldierEntity::KilledBy(GameEntity* other, int level, int damage) {
    const RwV3d* me = GetPosition();
    const RwV3d* it = other->GetPosition();
    const RwV3d* forward = GetForward();
    bool front = true;
    if (me && it && forward)
        front = (it->x - me->x) * forward->x + (it->y - me->y) * forward->y + (it->z - me->z) * forward->z > 0.0f;
    // The hit counts as from the front when the other entity lies on the side the soldier faces,
    // and also when a position or direction is missing. It is recorded before the damage and the
    // message, so it is in place when they run.
    FillLastHit(m_performance[0].values[3], front ? 73 : 74, CrtRand() % 9, level);
    // Without this state the hit points stay as they are, but the steps below still happen.
    if (m_ai.StateBit(kAITakesDamage)) ApplyDamage(damage < 0 ? m_hitPoints : damage);
    SetCollidable(0);
    m_move.m_gravity = 0.0f;
    Post("HitByBullet");
}

void SoldierEntity::SetGrenadeThrowPoint(const RwV3d& point, int space) {
    // The point is turned into world space now, so later movement of the soldier doesn't carry it
    // along. Space 0 is already world space. Without a root matrix or a cover node the point is
    // stored as given.
    RwV3d p = point;
    if (space == 1) {
        if (const RwMatrix* m = GetRootLTM()) {
            p = RwV3d{m->pos.x + point.x * m->right.x + point.y * m->up.x + point.z * m->at.x,
                      m->pos.y + point.x * m->right.y + point.y * m->up.y + point.z * m->at.y,
                      m->pos.z + point.x * m->right.z + point.y * m->up.z + point.z * m->at.z};
        }
    } else if (space != 0 && m_ai.m_currentCover) {
        // Any other space is the cover point's own.
        p = m_ai.m_currentCover->ToWorld(point);
    }
    m_throwPoint = p;
    m_throwPointSet = 1;
}
