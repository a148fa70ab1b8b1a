// The small services of the controller that orders and squads call: the
// player's go-go-go order and the go-go-go state, the line-of-fire queues
// switched on and off, the side-step out of a friend's way, and the cached
// peek test of the cover points.

#include "ai/controller/ai_data.h"
#include "ai/controller/ai_entity_table.h"
#include "ai/perception/ai_line_of_fire.h"
#include "ai/controller/ai_messages.h"
#include "ai/squads/maneuver.h"
#include "ai/paths/path_graph.h"
#include "ai/paths/path_graph_node.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"
#include "world/collision/entity_move_collision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using rwmath::Dot;
using rwmath::operator+;
using rwmath::operator-;
using rwmath::operator*;

namespace {

// Bits of m_aiFlags. The steering file declares 0x1, 0x40000 and 0x800000 again for itself, so a
// changed value has to be changed in both places.
constexpr std::uint32_t kFlagAvoidObstacles = 0x1;
constexpr std::uint32_t kFlagDriven = 0x10;
constexpr std::uint32_t kFlagKeepCover = 0x200;
constexpr std::uint32_t kFlagAvoidEntities = 0x40000;
constexpr std::uint32_t kFlagStrafeStep = 0x800000;
constexpr std::uint32_t kFlagGoGoGo = 0x4000000;
constexpr float kGoGoGoReach = 2000.0f;
constexpr int kGoGoGoPathEntries = 5;
constexpr float kGoGoGoPathLength = 500.0f;
constexpr float kSideStep = 400.0f;
// A blocked step still counts when more than this much of it is free, see TrySideStep.
constexpr float kSideStepFree = 150.0f;
constexpr std::uint32_t kSideStepClasses = 0x20000;
constexpr std::uint32_t kPeekClasses = 0x580000;
constexpr float kPeekReuse2 = 90000.0f;
constexpr float kPeekReuseHeight2 = 40000.0f;

// Going to a cover counts the same as being in it, but without a current cover the mode alone is
// not enough.
bool InCoverMode(const AIData& ai) {
    const int m = ai.m_aiMode;
    return ai.m_currentCover &&
           (m == AIMODE_IN_COVER || m == AIMODE_IN_DEFEND_COVER || m == AIMODE_IN_COVER_FOLLOWING ||
            m == AIMODE_GO_TO_COVER || m == AIMODE_GO_TO_DEFEND_COVER || m == AIMODE_GO_TO_COVER_FOLLOWING);
}

// Sides 0 and 4 are nobody's enemy: 1 against 2 gives true, 1 against 4 and 0 against 2 give
// false.
bool AreEnemies(const GameEntity* a, const GameEntity* b) {
    const int sa = a->Side(), sb = b->Side();
    return sa != sb && sa != 0 && sb != 0 && sa != 4 && sb != 4;
}

// The local offset in the entity's frame, as a world point.
RwV3d InFrame(GameEntity* e, const RwV3d& offset) {
    const RwMatrix* m = e->GetRootLTM();
    if (!m) return offset;
    return m->right * offset.x + m->up * offset.y + m->at * offset.z + m->pos;
}

}  // namespace

// State -1 means that no go-go-go is running, so a second order is refused until SetGoGoGoState
// brings -1 back. The keep-cover bit holds back a character in a cover mode unless the driven bit
// is set too. Without a maneuver the answer is false.
bool AIData::CanGoGoGo() {
    if (m_goGoGoState != -1 || !(m_aiFlags & kFlagGoGoGo) || !m_enabled) return false;
    if ((m_aiFlags & kFlagDriven) && (m_currentAction == 25 || m_currentAction == 26)) return false;
    if ((m_aiFlags & kFlagKeepCover) && !(m_aiFlags & kFlagDriven) && InCoverMode(*this)) return false;
    Maneuver* maneuver = ResolveManeuverHandle(static_cast<std::uint32_t>(m_maneuverHandle));
    return maneuver && maneuver->AllowsGoGoGo(m_owner) != 0;
}

