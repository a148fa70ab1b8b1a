/*
 * Drives a squad's bounding advance on a point: a holding group and a moving group, kept in two
 * arrays indexed by AI slot. StaticEvaluate scores whether to begin at all. While the maneuver
 * runs, Evaluate takes in members, advances the swap clock, sets the swap flags and refreshes the
 * point, and Update then acts on those flags, so Evaluate has to come first in a frame. Update
 * either releases everyone, splits the groups again or hands each member to HoldMember or
 * AdvanceMember. Members are handed back through the squad to the go-go-go maneuver, and the
 * timers and distance margins keep them from rejoining at once.
 */
#include "ai/squads/maneuver_fire_and_movement.h"

#include "ai/controller/ai_actions.h"
#include "ai/services/ai_actor_services.h"
#include "ai/cover/ai_cover_services.h"
#include "ai/controller/ai_data.h"
#include "ai/controller/ai_messages.h"
#include "ai/paths/path_graph.h"
#include "ai/squads/squad.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_random.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>

namespace {

constexpr std::uint32_t kFlagDriven = 0x10;
constexpr std::uint32_t kFlagChooseTarget = 0x20;
constexpr std::uint32_t kFlagTargetable = 0x40;
constexpr std::uint32_t kFlagDefendArea = 0x2000;
constexpr std::uint32_t kStateGone = 0x200;
constexpr int kWeaponGroupSniper = 3;
constexpr int kExcludedList = 14;
// Equals the default exclusion distance plus the join margin (1000 + 500). It is a separate
// constant because StaticEvaluate has no instance to read m_joinDistance from, so a change to
// either default has to be repeated here.
constexpr float kStaticReach = 1500.0f;

// Accepts null, so the loops over slots can pass an unresolved handle straight through and test
// only the controller.
AIData* Ai(GameEntity* e) { return e ? e->GetAIController() : nullptr; }
bool InCover(const AIData* ai) { return AICover::IsInCover(ai); }
bool HeadingForCover(const AIData* ai) { return AICover::IsMovingToCover(ai); }
bool PlayerOrSoldier(GameEntity* e) { return e->AsPlayerEntity() || e->AsSoldierEntity(); }
bool AtGunOrRiding(GameEntity* e) {
    return e->AsSoldierEntity() && (AIActors::OnMountedWeapon(e) || AIActors::Ridden(e));
}
// Guards every use of an AI slot as an index where members join or leave the group arrays.
bool ValidSlot(int slot) { return slot >= 0 && slot < ManeuverFireAndMovement::kSlots; }

// Where a member counts from: the cover point it heads for, else itself.
const RwV3d* ReferencePosition(GameEntity* member, const AIData* ai) {
    // A soldier still running to cover is judged by where he will end up, so the reach tests do
    // not change their answer along the way.
    if (HeadingForCover(ai) && !InCover(ai) && ai->m_chosenCover) return &ai->m_chosenCover->position;
    return member->GetPosition();
}

// The squared distance of the reference position from the point, and the
// square of the reach there (700 more for a member in cover or heading for
// it); false without a position.
bool ReachOf(GameEntity* member, const AIData* ai, const RwV3d& point, float reach, float* d2, float* limit2) {
    const RwV3d* at = ReferencePosition(member, ai);
    if (!at) return false;
    const bool cover = InCover(ai) || HeadingForCover(ai);
    // With a reach of 1500, a member in cover or on the way to it gets 1500 + 700 = 2200, and the
    // limit handed back is 2200 squared, 4840000.
    const float limit = cover ? reach + ManeuverFireAndMovement::kCoverMargin : reach;
    *d2 = DistanceSquared(at, &point);
    *limit2 = limit * limit;
    return true;
}

Maneuver* ManeuverOf(const AIData* ai) {
    return ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle));
}

// Not driven at all: the player list, a pending destruction, a disabled
// controller.
bool Undriven(GameEntity* m, const AIData* ai) {
    return m->m_listIndex == kExcludedList || (m->StateFlags() & 0x1u) || !ai->m_enabled;
}

}  // namespace

