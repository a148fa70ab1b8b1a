// The geometric judgements about cover: whether a cover point still
// protects its holder against a target and the enemies it knows, which
// node to start at, where to go in a direction, and where to run from a
// grenade. Also placing and turning a character onto its cover point.

#include "ai/services/ai_actor_services.h"
#include "ai/controller/ai_data.h"
#include "ai/controller/ai_entity_table.h"
#include "ai/squads/maneuver.h"
#include "ai/paths/path_graph.h"
#include "core/math_routines.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cmath>

using rwmath::Dot;
using rwmath::operator-;
using rwmath::operator+;
using rwmath::operator*;

namespace {

constexpr float kTargetTooClose2 = 250000.0f;  // 500 units
constexpr float kTargetRecordTooClose = 500.0f;
constexpr float kEnemyScan2 = 100000000.0f;    // 10000 units
constexpr float kFrontEnemyTooClose2 = 250000.0f;
constexpr float kPlayerHeightOffset = 120.0f;
constexpr float kPlayerOnPointAbove = 150.0f;
// The test below is kept as long as the point's players have been tested
// with it: any height down to 22500 under the point counts.
constexpr float kPlayerOnPointBelow = -22500.0f;
constexpr float kPlayerOnPointFlat2 = 22500.0f;  // 150 units
// Cosine limits: against a unit direction 0.8 allows about 37 degrees either side of the facing,
// and 0.5 below allows 60.
constexpr float kCoverFacing = 0.8f;
constexpr float kAdvanceFacing = 0.5f;
constexpr int kActionPursue = 3;
constexpr float kStartCoverRadius = 2500.0f;
constexpr float kDirectionalRadius = 1500.0f;
// Squared distances: 250000 is 500 units and 2250000 is 1500 units, the same as
// kDirectionalRadius.
constexpr float kDirectionalMin = 250000.0f;
constexpr float kDirectionalBest = 2250000.0f;
constexpr float kDirectionalAlign = 0.55f;
constexpr float kGrenadeSafeDot = 0.2f;
constexpr float kGrenadeEscapeRadius = 1000.0f;
constexpr float kGrenadeEscapeBest = 1000000.0f;
constexpr float kGrenadeEscapeAway2 = 490000.0f;  // 700 units
constexpr float kGrenadeCoverBest = 1000000.0f;
constexpr int kTypeMountedWeapon = 17;
constexpr int kTypeFourteen = 14;

// A zero-length vector comes back as zero, so its dot product with a facing is 0 and fails every
// positive cosine limit. The negated comparison also sends a NaN length down that path instead of
// into the square root.
RwV3d Unit(const RwV3d& v) {
    const float l2 = Dot(v, v);
    if (!(l2 > 0.0f)) return RwV3d{0.0f, 0.0f, 0.0f};
    return v * (1.0f / std::sqrt(l2));
}

// Sides 0 and 4 are nobody's enemy: 1 against 2 is hostile, 1 against 4 is not.
bool AreEnemies(const GameEntity* a, const GameEntity* b) {
    const int sa = a->Side(), sb = b->Side();
    return sa != sb && sa != 0 && sb != 0 && sa != 4 && sb != 4;
}

// The memory record of the entity, without making one.
const TargetRecord* ExistingRecord(const AIData& ai, GameEntity* other) {
    AIData* theirs = other ? other->GetAIController() : nullptr;
    // The slot indexes m_targetMemory, so it is checked against the table size first.
    if (!theirs || theirs->m_aiSlot < 0 || theirs->m_aiSlot >= AIEntityTable::kSlots) return nullptr;
    const TargetRecord* r = &ai.m_targetMemory[theirs->m_aiSlot];
    // Slots are handed out again, so a record may still describe the slot's earlier holder; it
    // counts only while its handle resolves to this very entity. Resolving a copy leaves the const
    // record untouched.
    EntityHandle h = r->entity;
    return EntityFromHandle(&h) == other ? r : nullptr;
}

// A friendly player stands on the node (horizontally within 150).
bool FriendlyPlayerOn(const AIData& ai, const PathGraphNode* node) {
    GameEntity* player = LevelGlobalGet(0);
    const RwV3d* at = player ? player->GetPosition() : nullptr;
    // Friendship here is a shared side bit, not equal sides as in AreEnemies.
    if (!at || !ai.m_owner || !(player->Side() & ai.m_owner->Side())) return false;
    const RwV3d d = *at - node->position;
    // The height is taken 120 below the player's position, so a player 270 above the node still
    // counts: 270 - 120 = 150.
    const float h = d.y - kPlayerHeightOffset;
    return h <= kPlayerOnPointAbove && h >= kPlayerOnPointBelow && d.x * d.x + d.z * d.z < kPlayerOnPointFlat2;
}

// The enemies the AI remembers spoil a point when one lies behind it
// nearer than the protected point, or in front of it within 500.
bool EnemiesSpoil(AIData& ai, const PathGraphNode* node, const RwV3d& facing, const RwV3d& own, GameEntity* skip,
                  bool skipDead) {
    // The cutoff for enemies behind the point is the squared distance from own to the node. With
    // own 300 away, an enemy 200 behind the node spoils it (40000 < 90000) and one 400 behind does
    // not.
    const float ownDist2 = DistanceSquared(&own, &node->position);
    for (TargetRecord& r : ai.m_targetMemory) {
        GameEntity* e = EntityFromHandle(&r.entity);
        if (!e || e == skip || !ai.m_owner) continue;
        if (skipDead && (e->StateFlags() & 0x201u)) continue;
        if (!AreEnemies(ai.m_owner, e)) continue;
        const RwV3d* at = e->GetPosition();
        if (!at) continue;
        const RwV3d d = *at - node->position;
        const float d2 = Dot(d, d);
        if (d2 >= kEnemyScan2) continue;
        // Only the sign matters, so the vector needs no normalizing; an enemy exactly sideways
        // gives 0 and is held to the 500-unit rule for the front.
        if (Dot(facing, d) < 0.0f) {
            if (d2 < ownDist2) return true;
        } else if (d2 < kFrontEnemyTooClose2) {
            return true;
        }
    }
    return false;
}

// Type 14 nodes are accepted even when IsCoverPointUsable refuses them.
bool Usable(AIData& ai, PathGraphNode* node) {
    return ai.IsCoverPointUsable(node) || node->GetType() == kTypeFourteen;
}

}  // namespace