// The result is 0 on every path, so a caller who wants to know whether the order could be taken
// has to ask CanGoGoGo first. The first message goes out even when the order is then refused.
int AIData::OnPlayerGoGoGo() {
    if (!m_owner) return 0;
    PostAIMessage(m_owner, "PlayerDidGoGoGo");
    if (!CanGoGoGo()) return 0;
    GameEntity* player = LevelGlobalGet(LocalPlayerIndex);
    const RwV3d* forward = player ? player->GetForward() : nullptr;
    const RwV3d* at = m_owner->GetPosition();
    if (!forward || !at) return 0;
    const float l2 = Dot(*forward, *forward);
    // Written as a negation so that a NaN length is refused along with a zero one, before the
    // division.
    if (!(l2 > 0.0f)) return 0;
    const RwV3d d = *forward * (1.0f / std::sqrt(l2));
    // Measured from the owner's own place along the player's facing: characters ordered together
    // run side by side and do not converge on one spot.
    m_goGoGoPoint = *at + d * kGoGoGoReach;
    Maneuver* maneuver = ResolveManeuverHandle(static_cast<std::uint32_t>(m_maneuverHandle));
    if (m_currentCover) {
        // With a target the next cover has to be usable against it; without one the selected cover
        // is taken as it stands. An occupied node or the present cover falls through to the
        // directional path.
        PathGraphNode* next = GetTarget() ? GetUsableSelectedCoverPoint(GetTarget()) : m_selectedCover;
        if (next && next != m_currentCover && !next->Has(NODE_OCCUPIED)) {
            PathGraph::SetNodeOccupant(this, next, 1);
            ChooseSelectedCoverPoint();
            SetCoverPointSearch(0);
            if (maneuver) maneuver->OnMemberGoGoGo(m_owner);
            PostAIMessage(m_owner, "AIAction_AttackCover");
            m_actionState = 1;
            SetCurrentAction(1);
            return 0;
        }
    }
    // The maneuver hears of the move once there is a path. On failure it is not told, though
    // m_goGoGoPoint has been set by then.
    if (!BuildDirectionalPath(&m_wanderPath, &d, kGoGoGoPathEntries, kGoGoGoPathLength)) return 0;
    if (maneuver) maneuver->OnMemberGoGoGo(m_owner);
    PostAIMessage(m_owner, "AIAction_GoGoGoToPoint");
    return 0;
}

// Counts the characters that were able to take the order, not those that found a way. If the
// ordered one cannot go but two others in reach can, the result is 2.
int AIData::GiveGoGoGoOrder(GameEntity* ordered) {
    AIData* first = ordered ? ordered->GetAIController() : nullptr;
    const RwV3d* at = ordered ? ordered->GetPosition() : nullptr;
    if (!first || !at) return 0;
    // Asked before the order is given, because carrying it out can change the state that CanGoGoGo
    // reads.
    int given = first->CanGoGoGo() ? 1 : 0;
    first->OnPlayerGoGoGo();
    GameEntity* commander = LevelGlobalGet(LocalPlayerIndex);
    for (int slot = 0; slot < AIEntityTable::kSlots; ++slot) {
        GameEntity* e = AIEntityTable::Get(slot);
        if (!e || e == ordered || e == commander || e->HasState(eEntityDestroyPending)) continue;
        AIData* ai = e->GetAIController();
        const RwV3d* there = e->GetPosition();
        if (!ai || !there || DistanceSquared(at, there) >= kGoGoGoOrderRadius * kGoGoGoOrderRadius) continue;
        if (!ai->CanGoGoGo()) continue;
        ai->OnPlayerGoGoGo();
        ++given;
    }
    return given;
}

// States 0 to 2 are plain progress and touch nothing else. State 3 clears m_goGoGoDone but keeps
// the point; other values, such as -1, also drop the point and reset the cover search type.
void AIData::SetGoGoGoState(int state) {
    if (state >= 0 && state <= 2) {
        m_goGoGoState = state;
        return;
    }
    m_goGoGoDone = 0.0f;
    if (state != 3) {
        m_goGoGoPoint = RwV3d{0.0f, 0.0f, 0.0f};
        SetCoverPointSearchType(0, 1);
    }
    m_goGoGoState = state;
}