// --- Scoring and the enemy cluster ---

bool ManeuverFireAndMovement::CollectEnemyCluster(SquadKnowledge* knowledge, EntityHandle list[kSlots]) {
    // Without a squad every entry is still written as 0 and the result is false, so callers may
    // read the list in either case, and a true result implies that both the knowledge and its
    // squad exist.
    Squad* squad = knowledge ? knowledge->m_squad : nullptr;
    const int side = squad ? squad->m_side : 0;
    GameEntity* enemies[kSlots] = {};
    for (int i = 0; i < kSlots; ++i) {
        list[i] = 0;
        GameEntity* e = squad ? EntityFromHandle(&knowledge->m_remembered[i].entity) : nullptr;
        AIData* ai = Ai(e);
        // Side 0 counts as no side, for the squad as well as for the remembered entity, so neither
        // can produce an enemy.
        if (!e || !ai || side == 0 || e->Side() == 0 || e->Side() == side || (e->StateFlags() & kStateGone) ||
            !(ai->m_aiFlags & kFlagTargetable) || !PlayerOrSoldier(e))
            continue;
        list[i] = knowledge->m_remembered[i].entity;
        enemies[i] = e;
    }
    int total = 0;
    for (GameEntity* e : enemies) total += e ? 1 : 0;
    // near[a] lists the others within 3000 of a, as a's records measure them.
    bool isNear[kSlots][kSlots] = {};
    int n[kSlots] = {};
    for (int a = 0; a < kSlots; ++a) {
        if (!enemies[a]) continue;
        for (int b = 0; b < kSlots; ++b) {
            if (b == a || !enemies[b]) continue;
            // Nearness is one-sided: it comes from a's own target record of b, and a missing
            // record counts as not near. isNear[a][b] and isNear[b][a] can therefore differ.
            TargetRecord* r = Ai(enemies[a])->GetTargetRecord(enemies[b]);
            if (r && r->distance < kClusterRange) {
                isNear[a][b] = true;
                ++n[a];
            }
        }
    }
    // The share is taken of the other enemies. With 5 enemies x is 0.65 * 4 = 2.6, so 3 neighbours
    // are needed; with 2 it is 0.65, so each must have the other near. A lone enemy gives 0 and
    // passes both tests, forming a cluster by himself.
    const float x = kClusterShare * static_cast<float>(total - 1);
    bool any = false;
    bool keep[kSlots] = {};
    for (int a = 0; a < kSlots; ++a) {
        if (!enemies[a] || static_cast<float>(n[a]) < x) continue;
        // The second pass counts only neighbours that passed the first test themselves. An enemy
        // surrounded by loosely placed ones is dropped even if he has enough neighbours. It needs
        // the finished counts in n, so it cannot be merged into the loop above.
        int dense = 0;
        for (int b = 0; b < kSlots; ++b)
            if (isNear[a][b] && static_cast<float>(n[b]) >= x) ++dense;
        keep[a] = static_cast<float>(dense) >= x;
    }
    for (int a = 0; a < kSlots; ++a) {
        // Dropped enemies are zeroed in place, so the list keeps its indexing by slot and may have
        // gaps.
        if (!keep[a]) list[a] = 0;
        any = any || keep[a];
    }
    return any;
}

// Skips entries that no longer resolve or have no position, and divides by the number actually
// summed, so gaps in the list do not pull the mean towards the origin.
bool ManeuverFireAndMovement::Centroid(const EntityHandle list[kSlots], RwV3d* out) {
    RwV3d sum{0.0f, 0.0f, 0.0f};
    int count = 0;
    for (int i = 0; i < kSlots; ++i) {
        GameEntity* e = EntityFromHandleValue(list[i]);
        const RwV3d* at = e ? e->GetPosition() : nullptr;
        if (!at) continue;
        sum.x += at->x;
        sum.y += at->y;
        sum.z += at->z;
        ++count;
    }
    if (count == 0) return false;
    const float k = 1.0f / static_cast<float>(count);
    *out = RwV3d{sum.x * k, sum.y * k, sum.z * k};
    return true;
}