// Rotates the local +z axis by the node's quaternion. Scaling by 2 / len2 makes any nonzero
// quaternion work without normalizing it: (0, 1, 0, 1) has len2 2 and s 1, which gives (1, 0, 0),
// a quarter turn about y. A missing node, missing orientation or zero quaternion faces +z.
RwV3d CoverNodeFacing(const PathGraphNode* node) {
    const float* q = node ? node->Orientation() : nullptr;
    if (!q) return RwV3d{0.0f, 0.0f, 1.0f};
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float len2 = x * x + y * y + z * z + w * w;
    if (!(len2 > 0.0f)) return RwV3d{0.0f, 0.0f, 1.0f};
    const float s = 2.0f / len2;
    return RwV3d{x * z * s + y * w * s, y * z * s - x * w * s, 1.0f - (x * x * s + y * y * s)};
}

// The cover must face the grenade to within about 78 degrees, so that it stands between the two. A
// grenade exactly on the node gives 0 and is refused.
int IsCoverPointSafeFromGrenade(const RwV3d& grenade, const PathGraphNode* node) {
    if (!node) return 0;
    return kGrenadeSafeDot < Dot(Unit(grenade - node->position), CoverNodeFacing(node)) ? 1 : 0;
}

float AIData::CoverFacingThreshold(const PathGraphNode* node) {
    if (!node || node->GetType() != kTypeMountedWeapon) return kCoverFacing;
    GameEntity* weapon = AIActors::MountedWeaponAtNode(node);
    // With no weapon at the node the limit is 1, which a unit direction reaches only dead ahead.
    return weapon ? AIActors::MountedWeaponCone(weapon) : 1.0f;
}

int AIData::IsEntityInFrontOfCover(GameEntity* e) {
    const RwV3d* at = e ? e->GetPosition() : nullptr;
    if (!at || !m_currentCover) return 0;
    return Dot(CoverNodeFacing(m_currentCover), *at - m_currentCover->position) >= CoverFacingThreshold(m_currentCover)
               ? 1
               : 0;
}