void AIData::EnableGrenadeHints() {
    if (m_owner && m_owner->GetAIObject()) AILineOfFire::RegisterGrenadeHint(m_owner->GetAIObject());
}

void AIData::DisableGrenadeHints() {
    // Cleared even without an owner or AI object, so that FindMemoryPoint, which loops up to the
    // count, finds no old hints.
    m_grenadeHintMask = 0;
    m_grenadeHintCount = 0;
    if (m_owner && m_owner->GetAIObject()) AILineOfFire::UnregisterGrenadeHint(m_owner->GetAIObject());
}

int AIData::EnableCanShootChecks(int on) {
    AIObject* object = m_owner ? m_owner->GetAIObject() : nullptr;
    if (!object) return 0;
    // Reset when switching on as well as off, so no answer from an earlier registration is carried
    // over.
    m_canShootState = 0;
    if (on) return AILineOfFire::RegisterCanShoot(object);
    AILineOfFire::UnregisterCanShoot(object);
    m_lineOfFire = 0;
    return 0;
}

// Two sweeps: one sideways at half height to find free room, one downward to find ground. The
// point is written to out on success and left alone on failure.
bool AIData::TrySideStep(const RwV3d& offset, RwV3d* out) {
    if (!m_owner || !out || !m_owner->GetPosition()) return false;
    const float h = m_owner->m_halfHeight;
    const float length = std::sqrt(Dot(offset, offset));
    RwV3d to = InFrame(m_owner, offset);
    RwV3d start = *m_owner->GetPosition();
    start.y += h;
    float t = 1.0f;
    if (GameEntity::MovingSphereTest(m_owner, &start, &to, nullptr, &t, kSideStepClasses)) {
        // t is the free share of the step. Of a 400 step, t 0.5 leaves about 200 and passes; t 0.3
        // leaves about 120 and is refused.
        if (!(kSideStepFree < t * length)) return false;
        to = start + (to - start) * t;
    }
    // The sweep starts one half height up and ends 100 below the owner's level; meeting nothing
    // there means a drop, and the step is refused.
    const float drop = 100.0f + h;
    const RwV3d below{to.x, to.y - drop, to.z};
    float t2 = 1.0f;
    if (!GameEntity::MovingSphereTest(m_owner, &to, &below, nullptr, &t2, kSideStepClasses)) return false;
    // The point ends one half height above where the sweep stopped. With h 100 the drop is 200,
    // and t2 0.5 lowers by 100 and raises by 100: level ground keeps the height.
    to.y -= t2 * drop - h;
    *out = to;
    return true;
}

bool AIData::ComputeMoveOutOfWayPoint(GameEntity* other) {
    if (!m_owner || !m_owner->AsSoldierEntity() || !other) return false;
    if (AreEnemies(m_owner, other)) return false;
    const ContactRecord* record = m_owner->GetContactRecord();
    const bool busy = (m_aiFlags & (kFlagAvoidObstacles | kFlagAvoidEntities | kFlagStrafeStep)) && record &&
                      record->walls[4].hit;
    const RwV3d* mine = m_owner->GetPosition();
    const RwV3d* theirs = other->GetPosition();
    const RwMatrix* frame = m_owner->GetRootLTM();
    if (!mine || !theirs || !frame) return false;
    const RwV3d v = *mine - *theirs;
    const float f = Dot(v, frame->at), r = Dot(v, frame->right);
    const float h = m_owner->m_halfHeight;
    RwV3d tries[4];
    int count = 0;
    // Tried in order: forward when the other is behind, the side away from him, the opposite side,
    // then back. With him 100 behind and 30 to the left, f is 100 and r is 30: forward, right,
    // left, and no step back.
    if (f >= 0.0f && !busy) tries[count++] = RwV3d{0.0f, h, kSideStep};
    tries[count++] = RwV3d{r >= 0.0f ? kSideStep : -kSideStep, h, 0.0f};
    tries[count++] = RwV3d{r >= 0.0f ? -kSideStep : kSideStep, h, 0.0f};
    if (f < 0.0f || std::fabs(r) > std::fabs(f)) tries[count++] = RwV3d{0.0f, h, -kSideStep};
    for (int i = 0; i < count; ++i) {
        RwV3d point{};
        if (!TrySideStep(tries[i], &point)) continue;
        // The goal point holds the way out, and the turn faces it.
        m_goalPoint = point;
        SetTurnLocation(&AIData::m_goalPoint);
        return true;
    }
    return false;
}

