// The AI controller's path requests: filling a path record, finding its
// start and end nodes and handing it to the A* service; the A*-check
// handlers; the attack-position candidates; and the short searchless path
// along a direction.

#include "ai/ai_actor_services.h"
#include "ai/ai_astar_checks.h"
#include "ai/ai_cover_services.h"
#include "ai/ai_data.h"
#include "ai/ai_messages.h"
#include "ai/astar_requests.h"
#include "core/math_routines.h"
#include "platform/rw/rp_random.h"
#include "script/ai_object.h"
#include "script/state_machine_object.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>

// Turns an actor's movement goals into searches over the path graph. The FindAStarPathTo functions
// copy the owner's position and a destination into a PathRequest, and StartAStarRequest then
// resolves a graph node for both ends and passes the embedded AStarRequest to the search service.
// RegisterAStarCheck stores the goal in members before it registers a check, and RunAStarCheck
// reads that goal back by check type, so the goal has to be in place before the check runs. A
// result of -1 reports failure throughout the request functions. BuildDirectionalPath bypasses the
// search and fills in a finished record by walking node links.
std::int32_t AIData::sm_searchBusy = 0;

namespace {

constexpr float kDefaultArrivalThreshold = 64.0f;
constexpr float kPursueRadius = 1000.0f;
constexpr float kFollowRadius = 1500.0f;
constexpr float kGoalRadius = 1000.0f;
constexpr float kCoverRadius = 5000.0f;
constexpr float kCoverThreshold = 100.0f;
constexpr std::uint32_t kCompletionVehicleCover = 5;
constexpr float kDirectionalRadius = 1500.0f;
// Held squared to match what FlatDistance2 returns, so a drift of 300 units is compared as 90000
// and no square root is needed.
constexpr float kCandidateKeep2 = 300.0f * 300.0f;
constexpr std::int16_t kNoEntry = -1;

// Scales a vector to length one; (3, 0, 4) has squared length 25 and becomes (0.6, 0, 0.8). A
// vector shorter than about 0.0001 yields zero instead of a division by almost nothing, which
// happens when a path's start and end points coincide.
RwV3d Unit(const RwV3d& v) {
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (l2 < 1e-8f) return RwV3d{0.0f, 0.0f, 0.0f};
    const float inv = 1.0f / std::sqrt(l2);
    return RwV3d{v.x * inv, v.y * inv, v.z * inv};
}

// Squared distance in the x-z plane. Height is ignored, so moving straight up or down counts as no
// movement at all.
float FlatDistance2(const RwV3d& a, const RwV3d& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Runs one node query and prefers its best node, falling back to the alternative node. The result
// can still be null, and index is written even then, so callers must test the returned pointer
// before they use the index.
PathGraphNode* NearestNode(GameEntity* requester, const RwV3d& at, float radius, int flag, int filter,
                           const RwV3d& direction, int* index) {
    NodeQuery q;
    q.requester = requester;
    q.position = at;
    q.radius = radius;
    q.exhaustive = flag;
    q.filter = PathGraph::GetNodeFilter(filter);
    q.direction = Unit(direction);
    PathGraph::FindNearestNode(&q, 0);
    if (q.bestNode) {
        *index = q.bestIndex;
        return q.bestNode;
    }
    *index = q.altIndex;
    return q.altNode;
}

// The cost, filter and start/end node filters of the pursue and follow
// check types: {cost, start filter, end filter}.
struct CheckKind {
    int cost, startFilter, endFilter;
};
// Cost 1 is paired with node filters 7 and 8, while other costs use 1 and 2. Check type 5 asks for
// cost 1 and gets {1, 7, 8}; type 3 asks for cost 2 and gets {2, 1, 2}.
CheckKind KindOfCost(int cost) {
    return cost == 1 ? CheckKind{1, 7, 8} : CheckKind{cost, 1, 2};
}

}  // namespace

// Counting in unsigned arithmetic keeps the wrap well defined. From a counter of -2 the next value
// is 0xFFFFFFFF, which is skipped, then 0, also skipped, so the serial handed out is 1.
std::int32_t AIData::NextSerial() {
    // Serials wrap as unsigned counts; 0 and -1 mean none and are skipped.
    std::uint32_t next = static_cast<std::uint32_t>(sm_serialCounter) + 1u;
    while (next == 0u || next == 0xFFFFFFFFu) ++next;
    sm_serialCounter = static_cast<std::int32_t>(next);
    return sm_serialCounter;
}

// Common last step of the searching requests. The caller must already have filled in the points,
// radius, search flag and the cost, heuristic, filter and completion types of r, because they are
// read here. A null endNode means the end node is looked up from endPoint; otherwise endNode and
// endNodeIndex are used as given and endFilter plays no part.
int AIData::StartAStarRequest(PathRequest* r, int startFilter, int endFilter, int requestKind, GameEntity* endEntity,
                              PathGraphNode* endNode, int endNodeIndex, float arrivalThreshold, int postFound,
                              int postNotFound, int immediate, int serial) {
    sm_searchBusy = 1;
    AIAStarChecks::NoteSearchStarted();
    StoreEntityHandle(&r->endEntity, endEntity);
    r->finalPoint = 0;
    // Zero asks for a fresh serial; a nonzero value is kept, so a caller that already has a number
    // can match the result to it.
    if (serial == 0) serial = NextSerial();
    r->serial = serial;
    // Zero or a negative threshold selects the default of 64 units.
    r->arrivalThreshold = arrivalThreshold > 0.0f ? arrivalThreshold : kDefaultArrivalThreshold;
    r->astar.postFound = postFound;
    r->astar.postNotFound = postNotFound;
    r->coverPath = r->costType == 2 ? 1 : 0;

    // The start node is sought in the direction of the end, and the end node in the opposite
    // direction, so both lookups are told which way the path runs.
    const RwV3d toEnd{r->endPoint.x - r->startPoint.x, r->endPoint.y - r->startPoint.y, r->endPoint.z - r->startPoint.z};
    int startIndex = 0;
    PathGraphNode* startNode =
        NearestNode(m_owner, r->startPoint, r->searchRadius, r->searchFlag, startFilter, toEnd, &startIndex);
    if (!startNode) return -1;
    if (!endNode) {
        const RwV3d toStart{-toEnd.x, -toEnd.y, -toEnd.z};
        endNode = NearestNode(endEntity, r->endPoint, r->searchRadius, r->searchFlag, endFilter, toStart, &endNodeIndex);
        if (!endNode) return -1;
    }

    AStarRequest& a = r->astar;
    a.requester = m_owner ? m_owner->GetHandle() : 0;
    a.owner = m_owner;
    a.spare = r->searchRadius;
    // These pointers refer to fields inside r, as does the path buffer below, so the record must
    // stay in place and alive for as long as the request is in use.
    a.startPos = &r->startPoint;
    a.endPos = &r->endPoint;
    a.costFn = AStarSearch::GetCostFn(static_cast<int>(r->costType));
    a.heuristicFn = AStarSearch::GetHeuristicFn(static_cast<int>(r->heuristicType));
    a.filterFn = AStarSearch::GetSearchFilter(static_cast<int>(r->filterType));
    a.completion = static_cast<std::int32_t>(r->completionKind);
    a.path = r->path;
    a.status = -1;
    a.pathCapacity = kPathRequestEntries;
    a.pathLength = 0;
    a.startNode = startNode;
    a.startIndex = startIndex;
    a.endNode = endNode;
    a.endIndex = endNodeIndex;
    r->nextPoint = RwV3d{0.0f, 0.0f, 0.0f};
    r->prevPoint = RwV3d{0.0f, 0.0f, 0.0f};

    const int result = AStarRequests::Start(&a, serial, requestKind, immediate);
    // A finished path with a single entry counts only if that entry is the end node. With end
    // index 40 and path[0] equal to 12, the length is cleared and the call reports failure. Both
    // sides are narrowed to 16 bits so that they compare in the same width.
    if (result == 1 && a.pathLength == 1 && static_cast<std::int16_t>(r->path[0]) != static_cast<std::int16_t>(endNodeIndex)) {
        a.pathLength = 0;
        return -1;
    }
    return result;
}

int AIData::FindAStarPathToAIObj(GameEntity* entity, int costType, int heuristicType, int completionKind,
                                 int filterType, int startFilter, int endFilter, float searchRadius,
                                 float arrivalThreshold, int postFound, int postNotFound, int immediate, int serial) {
    // The handle is stored before the request is tried, so it changes even when the search fails.
    // Check types 2, 3 and 5 resolve their followed entity from this same member.
    StoreEntityHandle(&m_faceEntity, entity);
    return FindAStarPathToEntity(entity, costType, heuristicType, completionKind, filterType, startFilter, endFilter,
                                 searchRadius, arrivalThreshold, &m_goalPath, postFound, postNotFound, immediate, serial);
}

// Snapshots both positions into r, so the end point does not follow the entity if it moves later;
// a new request is needed for that.
int AIData::FindAStarPathToEntity(GameEntity* entity, int costType, int heuristicType, int completionKind,
                                  int filterType, int startFilter, int endFilter, float searchRadius,
                                  float arrivalThreshold, PathRequest* r, int postFound, int postNotFound,
                                  int immediate, int serial) {
    const RwV3d* from = m_owner ? m_owner->GetPosition() : nullptr;
    const RwV3d* to = entity ? entity->GetPosition() : nullptr;
    // A player in a vehicle is reached where the vehicle is.
    if (entity && entity->AsPlayerEntity()) {
        if (GameEntity* vehicle = entity->GetVehicle()) to = vehicle->GetPosition();
    }
    // Leaving before r is written means that a missing position keeps the record's earlier
    // contents intact.
    if (!from || !to) return -1;
    r->startPoint = *from;
    r->endPoint = *to;
    r->searchRadius = searchRadius;
    r->searchFlag = 0;
    r->costType = static_cast<std::uint32_t>(costType);
    r->heuristicType = static_cast<std::uint32_t>(heuristicType);
    r->filterType = static_cast<std::uint32_t>(filterType);
    r->completionKind = static_cast<std::uint32_t>(completionKind);
    return StartAStarRequest(r, startFilter, endFilter, eAStarKindPath, entity, nullptr, 0, arrivalThreshold,
                             postFound, postNotFound, immediate, serial);
}

// Uses m_goalNode as the destination, so it must be set first along with m_goalNodeIndex. Because
// the end node is known, only the start node is searched for.
int AIData::FindAStarPathToPathNode(int costType, int heuristicType, int completionKind, int filterType,
                                    int startFilter, int endFilter, PathRequest* r, float searchRadius,
                                    float arrivalThreshold, int postFound, int postNotFound, int immediate,
                                    int serial) {
    const RwV3d* from = m_owner ? m_owner->GetPosition() : nullptr;
    if (!from || !m_goalNode) return -1;
    r->startPoint = *from;
    r->endPoint = m_goalNode->position;
    r->searchRadius = searchRadius;
    r->searchFlag = 0;
    r->costType = static_cast<std::uint32_t>(costType);
    r->heuristicType = static_cast<std::uint32_t>(heuristicType);
    r->filterType = static_cast<std::uint32_t>(filterType);
    r->completionKind = static_cast<std::uint32_t>(completionKind);
    return StartAStarRequest(r, startFilter, endFilter, eAStarKindPath, nullptr, m_goalNode, m_goalNodeIndex,
                             arrivalThreshold, postFound, postNotFound, immediate, serial);
}

// Heads for m_goalPoint, which must be set beforehand, for instance by ChooseNextAttackPosition or
// RegisterAStarCheck. No end node is passed, so one has to be found within searchRadius of the
// point or the request fails.
int AIData::FindAStarPathToPoint(int costType, int heuristicType, int completionKind, int filterType, int startFilter,
                                 int endFilter, PathRequest* r, float searchRadius, float arrivalThreshold,
                                 int postFound, int postNotFound, int immediate, int serial) {
    const RwV3d* from = m_owner ? m_owner->GetPosition() : nullptr;
    if (!from) return -1;
    r->startPoint = *from;
    r->endPoint = m_goalPoint;
    r->searchRadius = searchRadius;
    r->searchFlag = 0;
    r->costType = static_cast<std::uint32_t>(costType);
    r->heuristicType = static_cast<std::uint32_t>(heuristicType);
    r->filterType = static_cast<std::uint32_t>(filterType);
    r->completionKind = static_cast<std::uint32_t>(completionKind);
    return StartAStarRequest(r, startFilter, endFilter, eAStarKindPath, nullptr, nullptr, 0, arrivalThreshold,
                             postFound, postNotFound, immediate, serial);
}

// Writes to m_coverPath, leaving the goal and pursue paths alone. The node and its index must
// belong together, since the index is what a one-entry result is checked against.
int AIData::FindAStarPathToCoverPoint(PathGraphNode* node, int endNodeIndex, int completionKind, int immediate,
                                      int serial) {
    const RwV3d* from = m_owner ? m_owner->GetPosition() : nullptr;
    if (!from || !node) return -1;
    PathRequest* r = &m_coverPath;
    r->startPoint = *from;
    r->endPoint = node->position;
    r->searchRadius = kCoverRadius;
    r->searchFlag = 0;
    r->costType = r->heuristicType = r->filterType = 0;
    r->completionKind = static_cast<std::uint32_t>(completionKind);
    // The mounted-weapon point's transition time comes with the soldiers'
    // performances; the plain threshold stands until then.
    return StartAStarRequest(r, 1, 2, eAStarKindCover, nullptr, node, endNodeIndex, kCoverThreshold, 0, 0, immediate,
                             serial);
}

// Resolves the reference to a position first, and fails if the vehicle is gone or the cover lookup
// refuses. Unlike a cover node, that position has no graph node of its own, so the nearest
// suitable one is looked up as the end.
int AIData::FindAStarPathToVehicleCoverPoint(const VehicleCoverRef* ref, int immediate, int serial) {
    GameEntity* vehicle = ref ? EntityFromHandleValue(ref->vehicle) : nullptr;
    const RwV3d* from = m_owner ? m_owner->GetPosition() : nullptr;
    AIVehicleCoverRecord record;
    if (!vehicle || !from || !AIActors::CoverPoint(vehicle, ref, &record)) return -1;
    PathRequest* r = &m_vehicleCoverPath;
    r->startPoint = *from;
    r->endPoint = record.position;
    r->searchRadius = kCoverRadius;
    r->searchFlag = 0;
    r->costType = r->heuristicType = r->filterType = 0;
    r->completionKind = kCompletionVehicleCover;
    return StartAStarRequest(r, 1, 2, eAStarKindCover, nullptr, nullptr, 0, kCoverThreshold, 0, 0, immediate, serial);
}

// Maps a check type to a goal source, a cost and a destination record, then starts a non-immediate
// search under the given serial. Types not listed, 10 and 11 among them, return -1;
// RegisterAStarCheck has already turned 11 into 6.
int AIData::RunAStarCheck(int type, int serial, float threshold) {
    switch (type) {
        case 0:
        case 1:
        case 4: {
            if (!m_pursueChecks) return -1;
            GameEntity* target = GetTarget();
            if (!target) {
                // With no target left, the old pursue path is emptied and its end entity dropped,
                // so the actor does not keep following a route to something it no longer targets.
                m_pursuePath.astar.pathLength = 0;
                m_pursuePath.endEntity = 0;
                return -1;
            }
            const CheckKind k = KindOfCost(type == 4 ? 1 : (type == 1 ? 2 : 0));
            // The filter type is the low bit of the cost: cost 1 gives filter 1, while costs 0 and
            // 2 give filter 0.
            return FindAStarPathToEntity(target, k.cost, 0, 0, k.cost & 1, k.startFilter, k.endFilter, kPursueRadius,
                                         threshold, &m_pursuePath, 0, 0, 0, serial);
        }
        case 2:
        case 3:
        case 5: {
            GameEntity* followed = EntityFromHandleValue(m_faceEntity);
            if (!followed) return -1;
            const CheckKind k = KindOfCost(type == 5 ? 1 : (type == 3 ? 2 : 0));
            const int result = FindAStarPathToEntity(followed, k.cost, 0, 0, k.cost & 1, k.startFilter, k.endFilter,
                                                     kFollowRadius, threshold, &m_goalPath, 1, 1, 0, serial);
            // The search is asked to post its own outcome, but a request that fails right here
            // returns -1 without a search to do so, so the message is posted directly.
            if (result == -1) PostAIMessage(m_owner, "AStar_PathNotFound");
            return result;
        }
        case 6:
        case 7:
        case 8:
        case 9:
        case 12: {
            // Type 9 first picks a new m_goalPoint. Having none is reported with its own return
            // value, which lets a caller tell it apart from a failed path request.
            if (type == 9 && !ChooseNextAttackPosition()) {
                PostAIMessage(m_owner, "AStar_PathNotFound");
                return kNoAttackPosition;
            }
            const CheckKind k = KindOfCost(type == 8 ? 1 : (type == 7 ? 2 : 0));
            // An attack position goes into the second goal record, so looking for the next one
            // does not overwrite the path held in m_goalPath.
            PathRequest* out = type == 9 ? &m_secondGoalPath : &m_goalPath;
            const int result = FindAStarPathToPoint(k.cost, 0, 0, k.cost & 1, k.startFilter, k.endFilter, out,
                                                    kGoalRadius, threshold, 1, type == 9 ? 0 : 1, 0, serial);
            if (result == -1 && type != 9) PostAIMessage(m_owner, "AStar_PathNotFound");
            return result;
        }
        default: return -1;
    }
}

// Returns 0 when a follow check has no entity or the owner has no state machine. The followed
// entity or goal point is stored before the machine is looked up, so it can change even when
// nothing is registered.
int AIData::RegisterAStarCheck(int type, GameEntity* entity, int serial, float threshold) {
    if (type == 2 || type == 3 || type == 5) {
        if (!entity) return 0;
        StoreEntityHandle(&m_faceEntity, entity);
    } else if (type == 11) {
        // Defending a point is an ordinary go-to-point check once the defend point has been copied
        // into the goal.
        m_goalPoint = m_defendPoint;
        type = 6;
    }
    AIObject* object = m_owner ? m_owner->GetAIObject() : nullptr;
    ScriptObject* machine = object ? object->GetStateMachine() : nullptr;
    if (!machine) return 0;
    return AIAStarChecks::Register(machine, type, serial, threshold);
}

// Hands out one position per successful call through m_goalPoint. The candidate list, query and
// cursor live in members, so successive calls move through the same list until the target changes
// or either side has moved 300 units or more horizontally.
int AIData::ChooseNextAttackPosition() {
    GameEntity* target = GetTarget();
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    const RwV3d* targetAt = target ? target->GetPosition() : nullptr;
    if (!target || !at || !targetAt) return 0;
    const bool keep = EntityFromHandleValue(m_attackCandidateTarget) == target &&
                      FlatDistance2(*at, m_attackCandidateOwnerPos) < kCandidateKeep2 &&
                      FlatDistance2(*targetAt, m_attackCandidateTargetPos) < kCandidateKeep2;
    if (!keep) {
        NodeQuery& q = m_attackCandidateQuery;
        q.requester = m_owner;
        q.position = *targetAt;
        q.radius = m_owner->GetPreferredAttackRange();
        q.filter = PathGraph::GetNodeFilter(9);
        q.results = m_attackCandidates;
        q.resultCapacity = 10;
        PathGraph::FindNearestNode(&q, 1);
        m_attackCandidateOwnerPos = *at;
        m_attackCandidateTargetPos = *targetAt;
        StoreEntityHandle(&m_attackCandidateTarget, target);
        const int count = std::min(q.resultCount, 10);
        // Only the first five places are shuffled, or the whole list when it is shorter. With 8
        // candidates, place 0 draws from all 8 and place 4 from the last 4. Since i stays below
        // count, the divisor is at least 1.
        const int shuffled = count < 6 ? count : 5;
        for (int i = 0; i < shuffled; ++i) {
            const int j = i + static_cast<int>(RpRandom() % static_cast<std::uint32_t>(count - i));
            std::swap(m_attackCandidates[i], m_attackCandidates[j]);
        }
        // Starts one before the list because the cursor is advanced before it is used, making
        // entry 0 the first one tried.
        m_attackCandidateCursor = -1;
    }
    const int count = std::min(m_attackCandidateQuery.resultCount, 10);
    const bool defend = (m_aiFlags & 0x2000u) != 0;
    // Advancing before the checks means a rejected candidate is used up as well, and the next call
    // tries the one after it.
    ++m_attackCandidateCursor;
    if (m_attackCandidateCursor < count) {
        PathGraphNode* node = PathGraph::GetNode(m_attackCandidates[m_attackCandidateCursor].index);
        // A candidate outside the defend area chooses nothing this time.
        if (!node || (defend && !AICover::InsideDefendArea(this, &node->position, 0.0f))) return 0;
        m_goalPoint = node->position;
        return 1;
    }
    PathGraphNode* fallback = m_attackCandidateQuery.altNode;
    if (fallback && (!defend || AICover::InsideDefendArea(this, &fallback->position, 0.0f))) {
        m_goalPoint = fallback->position;
        // Clearing the node lets the fallback be chosen only once per query; after that, calls
        // return 0 until a new query is made.
        m_attackCandidateQuery.altNode = nullptr;
        return 1;
    }
    return 0;
}

// Emptying the length is enough to drop the route; the entries and end entity stay in the record.
void AIData::ClearPursuePath() { m_pursuePath.astar.pathLength = 0; }

// Zero makes check types 0, 1 and 4 return -1 without touching the pursue path.
int AIData::SetPursueChecks(int value) {
    m_pursueChecks = value;
    return 1;
}

// The request is ignored during actions 1 and 24; otherwise the flag is raised and stays so until
// other code resets it.
void AIData::RequestAttackFromCover() {
    if (m_currentAction != 1 && m_currentAction != 24) m_attackFromCoverRequest = 1;
}

// Walks greedily from the node nearest the owner, at each step taking the link that leads furthest
// along direction. Returns 0 and leaves r untouched if no step can be made.
int AIData::BuildDirectionalPath(PathRequest* r, const RwV3d* direction, int maxEntries, float maxLength) {
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    if (!at || !direction) return 0;
    NodeQuery q;
    q.requester = m_owner;
    q.position = *at;
    q.radius = kDirectionalRadius;
    PathGraph::FindNearestNode(&q, 0);
    if (!q.bestNode) return 0;
    // The taken array has a fixed size, so a larger request is cut to fit, and a negative one
    // becomes zero and ends in failure.
    maxEntries = std::clamp(maxEntries, 0, kPathRequestEntries);
    std::int16_t taken[kPathRequestEntries];
    for (std::int16_t& t : taken) t = kNoEntry;
    int entries = 0;
    float length = 0.0f;
    PathGraphNode* current = q.bestNode;
    // Length is tested before a step, so the last link may overshoot: with a limit of 500 and
    // links of 300, two are taken for a total of 600.
    while (entries < maxEntries && length < maxLength) {
        int best = 0;
        float bestDot = 0.0f;
        PathGraphNode* bestNode = nullptr;
        ForEachPathNodeLink(current->Links(), [&](const PathNodeLink& link) {
            PathGraphNode* n = PathGraph::GetNode(link.index);
            if (!n || n->Has(NODE_DISABLED)) return true;
            for (int i = 0; i < entries; ++i)
                if (taken[i] == link.index) return true;
            const RwV3d v{n->position.x - current->position.x, n->position.y - current->position.y,
                          n->position.z - current->position.z};
            const float dot = v.x * direction->x + v.y * direction->y + v.z * direction->z;
            // The offset is not normalised, so a long link can beat a better aligned short one:
            // along (1, 0, 0), an offset of (150, 0, 200) scores 150 against 100 for (100, 0, 0).
            // The first usable link is accepted even with a negative score, and ties keep the
            // earlier one.
            if (!bestNode || dot > bestDot) {
                best = link.index;
                bestDot = dot;
                bestNode = n;
            }
            return true;
        });
        if (!bestNode) break;
        taken[entries++] = static_cast<std::int16_t>(best);
        length += std::sqrt(DistanceSquared(&current->position, &bestNode->position));
        current = bestNode;
    }
    if (entries == 0) return 0;
    // The path is stored end first. Nodes taken as 7, 12, 30 become 30, 12, 7 followed by -1
    // entries, and the cursor of 2 points at 7, the first node to walk to.
    for (int i = 0; i < kPathRequestEntries; ++i) r->path[i] = i < entries ? taken[entries - 1 - i] : kNoEntry;
    r->startPoint = PathGraph::GetNode(taken[0])->position;
    r->endPoint = PathGraph::GetNode(taken[entries - 1])->position;
    r->cursor = entries - 1;
    r->searchRadius = kDirectionalRadius;
    r->arrivalThreshold = -1.0f;
    r->costType = r->heuristicType = r->filterType = 0;
    r->completionKind = 3;
    AStarRequest& a = r->astar;
    a.requester = m_owner->GetHandle();
    a.owner = m_owner;
    a.startPos = &r->startPoint;
    a.endPos = &r->endPoint;
    a.spare = kDirectionalRadius;
    a.costFn = AStarSearch::GetCostFn(0);
    a.heuristicFn = AStarSearch::GetHeuristicFn(0);
    a.filterFn = AStarSearch::GetSearchFilter(0);
    a.completion = 3;
    a.path = r->path;
    a.pathCapacity = kPathRequestEntries;
    // The record is marked as already finished, since no search will run to fill in its status and
    // length.
    a.status = 1;
    a.pathLength = entries;
    r->endEntity = 0;
    // NextSerial skips -1, so this path cannot be mistaken for the result of a search numbered
    // there.
    r->serial = -1;
    r->searchFlag = r->coverPath = r->finalPoint = r->skipEarlyEnd = 0;
    r->segmentDir = r->nextPoint = r->prevPoint = RwV3d{0.0f, 0.0f, 0.0f};
    return 1;
}