// Counts the members that could join, with much the same conditions as TryAddMember but measured
// from the cluster's centre, since no maneuver and no point exist yet.
int ManeuverFireAndMovement::StaticEvaluate(int, SquadKnowledge* knowledge) {
    EntityHandle cluster[kSlots];
    RwV3d centre{0.0f, 0.0f, 0.0f};
    // The cluster test also protects the loop below: it fails for a missing knowledge or squad, so
    // m_squad can be followed without another check.
    if (!CollectEnemyCluster(knowledge, cluster) || !Centroid(cluster, &centre)) return -1;
    int count = 0;
    for (GameEntity* m = knowledge->m_squad->m_firstMember; m; m = m->GetNextAIEntity()) {
        AIData* ai = Ai(m);
        if (!ai) continue;
        Maneuver* current = ManeuverOf(ai);
        // Members busy with another maneuver are not counted; only those without one or in
        // go-go-go can be taken over, as in TryAddMember.
        if (current && current->GetType() != eManeuverGoGoGo) continue;
        if (!ai->m_enabled || !(ai->m_aiFlags & kFlagDriven) || !PlayerOrSoldier(m)) continue;
        if (m->GetWeaponGroup() == kWeaponGroupSniper || (ai->m_aiFlags & kFlagDefendArea)) continue;
        if (!ai->m_hadTarget || ai->m_shortTimer > 0.0f || AtGunOrRiding(m)) continue;
        float d2 = 0.0f, limit2 = 0.0f;
        if (ReachOf(m, ai, centre, kStaticReach, &d2, &limit2) && d2 > limit2) ++count;
    }
    return count > 1 ? kScore : -1;
}

// --- Membership ---

int ManeuverFireAndMovement::Attach(Squad* squad) {
    for (int i = 0; i < kSlots; ++i) {
        m_groupA[i] = FireAndMovementSlot{};
        m_groupB[i] = FireAndMovementSlot{};
        m_enemyCluster[i] = 0;
    }
    m_countA = m_countB = 0;
    m_swapDue = m_nearSwap = m_hasPoint = m_disabled = 0;
    m_swapTimer = m_swapTime = m_releaseDelay = 0.0f;
    // Together with the zeroed swap time, this makes the first Evaluate find a swap due and the
    // first Update with members split the groups rather than test for arrival.
    m_justStarted = 1;
    SetExclusionDistance(kDefaultExclusion);
    m_swapTimeMin = 360;
    m_swapTimeMax = 480;
    return Maneuver::Attach(squad);
}

// Derives the join distance and both squares from one value, so they must be changed only through
// here. Joining begins 500 beyond the distance at which members leave (1000 and 1500 by default);
// without that gap a member at the edge would leave and rejoin repeatedly.
void ManeuverFireAndMovement::SetExclusionDistance(float d) {
    m_exclusionDistance = d;
    m_exclusionDistanceSq = d * d;
    m_joinDistance = d + kJoinMargin;
    m_joinDistanceSq = m_joinDistance * m_joinDistance;
}

void ManeuverFireAndMovement::SetDisabled(int flag) {
    // Only a new maneuver starts enabled again.
    if (flag) m_disabled = 1;
}

int ManeuverFireAndMovement::AllowsGoGoGo(GameEntity* member) {
    AIData* ai = Ai(member);
    const int action = ai ? ai->m_currentAction : -1;
    return action == 0 || action == eActionAttackStand || action == eActionIdle ? 1 : 0;
}

