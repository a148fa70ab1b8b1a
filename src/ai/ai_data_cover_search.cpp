// The periodic cover searches of the AI controller: the cover points round
// the AI (or round its defend area or the entity it follows) are asked of
// the path graph, the best candidate is tested, and then the next nearest
// until one passes; a path search to it confirms it.

#include "ai/ai_actor_services.h"
#include "ai/ai_astar_checks.h"
#include "ai/ai_data.h"
#include "ai/ai_messages.h"
#include "ai/path_graph.h"
#include "core/math_routines.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>

using rwmath::Dot;
using rwmath::operator-;
using rwmath::operator*;

namespace {

// Two resumable searches share m_coverQuery, its result array and the tried marks: RunCoverSearch
// weighs nodes against the threat or the advance goal, RunAreaCoverSearch against the facing of a
// followed or defended area. A new query is made only when the stored position is zero, the centre
// has moved 600 units or, in the first search, the threat has changed; otherwise a call resumes at
// the bestNode left by the last one. Vehicle points are tried before nodes, and a call starts at
// most one path search. A result of 1 means the node is in m_selectedCover.
constexpr std::uint32_t kFlagDefendArea = 0x2000;
constexpr float kResearchDistance2 = 360000.0f;  // 600 units
constexpr float kCoverRadiusStart = 2500.0f;
constexpr float kCoverRadiusStep = 1000.0f;
constexpr float kCoverRadiusMax = 7500.0f;
constexpr int kResultCapacity = 25;
constexpr int kTypeMountedWeapon = 17;
constexpr int kTypeFourteen = 14;
// Scales squared distances, so a mounted weapon counts as a hundred times nearer: one 1000 units
// away has 1000000 * 0.0001 = 100, the same as a node 10 units away.
constexpr float kMountedWeaponScale = 0.0001f;
constexpr float kAdvanceStep = 500.0f;
constexpr float kNoBest = 1e37f;
constexpr int kCompletionCover = 4;
constexpr int kCompletionDefendCover = 6;
constexpr int kModeAdvance = 1;
constexpr int kModeArea = 2;
constexpr std::uint32_t kFlagFollowVehicle = 0x400000;
constexpr std::uint32_t kVehicleKinds = 0x40080;  // vehicles and tanks
constexpr float kVehicleReach2 = 5000.0f * 5000.0f;
constexpr int kVehicleCoverPoints = 12;
constexpr float kPlayerHeightOffset = 120.0f;
constexpr std::uint32_t kHeadDropKinds = 0x20020;  // soldiers and dogs
constexpr float kHeadDrop = 50.0f;

bool IsZero(const RwV3d& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

float Flat2(const RwV3d& a, const RwV3d& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

RwV3d FlatUnit(const RwV3d& v) {
    const float l2 = v.x * v.x + v.z * v.z;
    // A vector without flat length gives zero instead of a division by zero; BuildAreaFrame tests
    // for that and keeps the identity turn.
    if (!(l2 > 0.0f)) return RwV3d{0.0f, 0.0f, 0.0f};
    const float s = 1.0f / std::sqrt(l2);
    return RwV3d{v.x * s, 0.0f, v.z * s};
}

float AdvanceLimit2(float distanceToGoal) {
    const float d = distanceToGoal - kAdvanceStep;
    // A node must bring the AI at least 500 units nearer the goal: from 2000 away the limit is
    // 1500 squared, 2250000. From less than 1000 away it stays at 500 squared.
    return d < kAdvanceStep ? 250000.0f : d * d;
}

PathGraphNode* ResultNode(const NodeHit& hit) { return PathGraph::GetNode(hit.index); }

// The vehicles of a side keep a list of their own; other sides have none.
int VehicleListOfSide(int side) { return side == 1 ? eListVehicles : (side == 2 ? eListVehiclesSide2 : -1); }

// The area's frame: Dir (at), X (right), P (pos).
const RwV3d& Dir(const RwMatrix& frame) { return frame.at; }
const RwV3d& Side(const RwMatrix& frame) { return frame.right; }
const RwV3d& Origin(const RwMatrix& frame) { return frame.pos; }

bool IsCoverModeFacing(int type) {
    return type == 5 || type == 9 || type == 11 || type == 12 || type == 13 || type == 17 || type == 19;
}

}  // namespace

// A look-at frame at the centre along the facing, or from the owner to the
// centre for kind 3 or no facing; the identity turn when that is zero too.
void BuildAreaFrame(RwMatrix* frame, const RwV3d& centre, const RwV3d& ownerPos, const RwV3d& facing, int kind) {
    RwV3d dir = facing;
    if (kind == 3 || IsZero(facing)) dir = FlatUnit(centre - ownerPos);
    RwMatrixSetIdentity(frame);
    if (!IsZero(dir)) MatrixLookAt(frame, &centre, &dir);
    // Written last, so the frame sits at the centre whether or not the look-at was built.
    frame->pos = centre;
}

// With unit vectors, b is the cosine between the area's direction and the node's facing. The
// listed types may face roughly sideways (about 66 to 114 degrees off), type 14 may face anywhere,
// and the others must face within about 72 degrees of the direction.
int CoverFacesArea(const PathGraphNode* node, const RwMatrix& frame, const RwV3d& forward, const RwV3d& v) {
    const int type = node->GetType();
    const float b = Dot(Dir(frame), forward);
    if (IsCoverModeFacing(type) && -0.4f < b && b < 0.4f) return 1;
    if (type == kTypeFourteen) return 1;
    if (b >= 0.3f) {
        // The side on which the node lies rules out one type: type 3 on the right of the frame,
        // type 4 on the left.
        const float side = Dot(Side(frame), v);
        return side >= 0.0f ? (type != 3 ? 1 : 0) : (type != 4 ? 1 : 0);
    }
    return 0;
}

const RwV3d* AIData::GetAdvanceGoalOrOrigin() {
    static const RwV3d kOrigin{0.0f, 0.0f, 0.0f};
    const RwV3d* goal = GetAdvanceGoal();
    // Without a goal the world origin stands in, so callers can dereference the result unchecked.
    return goal ? goal : &kOrigin;
}

void AIData::PickBestCover(int mode) {
    NodeQuery& q = m_coverQuery;
    const int n = std::min(q.resultCount, kResultCapacity);
    int best = -1;
    float bestDist = 0.0f;
    // Advance mode ranks by distance to the goal and skips nodes beyond the limit; the other modes
    // rank by the distance the query stored.
    if (mode == kModeAdvance) {
        const RwV3d goal = *GetAdvanceGoalOrOrigin();
        const RwV3d* own = m_owner ? m_owner->GetPosition() : nullptr;
        const float D = own ? std::sqrt(DistanceSquared(own, &goal)) : 0.0f;
        const float limit2 = AdvanceLimit2(D);
        for (int i = 0; i < n; ++i) {
            PathGraphNode* node = ResultNode(m_coverResults[i]);
            if (!node) continue;
            const float d2 = DistanceSquared(&node->position, &goal);
            if (d2 < limit2 && (best < 0 || d2 < bestDist)) {
                best = i;
                bestDist = d2;
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            PathGraphNode* node = ResultNode(m_coverResults[i]);
            // The stored distance itself is scaled, so later IsNextCoverCandidate calls see the
            // same ranking. This must run once per query, since a second pass would scale again.
            if (node && node->GetType() == kTypeMountedWeapon) m_coverResults[i].dist2 *= kMountedWeaponScale;
        }
        for (int i = 0; i < n; ++i) {
            if (best < 0 || m_coverResults[i].dist2 < bestDist) {
                best = i;
                bestDist = m_coverResults[i].dist2;
            }
        }
    }
    if (best < 0) {
        // A null bestNode tells RunCoverSearch that no result qualified.
        q.bestNode = nullptr;
        return;
    }
    q.bestNode = ResultNode(m_coverResults[best]);
    q.bestIndex = m_coverResults[best].index;
    q.bestDist2 = bestDist;
}

// Walks the results outward: minDist is the distance of the last candidate and bestDist the
// nearest accepted so far in this pass, lowered on success. After a candidate at 400, results at
// 900 and 2500 are taken and refused in turn. Both bounds are inclusive, so nodes at equal
// distances still get a turn.
int AIData::IsNextCoverCandidate(int i, int mode, float* bestDist, float minDist) {
    if (*bestDist < 0.0f) *bestDist = kNoBest;
    float d = m_coverResults[i].dist2;
    if (mode == kModeAdvance) {
        PathGraphNode* node = ResultNode(m_coverResults[i]);
        if (!node) return 0;
        const RwV3d goal = *GetAdvanceGoalOrOrigin();
        const RwV3d* own = m_owner ? m_owner->GetPosition() : nullptr;
        const float D = own ? std::sqrt(DistanceSquared(own, &goal)) : 0.0f;
        d = DistanceSquared(&node->position, &goal);
        if (!(d < AdvanceLimit2(D))) return 0;
    }
    if (!(minDist <= d && d <= *bestDist)) return 0;
    *bestDist = d;
    return 1;
}

int AIData::IsCoverNearerThreat(const PathGraphNode* node) {
    // Without held cover every node passes; with held cover but no threat none does, so the AI
    // stays where it is.
    if (!m_currentCover) return 1;
    GameEntity* threat = EntityFromHandle(&m_target);
    const RwV3d* T = threat ? threat->GetPosition() : nullptr;
    if (!T || !node) return 0;
    const RwV3d& S = node->position;
    const RwV3d& K = m_currentCover->position;
    // Refuses a node past the threat as seen from the held one. On a line with the held node at 0,
    // the threat at 10 and the new node at 15, the product is -5 * 15 = -75, so it is refused
    // although it is nearer.
    if (Dot(*T - S, S - K) < 0.0f) return 0;
    float s = DistanceSquared(T, &S), k = DistanceSquared(T, &K);
    if (node->GetType() == kTypeMountedWeapon) s *= kMountedWeaponScale;
    // Leaving a held gun for an ordinary node takes one within a hundredth of the gun's distance
    // to the threat.
    if (m_currentCover->GetType() == kTypeMountedWeapon) k *= kMountedWeaponScale;
    return s < k ? 1 : 0;
}

// Fills the cover query round the centre and marks the search as this
// frame's work of the A*-check queue.
void AIData::QueryCover(const RwV3d& centre, float radius, int filterType) {
    AIAStarChecks::NoteSearchStarted();
    // A fresh query drops the previous best node, index and distance, which would otherwise be
    // resumed from.
    m_coverQuery = NodeQuery{};
    m_coverQuery.position = centre;
    m_coverQuery.radius = radius;
    m_coverQuery.requester = m_owner;
    m_coverQuery.filter = PathGraph::GetNodeFilter(filterType);
    // The query points into this object's own array, so the results last only until the next query
    // of either search.
    m_coverQuery.results = m_coverResults;
    m_coverQuery.resultCapacity = kResultCapacity;
    m_coverQuery.exhaustive = 1;
    PathGraph::FindNearestNode(&m_coverQuery, 1);
}

void AIData::MarkBestTried() {
    // All 25 entries are rewritten, so no mark from an earlier query survives. It has to follow
    // the choice of bestIndex.
    for (int i = 0; i < kResultCapacity; ++i)
        m_coverResults[i].mark = m_coverResults[i].index == m_coverQuery.bestIndex ? 1 : 0;
}

int AIData::RunCoverSearch(PathGraphNode** out, int filterType, int mode, int key) {
    if (out) *out = nullptr;
    GameEntity* threat = EntityFromHandle(&m_target);
    const bool areaSet = (m_aiFlags & kFlagDefendArea) != 0;
    const RwV3d* own = m_owner ? m_owner->GetPosition() : nullptr;
    if (!own) return 0;
    const RwV3d centre = areaSet ? m_defendCentre : *own;
    bool research = false;
    if (m_coverSearchEnabled) {
        // The old results serve while a position is stored, the centre is within 600 flat units of
        // it and the threat is the same. Losing the threat altogether does not force a new query.
        const bool same = !IsZero(m_lastCoverSearchPos) &&
                          (!threat || threat == EntityFromHandle(&m_lastCoverSearchThreat)) &&
                          Flat2(m_lastCoverSearchPos, centre) < kResearchDistance2;
        research = !same;
    }
    if (research) {
        QueryCover(centre, areaSet ? m_defendRadius : m_autoCoverRadius, filterType);
        // A defend area has a fixed radius, so even an empty result is final until the centre
        // moves. A search round the AI widens instead.
        if (areaSet || m_coverQuery.resultCount > 0) {
            m_lastCoverSearchPos = centre;
            m_autoCoverRadius = kCoverRadiusStart;
        } else {
            // Empty queries grow the radius from 2500 by 1000 a call: 3500, 4500 and so on to
            // 7500. The step to 8500 is cut back to 7500 and the centre is stored, which ends the
            // repeated queries until something changes.
            m_autoCoverRadius += kCoverRadiusStep;
            if (m_autoCoverRadius > kCoverRadiusMax) {
                m_autoCoverRadius = kCoverRadiusMax;
                m_lastCoverSearchPos = centre;
            } else {
                m_lastCoverSearchPos = RwV3d{0.0f, 0.0f, 0.0f};
            }
        }
        StoreEntityHandle(&m_lastCoverSearchThreat, threat);
        PickBestCover(mode);
        MarkBestTried();
    }
    int pathStarted = 0;
    // Runs after the query because it compares its point with the best node's distance. It has its
    // own switch, so it can work while the node search is off.
    RunVehicleCoverSearch(mode, key, &pathStarted);
    if (!m_coverSearchEnabled || m_coverQuery.resultCount <= 0 || pathStarted) return 0;
    // Every advance result beyond its limit: no candidate at all.
    if (!m_coverQuery.bestNode) {
        m_lastCoverSearchPos = RwV3d{0.0f, 0.0f, 0.0f};
        return 0;
    }
    const int n = std::min(m_coverQuery.resultCount, kResultCapacity);
    for (;;) {
        PathGraphNode* c = m_coverQuery.bestNode;
        // A node just left or already occupied can still be picked as the next candidate below; it
        // is turned down here and the walk moves on.
        const bool passes = (!areaSet || IsWithinDefendArea(c->position, 0.0f)) && c != m_lastCover &&
                            !c->Has(NODE_OCCUPIED) && IsCoverPointGoodAgainst(c, threat, 0, nullptr) &&
                            c != m_currentCover && IsCoverNearerThreat(c);
        if (passes) {
            // An earlier call has already confirmed this node, so no new path search is needed.
            // After a new query it has to be confirmed again.
            if (c == m_selectedCover && !research) {
                if (out) *out = c;
                return 1;
            }
            // Cleared before the path search, so any result but 1 leaves no old selection behind.
            m_selectedCover = nullptr;
            if (m_coverPathSearch) {
                pathStarted = 1;
                const int index = m_coverQuery.bestIndex;
                if (FindAStarPathToCoverPoint(c, index, kCompletionCover, 0, key) == 1) {
                    if (out) *out = c;
                    m_selectedCover = c;
                    return 1;
                }
            }
        }
        float bestDist = kNoBest;
        int next = -1;
        for (int i = 0; i < n; ++i) {
            if (m_coverResults[i].mark || m_coverResults[i].index == m_coverQuery.bestIndex) continue;
            PathGraphNode* node = ResultNode(m_coverResults[i]);
            if (!node || (areaSet && !IsWithinDefendArea(node->position, 0.0f)) || node == m_currentCover) continue;
            if (!IsNextCoverCandidate(i, mode, &bestDist, m_coverQuery.bestDist2)) continue;
            if (!IsCoverNearerThreat(node)) continue;
            next = i;
        }
        if (next < 0) {
            // The results are used up; the zeroed position makes the next call query again.
            m_lastCoverSearchPos = RwV3d{0.0f, 0.0f, 0.0f};
            return 0;
        }
        // Index, distance and node together are the point from which the next call resumes, so
        // they must be set as one.
        m_coverQuery.bestIndex = m_coverResults[next].index;
        m_coverQuery.bestDist2 = bestDist;
        m_coverQuery.bestNode = ResultNode(m_coverResults[next]);
        m_coverResults[next].mark = 1;
        // The new candidate waits for the next call if a path search has run. Otherwise the loop
        // goes on, and it ends because each round marks one more result.
        if (pathStarted) return 0;
    }
}

// The nearest free point of the vehicles that offer cover within reach: of
// the followed vehicle alone, or of the vehicles of the owner's side.
int AIData::RunVehicleCoverSearch(int mode, int key, int* pathStarted) {
    // Advance mode gets no vehicle cover, and neither do owners that are vehicles themselves.
    if (!m_vehicleCoverSearchEnabled || (mode != 0 && mode != kModeArea) || !m_owner) return 0;
    if (m_owner->KindWord() & kVehicleKinds) return 0;
    const RwV3d* own = m_owner->GetPosition();
    if (!own) return 0;
    const bool areaSet = (m_aiFlags & kFlagDefendArea) != 0;
    VehicleCoverPlace candidate;
    float candidateDist2 = kNoBest;
    auto consider = [&](GameEntity* v) {
        if (!v || v->HasState(eEntityDestroyPending) || !(v->KindWord() & kVehicleKinds) || !v->AreCoverPointsEnabled())
            return;
        const RwV3d* at = v->GetPosition();
        // The reach of 5000 is measured to the vehicle, while the ranking below uses the position
        // of each point.
        if (!at || !(DistanceSquared(at, own) < kVehicleReach2)) return;
        for (int i = 0; i < kVehicleCoverPoints; ++i) {
            VehicleCoverPlace ref;
            ref.vehicle = v->GetHandle();
            ref.index = i;
            AIVehicleCoverRecord record;
            if (!AIActors::CoverPoint(v, &ref, &record) || (record.flags & 7u) != 3u) continue;
            if (areaSet && !IsWithinDefendArea(record.position, 0.0f)) continue;
            const float d2 = DistanceSquared(&record.position, own);
            // The best distance is kept across calls of this lambda, so the nearest point of all
            // the vehicles wins.
            if (d2 < candidateDist2) {
                candidateDist2 = d2;
                ref.position = record.position;
                candidate = ref;
            }
        }
    };
    if (m_aiFlags & kFlagFollowVehicle) {
        consider(EntityFromHandle(&m_vehicleToFollow));
    } else if (const int list = VehicleListOfSide(m_owner->Side()); list >= 0) {
        for (GameEntity* v = GetEntityList(list).head; v; v = v->m_next) consider(v);
    }
    // Relies on a default-built place having a negative index, which means no free point was
    // found.
    if (candidate.index < 0) return 0;
    // A place already selected, last tried or last left is not searched again, which keeps one
    // point from using up the path search on every call.
    if (VehicleCoverPlace::SamePlace(candidate, m_selectedVehicleCover) ||
        VehicleCoverPlace::SamePlace(candidate, m_candidateVehicleCover) ||
        VehicleCoverRef::SameIds(candidate, m_previousVehicleCover))
        return 0;
    // While nodes are searched too, a vehicle point must be nearer than the best node: with a node
    // at 300 (90000 squared), a point at 400 (160000) is dropped.
    if (m_coverSearchEnabled && !(candidateDist2 < m_coverQuery.bestDist2)) return 0;
    if (!m_coverPathSearch) return 0;
    m_selectedVehicleCover.Clear();
    m_candidateVehicleCover = candidate;
    if (pathStarted) *pathStarted = 1;
    if (FindAStarPathToVehicleCoverPoint(&candidate, 0, key) == 1) {
        m_selectedVehicleCover = candidate;
        return 1;
    }
    return 0;
}

// A followed entity takes precedence over the defend area. On a return of 0 the outputs are
// untouched, and for a defend area the moving entity may be null.
int AIData::GetCoverArea(RwV3d* centre, GameEntity** moving, float* radius, RwV3d* facing, int* kind) {
    if (GameEntity* followed = EntityFromHandle(&m_followed)) {
        *moving = followed;
        *radius = m_coverSearchRadius;
        *facing = m_followDir;
        *kind = m_followOffset;
        *centre = m_followPoint;
        return 1;
    }
    if (!(m_aiFlags & kFlagDefendArea)) return 0;
    *moving = EntityFromHandle(&m_defendEntity);
    *radius = m_defendRadius;
    *facing = m_defendFacing;
    *kind = m_defendKind;
    const bool point = m_defendKind == 0 || m_defendKind == 1 || m_defendKind == 2 || m_defendKind == 4;
    *centre = point ? m_defendPoint : m_defendCentre;
    return 1;
}

int AIData::IsCoverValidForArea(const PathGraphNode* node, const RwMatrix& frame, const RwV3d& centre,
                                const RwV3d& ownerPos, int kind, int* nearPlayer, float radius) {
    (void)ownerPos;
    PathGraphNode* n = const_cast<PathGraphNode*>(node);
    // Type 14 is let through here although IsCoverPointUsable refuses it.
    if (!IsCoverPointUsable(node) && node->GetType() != kTypeFourteen) return 0;
    GameEntity* target = EntityFromHandle(&m_target);
    // With a target and no cover held or approached, the node must be good against that target. In
    // the other cases it must only keep clear of a player who shares a side bit with the owner.
    if (!target || IsInCover() || IsMovingToCover()) {
        GameEntity* player = LevelGlobalGet(0);
        const RwV3d* at = player ? player->GetPosition() : nullptr;
        if (at && m_owner && (player->Side() & m_owner->Side()) && (!IsInCover() || node != m_currentCover)) {
            const RwV3d dp = *at - node->position;
            const float dy = dp.y - kPlayerHeightOffset;
            if (dy <= 150.0f && dy >= -22500.0f && dp.x * dp.x + dp.z * dp.z < 22500.0f) {
                // Tells the caller that the refusal came from a player within 150 flat units
                // (22500 squared). It is not reset here, so the caller must clear it beforehand.
                if (nearPlayer) *nearPlayer = 1;
                return 0;
            }
        }
    } else if (!IsCoverPointGoodAgainst(n, target, 0, nullptr)) {
        return 0;
    }
    // The height band is a tenth of the radius but at least 250: a radius of 1000 gives 250, one
    // of 4000 gives 400.
    const float e = std::max(radius / 10.0f, 250.0f);
    if (node->position.y < centre.y - e || node->position.y > centre.y + e) return 0;
    if (DistanceSquared(&centre, &node->position) > radius * radius) return 0;
    const RwV3d v = FlatUnit(node->position - Origin(frame));
    const RwV3d forward = CoverNodeFacing(node);
    const float I = Dot(Dir(frame), v);
    // By the node's bearing from the centre, kind 0 wants it ahead, kind 2 to the side or behind,
    // and kind 1 takes any bearing. Kind 4 only keeps it 100 units or more from the centre.
    switch (kind) {
        case 0: return I >= 0.2f && CoverFacesArea(node, frame, forward, v);
        case 1: return CoverFacesArea(node, frame, forward, v);
        case 2: return I <= 0.2f && CoverFacesArea(node, frame, forward, v);
        case 3: {
            const float df = Dot(Dir(frame), forward);
            const bool loose = node->GetType() == kTypeFourteen && std::fabs(df) < 0.3f;
            // Kind 3 wants a ring facing outward: nodes ahead look forward, nodes behind look
            // back, and those to the side look to their own side. A node exactly at the centre has
            // a zero bearing and fails.
            if (I >= 0.5f) return df > 0.0f || loose;
            if (I <= -0.5f) return df < 0.0f || loose;
            const float F = Dot(Side(frame), v);
            const float xf = Dot(Side(frame), forward);
            if (F >= 0.5f) return xf > 0.0f;
            if (F <= -0.5f) return xf < 0.0f;
            return 0;
        }
        case 4: return DistanceSquared(&centre, &node->position) >= 10000.0f;
        default: return 0;
    }
}

int AIData::IsBetterForArea(const PathGraphNode* node, const RwMatrix& frame, int kind, int fallback) {
    if (!m_currentCover) return 1;
    if (node == m_currentCover) return 0;
    const RwV3d& P = Origin(frame);
    const RwV3d& K = m_currentCover->position;
    const RwV3d& S = node->position;
    const float g = DistanceSquared(&K, &P), h = DistanceSquared(&S, &P);
    const float a = Dot(Dir(frame), S - P), d = Dot(Dir(frame), K - P);
    switch (kind) {
        case 0:
        case 1:
            // Kinds 0 and 1 push forward: with the held node 300 straight ahead, one at 500 is
            // better and one at 200 is not. Any node ahead beats one held behind.
            if (d > 0.0f && a > 0.0f) return h > g;
            if (d < 0.0f && a > 0.0f) return 1;
            if (kind == 0) return 0;
            [[fallthrough]];
        // Behind the centre the nearer node wins; kind 1 gets here when its tests above did not
        // decide.
        case 2: return a < 0.0f && d < 0.0f && h < g;
        case 3:
        case 4: return h < g;
        default: return fallback;
    }
}

int AIData::IsValidDefendCover(const PathGraphNode* node, int* nearPlayer) {
    RwV3d centre{}, facing{};
    GameEntity* moving = nullptr;
    float radius = 0.0f;
    int kind = 0;
    const RwV3d* own = m_owner ? m_owner->GetPosition() : nullptr;
    if (!node || !own || !GetCoverArea(&centre, &moving, &radius, &facing, &kind)) return 0;
    RwMatrix frame;
    BuildAreaFrame(&frame, centre, *own, facing, kind);
    return IsCoverValidForArea(node, frame, centre, *own, kind, nearPlayer, radius);
}

int AIData::IsSelectedCoverPointBetter() {
    // It is m_chosenCover that is compared with the held point, and both must exist and differ.
    if (!m_chosenCover || !m_currentCover || m_chosenCover == m_currentCover) return 0;
    RwV3d centre{}, facing{};
    GameEntity* moving = nullptr;
    float radius = 0.0f;
    int kind = 0;
    const RwV3d* own = m_owner ? m_owner->GetPosition() : nullptr;
    if (!own || !GetCoverArea(&centre, &moving, &radius, &facing, &kind)) return 0;
    RwMatrix frame;
    BuildAreaFrame(&frame, centre, *own, facing, kind);
    return IsBetterForArea(m_chosenCover, frame, kind, 0);
}

int AIData::OccupySelectedDefendAreaCoverPoint() {
    PathGraphNode* node = m_selectedCover;
    // The node must still be both selected and chosen, free and valid for the area. Success sets
    // only the mark on the node; m_currentCover does not change.
    if (!node || node != m_chosenCover || node->Has(NODE_OCCUPIED) || !IsValidDefendCover(node, nullptr)) return 0;
    return PathGraph::SetNodeOccupant(this, node, 1);
}

void AIData::ReportDefendAreaCoverPointFound() {
    PathGraphNode* node = m_selectedCover;
    // Tested again, since the node may have been taken or the area may have moved since the
    // search.
    if (!node || node->Has(NODE_OCCUPIED) || !IsValidDefendCover(node, nullptr)) return;
    ChooseSelectedCoverPoint();
    SetCoverPointSearch(0);
    PostAIMessage(m_owner, "DefendAreaCoverPointFound");
}

int AIData::RunAreaCoverSearch(PathGraphNode** out, int filterType, int mode, int key) {
    if (out) *out = nullptr;
    (void)filterType;
    RwV3d centre{}, facing{};
    GameEntity* moving = nullptr;
    float radius = 0.0f;
    int kind = 0;
    const RwV3d* own = m_owner ? m_owner->GetPosition() : nullptr;
    if (!own) return 0;
    const bool area = m_coverSearchEnabled && GetCoverArea(&centre, &moving, &radius, &facing, &kind);
    bool research = false;
    if (area) {
        if (moving) {
            RwV3d head{};
            moving->GetHeadPosition(&head);
            // Lifts the centre to head height, less 50 for soldiers and dogs: a head 170 above the
            // position raises it by 120. The height band is then measured from there.
            if (const RwV3d* at = moving->GetPosition()) centre.y += head.y - at->y;
            if (moving->KindWord() & kHeadDropKinds) centre.y -= kHeadDrop;
        }
        research = IsZero(m_lastCoverSearchPos) || !(Flat2(m_lastCoverSearchPos, centre) < kResearchDistance2);
        if (research) {
            // The filter is fixed at 16 whatever the caller passes. PickBestCover is not used, so
            // the walk starts from the best node that the query itself left.
            QueryCover(centre, radius, 16);
            m_lastCoverSearchPos = centre;
            m_lastCoverSearchThreat = m_target;
            MarkBestTried();
        }
    }
    int pathStarted = 0;
    RunVehicleCoverSearch(mode, key, &pathStarted);
    if (!area || m_coverQuery.resultCount <= 0 || pathStarted || !m_coverQuery.bestNode) return 0;
    RwMatrix frame;
    BuildAreaFrame(&frame, centre, *own, facing, kind);
    const int n = std::min(m_coverQuery.resultCount, kResultCapacity);
    // Run on every call, not just after a query, because the area's facing and the held node can
    // change while the results are reused.
    auto areaTests = [&](const PathGraphNode* node) {
        return IsCoverValidForArea(node, frame, centre, *own, kind, nullptr, radius) &&
               IsBetterForArea(node, frame, kind, 1);
    };
    for (;;) {
        PathGraphNode* c = m_coverQuery.bestNode;
        if (!c->Has(NODE_OCCUPIED) && c != m_currentCover && areaTests(c)) {
            if (c == m_selectedCover && !research) {
                if (out) *out = c;
                return 1;
            }
            m_selectedCover = nullptr;
            if (m_coverPathSearch) {
                pathStarted = 1;
                const int index = m_coverQuery.bestIndex;
                if (FindAStarPathToCoverPoint(c, index, kCompletionDefendCover, 0, key) == 1) {
                    if (out) *out = c;
                    m_selectedCover = c;
                    return 1;
                }
            }
        }
        float bestDist = kNoBest;
        int next = -1;
        for (int i = 0; i < n; ++i) {
            if (m_coverResults[i].mark || m_coverResults[i].index == m_coverQuery.bestIndex) continue;
            PathGraphNode* node = ResultNode(m_coverResults[i]);
            // Tested before IsNextCoverCandidate, which lowers bestDist, so a node that fails the
            // area cannot hide a farther one that passes.
            if (!node || node == m_currentCover || !areaTests(node)) continue;
            if (!IsNextCoverCandidate(i, 0, &bestDist, m_coverQuery.bestDist2)) continue;
            next = i;
        }
        if (next < 0) {
            // No result is left, so the next call starts with a new query round the area.
            m_lastCoverSearchPos = RwV3d{0.0f, 0.0f, 0.0f};
            return 0;
        }
        m_coverQuery.bestIndex = m_coverResults[next].index;
        m_coverQuery.bestDist2 = bestDist;
        m_coverQuery.bestNode = ResultNode(m_coverResults[next]);
        m_coverResults[next].mark = 1;
        if (pathStarted) return 0;
    }
}