// Runs through the refusals in turn and leaves TestCoverPeek to the end, where quick skips it.
// playerThere becomes 1 only when a friendly player on the node is the reason for the refusal;
// every other outcome leaves it 0.
int AIData::IsCoverPointGoodAgainst(PathGraphNode* node, GameEntity* target, int quick, int* playerThere) {
    if (playerThere) *playerThere = 0;
    if (!node || !m_owner || !IsCoverPointUsable(node)) return 0;
    const RwV3d facing = CoverNodeFacing(node);
    // With no target the point is judged only by whether it faces the advance goal, within 60
    // degrees; without a goal it is refused.
    if (!target) {
        const RwV3d* goal = GetAdvanceGoal();
        return goal && Dot(facing, Unit(*goal - node->position)) > kAdvanceFacing ? 1 : 0;
    }
    const RwV3d* at = target->GetPosition();
    const RwV3d* own = m_owner->GetPosition();
    if (!at || !own) return 0;
    // An unmeasured distance is 1e37 and so never refuses here, and neither does a target without
    // a record.
    if (const TargetRecord* r = ExistingRecord(*this, target); r && r->distance < kTargetRecordTooClose) return 0;
    if (node->GetType() == kTypeMountedWeapon) {
        GameEntity* weapon = AIActors::MountedWeaponAtNode(node);
        if (!weapon || !AIActors::MountedWeaponAvailableTo(weapon, m_owner)) return 0;
    }
    // The point the AI already holds is exempt, so a player stepping onto it does not make its
    // holder give it up.
    if (!(IsInCover() && m_currentCover == node) && FriendlyPlayerOn(*this, node)) {
        if (playerThere) *playerThere = 1;
        return 0;
    }
    // Kept unnormalized because its length is needed again for the minimum distance and the attack
    // range.
    const RwV3d toTarget = *at - node->position;
    if (Dot(facing, Unit(toTarget)) < CoverFacingThreshold(node)) return 0;
    if (Dot(toTarget, toTarget) <= kTargetTooClose2) return 0;
    // The target is skipped because its distance and direction have just been tested; otherwise it
    // would be judged twice.
    if (EnemiesSpoil(*this, node, facing, *own, target, true)) return 0;
    // While pursuing, the target must also be within preferred attack range of the node, not of
    // the owner's present position.
    if (m_currentAction == kActionPursue && std::sqrt(Dot(toTarget, toTarget)) > m_owner->GetPreferredAttackRange())
        return 0;
    if (quick) return 1;
    return TestCoverPeek(node, target) == 0 ? 1 : 0;
}

// The same facing and distance tests for bare positions, with no target entity. No remembered
// enemy is skipped here, not even those the other test leaves out through skipDead, and own may be
// any position, such as the start of a path.
int AIData::IsCoverPointGoodBetween(const PathGraphNode* node, const RwV3d& threat, const RwV3d& own) {
    if (!node || !IsCoverPointUsable(node)) return 0;
    const RwV3d facing = CoverNodeFacing(node);
    const RwV3d toThreat = threat - node->position;
    if (Dot(facing, Unit(toThreat)) < CoverFacingThreshold(node)) return 0;
    if (Dot(toThreat, toThreat) <= kTargetTooClose2) return 0;
    return EnemiesSpoil(*this, node, facing, own, nullptr, false) ? 0 : 1;
}

// The cover cost of the path search: travelling from start toward end, the
// point shields from what waits at the end.
bool AIData::CoverShieldsPath(const PathGraphNode* node, const RwV3d* start, const RwV3d* end) {
    return node && start && end && IsCoverPointGoodBetween(node, *end, *start) != 0;
}

// Takes the nearest node the filter lets through and makes it the selected cover; it does not try
// the next one when that node is refused. An occupied node clears the selection, while an unusable
// one leaves the earlier selection standing.
int AIData::ChooseStartCoverPoint(PathGraphNode** out) {
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    if (!at) return 0;
    m_lastCoverSearchPos = *at;
    m_coverQuery = NodeQuery{};
    m_coverQuery.position = *at;
    m_coverQuery.radius = kStartCoverRadius;
    m_coverQuery.filter = PathGraph::GetNodeFilter(4);
    // The results go into the member array, so this search also replaces the candidates that
    // FindCoverFromGrenade walks later.
    m_coverQuery.results = m_coverResults;
    m_coverQuery.resultCapacity = 25;
    m_coverQuery.exhaustive = 1;
    PathGraph::FindNearestNode(&m_coverQuery, 1);
    PathGraphNode* nearest = m_coverQuery.bestNode;
    if (!nearest) return 0;
    if (nearest->Has(NODE_OCCUPIED)) {
        m_selectedCover = nullptr;
        return 0;
    }
    // Usability is tested only when the selection changes; a node already selected is kept without
    // asking again.
    if (nearest != m_selectedCover) {
        if (!Usable(*this, nearest)) return 0;
        m_selectedCover = nearest;
    }
    if (out) *out = m_selectedCover;
    return 1;
}