// Does the actual joining, without the fitness tests of TryAddMember. Returns 1 for a member that
// is already in, so repeated calls do not count it twice, and takes the member out of any other
// maneuver before storing its own handle.
int ManeuverFireAndMovement::JoinGroup(GameEntity* member) {
    AIData* ai = Ai(member);
    // The groups are indexed by AI slot: a member without one never joins.
    if (!ai || !ValidSlot(ai->m_aiSlot)) return 0;
    if (Maneuver* current = ManeuverOf(ai)) {
        if (current == this) {
            if (!(member->StateFlags() & kStateGone)) return 1;
            RemoveMember(member);
            return 0;
        }
        current->RemoveMember(member);
    }
    ai->SetCoverPointSearchType(1, 1);
    ai->m_maneuverHandle = static_cast<std::int32_t>(m_handle);
    if (InCover(ai)) {
        ai->SetCurrentAction(eActionAdvanceToCover);
        ai->m_coverPathSearch = 0;
    } else {
        ai->m_coverPathSearch = 1;
    }
    // New members go to the smaller group, and to the holding one on a tie: the first goes to A,
    // the second to B, the third to A. The next swap splits them by distance anyway.
    const bool toB = m_countB < m_countA;
    FireAndMovementSlot& slot = (toB ? m_groupB : m_groupA)[ai->m_aiSlot];
    StoreEntityHandle(&slot.member, member);
    slot.coverReserved = 0;
    slot.reachedPoint = 0;
    const RwV3d* at = member->GetPosition();
    // SwapGroups can run before Update refreshes the distances, so a new slot needs a usable value
    // at once. A member without a position gets a huge one and sorts as farthest.
    slot.distanceSq = at ? DistanceSquared(at, &m_point) : 1e37f;
    ++(toB ? m_countB : m_countA);
    return 1;
}

// Runs for every squad member on each Evaluate, current members included, for whom JoinGroup
// changes nothing. The release delay and the member's short timer both block joining, which keeps
// released or finished soldiers out for a while.
int ManeuverFireAndMovement::TryAddMember(GameEntity* member) {
    AIData* ai = Ai(member);
    if (!ai || m_releaseDelay > 0.0f || (ai->m_aiFlags & kFlagDefendArea) || !ai->m_hadTarget) return 0;
    if (AtGunOrRiding(member) || !PlayerOrSoldier(member) || (member->StateFlags() & kStateGone)) return 0;
    if (member->GetWeaponGroup() == kWeaponGroupSniper) return 0;
    if (!ai->m_enabled || !(ai->m_aiFlags & kFlagDriven) || ai->m_shortTimer > 0.0f) return 0;
    float d2 = 0.0f, limit2 = 0.0f;
    if (!ReachOf(member, ai, m_point, m_joinDistance, &d2, &limit2) || d2 < limit2) return 0;
    if (Maneuver* current = ManeuverOf(ai); current && current->GetType() != eManeuverGoGoGo) return 0;
    return JoinGroup(member);
}

int ManeuverFireAndMovement::AddMember(GameEntity* entity) {
    // An explicit add ends the release delay, since Update drives nobody while it runs.
    m_releaseDelay = 0.0f;
    JoinGroup(entity);
    return 1;
}

void ManeuverFireAndMovement::RemoveMember(GameEntity* member) {
    AIData* ai = Ai(member);
    if (ai && ValidSlot(ai->m_aiSlot)) {
        const int i = ai->m_aiSlot;
        // The slot is looked up in both groups and compared with the member, so an entry of
        // another entity under the same AI slot is left alone and the counts stay right.
        FireAndMovementSlot* slot = EntityFromHandle(&m_groupA[i].member) == member   ? &m_groupA[i]
                                    : EntityFromHandle(&m_groupB[i].member) == member ? &m_groupB[i]
                                                                                      : nullptr;
        if (slot) {
            // A node reserved but not yet reached is given back so that others can use it; a
            // member already standing in cover keeps his.
            if (slot->coverReserved && !InCover(ai)) ai->ReleaseChosenCoverPoint();
            --(slot == &m_groupA[i] ? m_countA : m_countB);
            slot->member = 0;
        }
    }
    // Undoes the cover settings made by JoinGroup even if no slot was found, and before the base
    // class removes the member.
    if (ai) {
        if (ai->m_aiMode == AIMODE_IN_COVER) ai->SetCurrentAction(eActionAttackCover);
        ai->m_coverPathSearch = 1;
        ai->SetCoverPointSearchType(0, 1);
    }
    Maneuver::RemoveMember(member);
}