int AIData::TestCoverPeek(PathGraphNode* cover, GameEntity* target) {
    if (!target || !m_owner || !cover || (m_owner->Side() & 0x2)) return 0;
    RwV3d aim{};
    target->GetTargetPoint(&aim);
    // Entries carry no time: a result is reused for as long as the aim point stays near the stored
    // one.
    for (const PeekCacheEntry& e : m_peekCache) {
        if (e.cover != cover) continue;
        const float dx = e.aimPoint.x - aim.x, dz = e.aimPoint.z - aim.z;
        // The stored height less the new one, as a plain difference.
        if (dx * dx + dz * dz < kPeekReuse2 && e.aimPoint.y - aim.y < kPeekReuseHeight2) return e.result;
    }
    const RwV3d peek = cover->GetPeekPoint();
    float t = 1.0f;
    const int result = GameEntity::MovingSphereTest(m_owner, &peek, &aim, target, &t, kPeekClasses) ? 1 : 0;
    StorePeekResult(cover, aim, result);
    return result;
}

// Picks one of three slots. The current cover's entry is kept unless cover is that node, and the
// selected cover's entry is spared when another slot is free to give. With the current cover in
// slot 0 and the selected one in slot 2, a third cover goes to slot 1.
void AIData::StorePeekResult(PathGraphNode* cover, const RwV3d& aim, int result) {
    PathGraphNode* const current = m_currentCover;
    PathGraphNode* const selected = m_selectedCover;
    int k = -1, j = 0, chosen = -1;
    for (int i = 0; i < 3 && chosen < 0; ++i) {
        const PeekCacheEntry& e = m_peekCache[i];
        if ((current && e.cover != current) || j > 0) {
            if (!(selected && e.cover == selected && k != -1)) k = i;
        } else if (cover == current) {
            chosen = i;
        } else {
            ++j;
        }
    }
    if (chosen < 0) chosen = k;
    if (chosen < 0) return;
    m_peekCache[chosen] = PeekCacheEntry{cover, aim, result};
}

int AIData::FindMemoryPoint(const AIData& target, GameEntity* soldier, RwV3d* out) {
    const RwV3d* s = soldier ? soldier->GetPosition() : nullptr;
    const RwV3d* t = target.m_owner ? target.m_owner->GetPosition() : nullptr;
    if (!s || !t || !out) return 0;
    const int count = std::clamp(target.m_grenadeHintCount, 0, 3);
    for (int i = 0; i < count; ++i) {
        const RwV3d& p = target.m_grenadeHintPos[i];
        const RwV3d& n = target.m_grenadeHintDir[i];
        const RwV3d fromSoldier = p - *s, fromTarget = p - *t;
        // A set bit wants a point between the two with its direction leading away from the
        // soldier; a clear bit wants one nearer the target and facing back. With the soldier at 0
        // and the target at 10, a point at 6 can pass the first test, one at 12 the second.
        if (target.m_grenadeHintMask & (1u << i)) {
            if (Dot(fromTarget, fromSoldier) > 0.0f || Dot(fromSoldier, n) < 0.0f) continue;
        } else {
            if (Dot(*t - *s, fromSoldier) < 0.0f || Dot(fromSoldier, fromSoldier) < Dot(fromTarget, fromTarget))
                continue;
            if (Dot(fromSoldier, n) > 0.0f) continue;
        }
        *out = p;
        return 1;
    }
    return 0;
}