int AIData::PlaceAtStartCoverPoint() {
    // Success implies an owner, since the search returns 0 without one, so m_owner is not tested
    // again below.
    if (!ChooseStartCoverPoint(nullptr) || !m_selectedCover) return 0;
    PathGraphNode* node = m_selectedCover;
    m_owner->SetPosition(&node->position);
    if (const float* q = node->Orientation()) m_owner->SetRotation(q);
    ChooseSelectedCoverPoint();
    OccupyChosenCoverPoint();
    return 1;
}

void AIData::OrientToCoverPointNow(const PathGraphNode* node) {
    RwFrame* frame = m_owner && node ? m_owner->GetRootFrame() : nullptr;
    if (!frame) return;
    static const RwV3d kUp{0.0f, 1.0f, 0.0f};
    RwMatrix m{};
    RwMatrixSetIdentity(&m);
    if (const float* q = node->Orientation()) {
        // The matrix conversion gets a unit quaternion; a zero one is left out, which keeps the
        // identity rotation.
        const float len2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        if (len2 > 0.0f) {
            const float s = 1.0f / std::sqrt(len2);
            const Quat quat{q[0] * s, q[1] * s, q[2] * s, q[3] * s};
            MatrixFromQuat(&m, &quat);
        }
    }
    RwV3d offset{}, angles{};
    node->GetPeekOffset(&offset, &angles);
    // Preconcatenated turns act ahead of the node's own rotation, so both are about the node's
    // local up axis and add up: an angles.y of 30 gives 210 degrees in all.
    RwMatrixRotate(&m, &kUp, 180.0f, rwCOMBINEPRECONCAT);
    RwMatrixRotate(&m, &kUp, angles.y, rwCOMBINEPRECONCAT);
    m.pos = node->position;
    if (RwFrameGetParent(frame)) {
        // Keep the world transform while leaving the parent.
        const RwMatrix world = *RwFrameGetLTM(frame);
        // The world matrix has to be copied before the child is detached. Without a parent the
        // frame's own matrix is its world matrix, so the replacement below can use the node's
        // world position directly.
        RwFrameRemoveChild(frame);
        *RwFrameGetMatrix(frame) = world;
    }
    RwFrameTransform(frame, &m, rwCOMBINEREPLACE);
    RwFrameUpdateObjects(frame);
    // Motion left from before the placement would otherwise carry the character off the point.
    m_owner->m_move.m_velocity = RwV3d{0.0f, 0.0f, 0.0f};
    m_owner->m_move.m_acceleration = RwV3d{0.0f, 0.0f, 0.0f};
    m_owner->m_move.m_angularVelocity = RwV3d{0.0f, 0.0f, 0.0f};
}

void AIData::OrientToCurrentCoverPointNow() {
    if (m_currentCover) OrientToCoverPointNow(m_currentCover);
}

const RwV3d* AIData::FindDirectionalPoint(const RwV3d& direction) {
    const bool area = (m_aiFlags & 0x2000u) != 0;
    const RwV3d* own = m_owner ? m_owner->GetPosition() : nullptr;
    if (!own) return nullptr;
    const RwV3d centre = area ? m_defendCentre : *own;
    const float radius = area ? m_defendRadius : kDirectionalRadius;
    // A squared distance against half the radius when in a defend area, as
    // the order has always compared them.
    const float minValue = area ? m_defendRadius * 0.5f : kDirectionalMin;
    NodeHit hits[32];
    NodeQuery q;
    q.position = centre;
    q.radius = radius;
    q.results = hits;
    q.resultCapacity = 32;
    PathGraph::FindNearestNode(&q, 1);
    // The limit starts at 1500 units squared even in a defend area, so a larger defend radius does
    // not bring in farther nodes.
    float best = kDirectionalBest, nearestDist = 1e37f;
    PathGraphNode* aligned = nullptr;
    PathGraphNode* nearest = nullptr;
    for (int i = 0; i < q.resultCount; ++i) {
        if (!(hits[i].dist2 < best)) continue;
        PathGraphNode* node = PathGraph::GetNode(hits[i].index);
        if (!node || !(DistanceSquared(&node->position, &centre) > minValue)) continue;
        if (hits[i].dist2 < nearestDist) {
            nearestDist = hits[i].dist2;
            nearest = node;
        }
        if (Dot(Unit(node->position - *own), direction) > kDirectionalAlign) {
            // Only an aligned node tightens the limit; a merely near one must not, or it would
            // shut out an aligned node farther away.
            best = hits[i].dist2;
            aligned = node;
        }
    }
    if (aligned) return &aligned->position;
    return nearest ? &nearest->position : nullptr;
}