void ManeuverFireAndMovement::SetPoint(const RwV3d* point) {
    // Treats a new order like a fresh start: the next due swap splits the groups instead of
    // testing whether the movers have arrived.
    m_justStarted = 1;
    m_releaseDelay = 0.0f;
    if (!point) {
        // Only the flag is cleared. The old coordinates remain the goal until a due swap finds an
        // enemy cluster.
        m_hasPoint = 0;
        return;
    }
    // The threshold is a squared distance, so a shift of up to about 3.2 units counts as the same
    // point and leaves running actions and reservations untouched.
    if (DistanceSquared(point, &m_point) > kPointMoved2) {
        for (int i = 0; i < kSlots; ++i) {
            for (FireAndMovementSlot* slot : {&m_groupB[i], &m_groupA[i]}) {
                GameEntity* member = EntityFromHandle(&slot->member);
                AIData* ai = Ai(member);
                if (!ai) continue;
                if (slot->coverReserved && !InCover(ai)) ai->ReleaseChosenCoverPoint();
                ai->SetCurrentAction(0);
                ai->m_coverPathSearch = 1;
                slot->coverReserved = 0;
                slot->reachedPoint = 0;
            }
        }
    }
    m_point = *point;
    m_hasPoint = 1;
}

void ManeuverFireAndMovement::ToGoGoGo(GameEntity* member) {
    AIData* ai = Ai(member);
    if (ai && ai->m_squad) ai->m_squad->SetManeuverType(member, eManeuverGoGoGo);
}

// Counts from the handles, because a member that has ceased to exist stops resolving without ever
// passing through RemoveMember, and the running counts would stay too high.
void ManeuverFireAndMovement::Recount() {
    m_countA = m_countB = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (EntityFromHandle(&m_groupA[i].member)) ++m_countA;
        if (EntityFromHandle(&m_groupB[i].member)) ++m_countB;
    }
}

// --- Evaluation and update ---

int ManeuverFireAndMovement::Evaluate(SquadKnowledge* knowledge) {
    if (m_disabled) return -1;
    for (GameEntity* m = m_squad ? m_squad->m_firstMember : nullptr; m;) {
        // The next member is read first, so the walk does not depend on what joining does to the
        // current one.
        GameEntity* next = m->GetNextAIEntity();
        TryAddMember(m);
        m = next;
    }
    Recount();
    m_swapDue = m_nearSwap = 0;
    // The swap clock runs here and not in Update, and also during the release delay, so a swap is
    // normally due as soon as the delay is over.
    m_swapTimer += FrameTime;
    if (m_swapTimer >= m_swapTime) m_swapDue = 1;
    if (m_swapTimer >= m_swapTime - kNearSwap) m_nearSwap = 1;
    // A script's point is pursued down to the last soldier, while an advance on an enemy cluster
    // needs at least two, one for each group.
    bool empty = m_countA + m_countB < (m_hasPoint ? 1 : 2);
    if (!m_hasPoint && m_swapDue) {
        // Without a live enemy the point stays where it was.
        if (CollectEnemyCluster(knowledge, m_enemyCluster))
            Centroid(m_enemyCluster, &m_point);
        else
            empty = true;
    }
    // The score is kept during the release delay although the groups are then empty, so the
    // maneuver survives until its members may join again.
    if (!empty || m_releaseDelay > 0.0f) return kScore;
    if (!m_hasPoint) return -1;
    if (m_squad) {
        // Reached only with a script point, no members and no delay: the order is withdrawn from
        // the squad, then its side is sent with the message so that scripts can tell whose advance
        // ended.
        m_squad->ForceManeuver(eManeuverFireAndMovement, 0);
        const ScriptCell side = IntToCell(m_squad->m_side);
        tavimessman::PostMessage("FireAndMovementCleared", nullptr, nullptr, nullptr, &side, 1, true, false);
    }
    return -1;
}

// One arrival is enough for one or two movers, two are needed from three on. An empty moving group
// never counts as arrived.
bool ManeuverFireAndMovement::MovingGroupArrived() const {
    int live = 0, reached = 0;
    for (const FireAndMovementSlot& slot : m_groupB) {
        if (!EntityFromHandle(&slot.member)) continue;
        ++live;
        if (slot.reachedPoint) ++reached;
    }
    return live < 3 ? reached >= 1 : reached >= 2;
}

int ManeuverFireAndMovement::Update(SquadKnowledge* knowledge, float frameStep) {
    if (m_releaseDelay > 0.0f) {
        m_releaseDelay -= frameStep;
        return Maneuver::Update(knowledge, frameStep);
    }
    if (m_countA == 0 && m_countB == 0) return Maneuver::Update(knowledge, frameStep);
    if (m_swapDue) {
        // Applies only to the enemy cluster's point. Once enough movers have reached it, everyone
        // is released and the delay starts; m_justStarted is set again so that the first swap
        // after the delay splits the groups instead of releasing them at once.
        if (!m_justStarted && !m_hasPoint && MovingGroupArrived()) {
            for (int i = 0; i < kSlots; ++i) {
                for (FireAndMovementSlot* slot : {&m_groupA[i], &m_groupB[i]})
                    if (GameEntity* member = EntityFromHandle(&slot->member)) ToGoGoGo(member);
            }
            m_justStarted = 1;
            m_releaseDelay = kReleaseDelay;
            return Maneuver::Update(knowledge, frameStep);
        }
        m_justStarted = 0;
        SwapGroups();
    }
    for (int i = 0; i < kSlots; ++i) {
        for (int group = 0; group < 2; ++group) {
            FireAndMovementSlot* slot = group == 0 ? &m_groupA[i] : &m_groupB[i];
            GameEntity* member = EntityFromHandle(&slot->member);
            AIData* ai = Ai(member);
            if (!ai) continue;
            if (member->StateFlags() & kStateGone) {
                ToGoGoGo(member);
                continue;
            }
            const RwV3d* at = member->GetPosition();
            slot->distanceSq = at ? DistanceSquared(at, &m_point) : 1e37f;
            // Leaving is measured from the member's real position, not from the cover he heads
            // for, and the extra 700 applies only once he is in cover: by default he leaves within
            // 1000 in the open and within 1700 in cover.
            const float reach = InCover(ai) ? m_exclusionDistance + kCoverMargin : m_exclusionDistance;
            if (slot->distanceSq < reach * reach) {
                // TryAddMember refuses members while this timer is above zero, so a finished
                // soldier is not taken back by the next Evaluate.
                ai->m_shortTimer = kFinishedHold;
                PostAIMessage(member, "FireAndMovementFinished");
                ToGoGoGo(member);
            } else if (group == 0 || m_nearSwap) {
                // In the last 30 time units before a swap the movers hold as well, so they do not
                // set out on a move that the swap would cut short.
                HoldMember(member, slot, knowledge);
            } else {
                AdvanceMember(member, slot, knowledge);
            }
        }
    }
    return Maneuver::Update(knowledge, frameStep);
}