int AIData::FindPointAwayFromGrenade(const RwV3d& grenade) {
    const RwV3d* own = m_owner ? m_owner->GetPosition() : nullptr;
    if (!own) return 0;
    NodeHit hits[32];
    NodeQuery q;
    q.position = *own;
    q.radius = kGrenadeEscapeRadius;
    q.results = hits;
    q.resultCapacity = 32;
    PathGraph::FindNearestNode(&q, 1);
    float best = kGrenadeEscapeBest;
    PathGraphNode* found = nullptr;
    for (int i = 0; i < q.resultCount; ++i) {
        if (!(hits[i].dist2 < best)) continue;
        PathGraphNode* node = PathGraph::GetNode(hits[i].index);
        if (!node) continue;
        const float fromGrenade = DistanceSquared(&node->position, &grenade);
        // A node must be over 700 from the grenade and nearer to the owner than to the grenade, so
        // the run does not lead past it. With the owner at 0 and the grenade at 300 on a line, a
        // node at -500 passes (800 against 500), while one at 900 is only 600 from the grenade and
        // fails.
        if (fromGrenade > kGrenadeEscapeAway2 && fromGrenade > DistanceSquared(&node->position, own)) {
            best = hits[i].dist2;
            found = node;
        }
    }
    if (!found) return 0;
    m_goalPoint = found->position;
    return 1;
}

// Searches no graph of its own: it walks the results of the last cover query, at most the 25 the
// array was given room for. m_goalPoint changes only on success.
int AIData::FindCoverFromGrenade(const RwV3d& grenade) {
    const RwV3d* own = m_owner ? m_owner->GetPosition() : nullptr;
    if (!own) return 0;
    float best = kGrenadeCoverBest;
    PathGraphNode* found = nullptr;
    for (int i = 0; i < m_coverQuery.resultCount && i < 25; ++i) {
        PathGraphNode* node = PathGraph::GetNode(m_coverResults[i].index);
        if (!node || node->Has(NODE_OCCUPIED) || !Usable(*this, node)) continue;
        // Measured afresh from where the owner stands now, since the stored results belong to the
        // position of the earlier query.
        const float d2 = DistanceSquared(&node->position, own);
        if (d2 < best && IsCoverPointSafeFromGrenade(grenade, node)) {
            best = d2;
            found = node;
        }
    }
    if (!found) return 0;
    PathGraph::SetNodeOccupant(this, found, 1);
    ChooseCoverPoint(found);
    m_goalPoint = found->position;
    return 1;
}

// Applies only under an alert-stand maneuver; in every other case it returns 0 and leaves
// m_goalPoint as it was.
int AIData::GetAlarmPointFromManeuver() {
    Maneuver* m = ResolveManeuverHandle(static_cast<std::uint32_t>(m_maneuverHandle));
    if (!m || m->GetType() != eManeuverAlertStand) return 0;
    const PathGraphNode* node = m->GetAlarmPointNode(m_owner);
    if (!node) return 0;
    m_goalPoint = node->position;
    return 1;
}

// A fire-and-movement maneuver's goal comes first; if it has none for this owner, the go-go-go
// point serves while that state is not -1. The fallback is a pointer to the member, so it follows
// later changes to m_goGoGoPoint.
const RwV3d* AIData::GetAdvanceGoal() {
    if (Maneuver* m = ResolveManeuverHandle(static_cast<std::uint32_t>(m_maneuverHandle));
        m && m->GetType() == eManeuverFireAndMovement) {
        if (const RwV3d* goal = m->GetGoalPoint(m_owner)) return goal;
    }
    return m_goGoGoState != -1 ? &m_goGoGoPoint : nullptr;
}