// Splits all members again by distance to the point. Everything is first copied out and both
// arrays cleared, because a member may change groups while keeping his slot index. Cover
// reservations travel with the copied slot.
void ManeuverFireAndMovement::SwapGroups() {
    struct Record {
        int slot;
        FireAndMovementSlot data;
    };
    Record records[2 * kSlots] = {};
    float distances[2 * kSlots] = {};
    int n = 0;
    for (int i = 0; i < kSlots; ++i) {
        for (FireAndMovementSlot* slot : {&m_groupA[i], &m_groupB[i]}) {
            if (EntityFromHandle(&slot->member)) {
                records[n] = Record{i, *slot};
                distances[n] = slot->distanceSq;
                ++n;
            }
            *slot = FireAndMovementSlot{};
        }
    }
    if (n > 0) {
        // Reorders only the separate distance array, so each record keeps its own slot and
        // distance.
        std::nth_element(distances, distances + n / 2, distances + n);
        const float median = distances[n / 2];
        for (const Record* r = records; r != records + n; ++r) {
            // Only members strictly nearer than the median hold; ties move. Distances 1, 4, 9 and
            // 16 give the median 9, so two hold and two move. With three members one holds and two
            // move, and a single member always moves.
            FireAndMovementSlot* group = r->data.distanceSq < median ? m_groupA : m_groupB;
            group[r->slot] = r->data;
        }
    }
    Recount();
    m_swapDue = m_nearSwap = 0;
    m_swapTimer = 0.0f;
    // The range includes both ends: 480 - 360 + 1 = 121, so the remainder 0 to 120 gives 360 to
    // 480. The unsigned cast keeps the remainder from being negative.
    const auto span = static_cast<std::uint32_t>(m_swapTimeMax - m_swapTimeMin + 1);
    m_swapTime = static_cast<float>(m_swapTimeMin + static_cast<int>(static_cast<std::uint32_t>(RpRandom()) % span));
    for (int i = 0; i < kSlots; ++i) {
        m_groupA[i].reachedPoint = 0;
        m_groupB[i].reachedPoint = 0;
        // Movers start afresh, while holders may finish an advance to cover already under way, so
        // a swap does not stop them in the open.
        if (AIData* ai = Ai(EntityFromHandle(&m_groupB[i].member))) ai->SetCurrentAction(0);
        if (AIData* ai = Ai(EntityFromHandle(&m_groupA[i].member))) {
            if (ai->m_goGoGoState != -1) ai->SetGoGoGoState(-1);
            if (ai->m_currentAction != eActionAdvanceToCover) ai->SetCurrentAction(0);
        }
    }
}

// --- The members' drivers ---

void ManeuverFireAndMovement::ReserveCover(GameEntity* member, FireAndMovementSlot* slot) {
    AIData* ai = Ai(member);
    // One reservation at a time, and none while still running to cover, so a member does not block
    // a second node on the way.
    if (slot->coverReserved || (ai->m_currentAction == eActionAdvanceToCover && !InCover(ai))) return;
    PathGraphNode* node = AICover::UsableSelected(ai, ai->GetTarget());
    // Without a free node the search is switched on, and a later call looks at its result. Once a
    // node is reserved the search is switched off again.
    if (!node || node->Has(NODE_OCCUPIED)) {
        if (ai->m_coverSearchType != 1) ai->SetCoverPointSearchType(1, 1);
        ai->SetCoverPointSearch(1);
        return;
    }
    slot->coverReserved = 1;
    PathGraph::SetNodeOccupant(ai, node, 1);
    ai->ChooseSelectedCoverPoint();
    ai->SetCoverPointSearch(0);
}

void ManeuverFireAndMovement::HoldMember(GameEntity* member, FireAndMovementSlot* slot, SquadKnowledge* knowledge) {
    AIData* ai = Ai(member);
    if (Undriven(member, ai)) return;
    if (!(ai->m_aiFlags & kFlagDriven) || (ai->m_aiFlags & kFlagDefendArea)) {
        ToGoGoGo(member);
        return;
    }
    if (ai->m_actionState == 0) ai->SetCurrentAction(0);
    if ((ai->m_aiFlags & kFlagChooseTarget) && knowledge) knowledge->ChooseTargetFor(member);
    // A holder still carrying a go-go-go state is driven like a mover for now. SwapGroups resets
    // that state for holders, so this mainly concerns those who joined since the last swap.
    if (ai->m_goGoGoState != -1) {
        ai->SetGoGoGoState(3);
        if (ai->m_currentAction == eActionAttackStand) ai->SetCurrentAction(0);
        AdvanceMember(member, slot, knowledge);
        return;
    }
    ai->SetPursueChecks(0);
    // ReserveCover turns the search off when it reserves, so a running search means that the
    // earlier reservation no longer stands.
    if (ai->m_coverSearchEnabled) slot->coverReserved = 0;
    if (RunInCoverCycle(member, knowledge)) return;
    ReserveCover(member, slot);
    const int action = ai->m_currentAction;
    // Below the cover cycle, holding continues a standing attack or an advance to cover, and
    // otherwise tries to start a standing attack, with idling as the last resort. It starts no new
    // advance.
    if ((action == eActionAttackStand || action == eActionAdvanceToCover) && RunAIAction(member, knowledge)) return;
    if (StartAIAction(eActionAttackStand, member, knowledge)) return;
    if (ai->m_currentAction == eActionIdle)
        RunAIAction(member, knowledge);
    else
        StartAIAction(eActionIdle, member, knowledge);
}

void ManeuverFireAndMovement::AdvanceMember(GameEntity* member, FireAndMovementSlot* slot, SquadKnowledge* knowledge) {
    AIData* ai = Ai(member);
    if (Undriven(member, ai)) return;
    if (!(ai->m_aiFlags & kFlagDriven) || (ai->m_aiFlags & kFlagDefendArea)) {
        ToGoGoGo(member);
        return;
    }
    // Has to come before the next line, which clears the finished action and with it the evidence
    // of arrival. The flag stays set until the next swap, where MovingGroupArrived reads it.
    if (ai->m_currentAction == eActionAdvanceToPoint && ai->m_actionState == 2) slot->reachedPoint = 1;
    if (ai->m_actionState == 0 || ai->m_actionState == 2) ai->SetCurrentAction(0);
    if ((ai->m_aiFlags & kFlagChooseTarget) && knowledge) knowledge->ChooseTargetFor(member);
    if (ai->m_attackFromCoverRequest) {
        ai->m_attackFromCoverRequest = 0;
        ai->m_actionState = 2;
    }
    if (ai->m_coverSearchEnabled) slot->coverReserved = 0;
    // The result is kept because the pursue checks are switched off in both cases, before a member
    // busy with the cover cycle returns.
    const bool cycled = RunInCoverCycle(member, knowledge) != 0;
    if (!cycled) ReserveCover(member, slot);
    ai->SetPursueChecks(0);
    if (cycled) return;

    // Refers to m_point itself, so an action started here gets the point as Evaluate or SetPoint
    // last left it.
    const AIActionParam atPoint{0, &m_point};
    auto start = [&](int id) { return StartAIAction(id, member, knowledge, atPoint); };
    // A reserved cover node is advanced to first.
    auto toReservedCover = [&] {
        // The flag is cleared before the attempt, so a reservation is used once; if the start
        // fails, the caller falls through to its next choice.
        if (!slot->coverReserved) return false;
        slot->coverReserved = 0;
        return start(eActionAdvanceToCover) != 0;
    };
    // Each case tries to continue what the member is doing and then falls back in order: reserved
    // cover, the point, a standing attack, idling. A finished action was reset to 0 above and so
    // lands in the default case, which picks the next bound.
    switch (ai->m_currentAction) {
        case eActionAdvanceToPoint:
            if (toReservedCover() || RunAIAction(member, knowledge)) return;
            if (!start(eActionAttackStand)) start(eActionIdle);
            return;
        case eActionAdvanceToCover:
            if (RunAIAction(member, knowledge)) return;
            if (!start(eActionAdvanceToPoint) && !start(eActionAttackStand)) start(eActionIdle);
            return;
        case eActionAttackStand:
            if (toReservedCover() || RunAIAction(member, knowledge)) return;
            start(eActionIdle);
            return;
        default:
            if (toReservedCover() || start(eActionAdvanceToPoint) || start(eActionAttackStand)) return;
            if (ai->m_currentAction == eActionIdle)
                RunAIAction(member, knowledge);
            else
                start(eActionIdle);
            return;
    }
}
