/*
 * Runs an A* search over the path graph in slices, one slot per search. Begin seeds the slot with
 * the start node and takes the first Step; each later Step expands the best open nodes until the
 * search ends or the link budget is spent, and answers 1 for found, -1 for failed, 0 for carry on.
 * Nodes come from the slot's pool, are found again through its hash and wait in a binary heap.
 * Once the search ends, Step fills in the request, informs the requester and empties the slot.
 */
#include "ai/astar_search.h"

#include "ai/ai_data.h"
#include "ai/path_graph.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "script/tavimessman.h"
#include "world/entity/game_entity.h"

#include <cmath>
#include <cstring>

// Counted per Step, not per search: Step sets the visit count back to zero each time.
int AStarSearch::sm_linkBudget = 400;
int AStarSearch::sm_stepLimit = 10;
float AStarSearch::sm_coverMultiplier = 3.0f;
// The bands are squared distances, so 250000 stands for 500 units and 1000000 for 1000.
float AStarSearch::sm_nearTargetBand = 250000.0f;
float AStarSearch::sm_farTargetBand = 1000000.0f;
float AStarSearch::sm_coverExtraLimit = 1000000.0f;
float AStarSearch::sm_coverHopLimit = 250000.0f;

namespace {

// Nodes store their index in 16 bits, so both sides are narrowed before comparing. Index 40000 is
// stored as -25536 and would not match its own int value otherwise.
bool SameIndex(int a, int b) { return static_cast<std::int16_t>(a) == static_cast<std::int16_t>(b); }

// The newest closed node becomes the head. Step relies on this: it reads the path back from
// closedHead, which is the end node after a successful search.
void PushClosed(AStarSlot* slot, AStarNode* n) {
    n->prev = nullptr;
    n->next = slot->closedHead;
    if (slot->closedHead) slot->closedHead->prev = n;
    slot->closedHead = n;
    slot->closedAdded += 1;
    n->flags = (n->flags & ~eAStarOpen) | eAStarClosed;
}

// Pops first: the smaller f; for equal f the later order, which is the
// nearer the list's front.
inline bool Before(const AStarOpenEntry& a, const AStarOpenEntry& b) {
    return a.f < b.f || (!(b.f < a.f) && a.order > b.order);
}

// Entries change places through here so that openAt follows them; RemoveOpen uses it to find a
// node's entry without searching the heap.
inline void Place(AStarSlot* slot, int at, const AStarOpenEntry& e) {
    slot->open[at] = e;
    e.node->openAt = at;
}

void SiftUp(AStarSlot* slot, int at) {
    const AStarOpenEntry e = slot->open[at];
    while (at > 0) {
        const int up = (at - 1) >> 1;
        if (!Before(e, slot->open[up])) break;
        Place(slot, at, slot->open[up]);
        at = up;
    }
    Place(slot, at, e);
}

void SiftDown(AStarSlot* slot, int at) {
    const int count = slot->openCount;
    const AStarOpenEntry e = slot->open[at];
    for (;;) {
        int child = 2 * at + 1;
        if (child >= count) break;
        if (child + 1 < count && Before(slot->open[child + 1], slot->open[child])) ++child;
        if (!Before(slot->open[child], e)) break;
        Place(slot, at, slot->open[child]);
        at = child;
    }
    Place(slot, at, e);
}

inline void SyncHead(AStarSlot* slot) { slot->openHead = slot->openCount > 0 ? slot->open[0].node : nullptr; }

// Takes the entry at a place out of the heap.
void TakeOut(AStarSlot* slot, int at) {
    // The last entry fills the gap. It may come from another branch and be cheaper than its new
    // parent, so it can need to go up as well as down: in 1, 10, 2, 11, 12, 3, 4, taking out the
    // 11 puts the 4 below the 10. The removed node keeps its old openAt, which the callers reset.
    const int last = --slot->openCount;
    if (at != last) {
        Place(slot, at, slot->open[last]);
        if (at > 0 && Before(slot->open[at], slot->open[(at - 1) >> 1]))
            SiftUp(slot, at);
        else
            SiftDown(slot, at);
    }
    SyncHead(slot);
}

// A node that is not open yet enters the open heap.
inline void AddNewOpen(AStarSlot* slot, AStarNode* n) {
    n->flags = (n->flags | eAStarOpen) & ~eAStarClosed;
    if (slot->openCount >= kAStarNodesPerSlot) return;
    // Behind the head when dearer than it; otherwise in front of it, so the
    // head steps back to second place.
    if (slot->openCount > 0 && !(slot->open[0].f < n->f)) slot->open[0].order = ++slot->openOrder;
    // Raising the head's order cannot upset the heap, as a later order only pops sooner among
    // equals. With the head at f 50 and openOrder at 7, a new node of f 50 makes the head's order
    // 8 and takes 9 itself, so it pops first.
    const int at = slot->openCount++;
    Place(slot, at, AStarOpenEntry{n->f, ++slot->openOrder, n});
    SiftUp(slot, at);
    SyncHead(slot);
}

inline float SquaredDistance(const RwV3d& a, const RwV3d& b) {
    // As DistanceSquared works it out, term by term.
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The costs of a search: those the request names, called through it, or
// the plain cost and heuristic with no filter, worked out in the loop.
struct RequestCosts {
    // A request without a filter refuses nothing; with one, a zero answer refuses the node.
    static bool Refused(PathGraphNode* node, AStarRequest* copy) { return copy->filterFn && !copy->filterFn(node, copy); }
    static float Cost(AStarNode* current, PathGraphNode* neighbour, int neighbourIndex, int endIndex, AStarRequest* copy,
                      float* extra) {
        return copy->costFn(current, neighbour, neighbourIndex, endIndex, copy, extra);
    }
    static float Heuristic(PathGraphNode* node, int index, PathGraphNode* endNode, int endIndex, AStarRequest* copy) {
        return copy->heuristicFn(node, index, endNode, endIndex);
    }
};

// Expand uses this in place of NodeCost and Heuristic when the request names exactly those two, so
// a change to either must be made here as well, or results will depend on whether a filter is set.
struct PlainCosts {
    static bool Refused(PathGraphNode*, AStarRequest*) { return false; }
    // AStarSearch::NodeCost.
    static float Cost(AStarNode* current, PathGraphNode* neighbour, int neighbourIndex, int endIndex, AStarRequest*,
                      float*) {
        float cost = current->g + SquaredDistance(current->node->position, neighbour->position);
        if (neighbourIndex == endIndex) return cost;
        if (neighbour->IsBlocked(GameTime)) cost *= 4.0f;
        // Most nodes have none of the penalties: one test for them.
        if (!neighbour->Has(NODE_OCCUPIED | NODE_VEHICLE | NODE_COVER | NODE_CORNER)) return cost;
        if (neighbour->Has(NODE_OCCUPIED)) cost *= 30.0f;
        if (neighbour->Has(NODE_VEHICLE)) cost *= 1.5f;
        if (neighbour->Has(NODE_COVER | NODE_CORNER)) cost *= 4.0f;
        return cost;
    }
    // AStarSearch::Heuristic, for a node that is there.
    static float Heuristic(PathGraphNode* node, int, PathGraphNode* endNode, int, AStarRequest*) {
        return endNode ? SquaredDistance(node->position, endNode->position) : 0.0f;
    }
};

// Visits the links of one closed node and returns 1 when the end node is linked, -1 when the link
// budget is exceeded and 0 when the links are done.
template <class Costs>
int ExpandWith(AStarSlot* slot, AStarNode* node, AStarRequest* copy) {
    const PathGraphNode* from = node->node;
    const PathGraphNode* parentNode = node->parent ? node->parent->node : nullptr;
    PathGraphNode* const* const nodes = PathGraph::NodeTable();
    const int nodeCount = PathGraph::NodeCount();
    const int endIndex = slot->endIndex;
    const int budget = AStarSearch::sm_linkBudget;
    // The slot's count of visits, kept here and stored when the node is done.
    int visits = slot->visitsThisFrame;
    int result = 0;
    ForEachPathNodeLink(from->Links(), [&](const PathNodeLink& link) {
        // PathGraph::GetNode.
        PathGraphNode* neighbour = nodes && link.index > 0 && link.index < nodeCount ? nodes[link.index] : nullptr;
        // Index 0 never names a usable node. The filter is asked last, so it is not called for a
        // missing or disabled neighbour. It also applies to the end node, which cannot be reached
        // if the filter refuses it.
        bool skip = link.flagged || !neighbour || neighbour->Has(NODE_DISABLED) || neighbour == parentNode ||
                    Costs::Refused(neighbour, copy);
        // A height difference of 150 or more is passable only between two nodes of the same climb
        // type; a ClimbA node does not connect to a ClimbB node this way.
        if (!skip && std::fabs(neighbour->position.y - from->position.y) >= 150.0f) {
            const bool climb = (neighbour->type == ePathNodeClimbA && from->type == ePathNodeClimbA) ||
                               (neighbour->type == ePathNodeClimbB && from->type == ePathNodeClimbB);
            skip = !climb;
        }
        if (!skip) {
            float extra = 0.0f;
            const float g = Costs::Cost(node, neighbour, link.index, endIndex, copy, &extra);
            if (AStarNode* found = AStarSearch::FindNode(slot, link.index)) {
                // Closed nodes are final, even if a cheaper way to them turns up. An open one
                // takes the new parent and cost but keeps its h, which depends only on the node
                // and the end.
                if (!(found->flags & eAStarClosed) && g < found->g) {
                    found->g = g;
                    found->parent = node;
                    found->extra = extra;
                    found->f = g + found->h;
                    if (found->flags & eAStarOpen) AStarSearch::ReopenCheaper(slot, found);
                }
            } else if (AStarNode* n = AStarSearch::NewNode(slot, link.index)) {
                // Reached only if the pool still had a node; with a full pool the neighbour is
                // passed over and the search goes on.
                n->g = g;
                n->node = neighbour;
                n->parent = node;
                n->extra = extra;
                // The end node is closed as soon as it is linked and never enters the heap. The
                // search stops at the first way found, without comparing dearer or cheaper ones
                // still open.
                if (SameIndex(link.index, endIndex)) {
                    PushClosed(slot, n);
                    n->h = 0.0f;
                    n->f = g;
                    n->flags = eAStarClosed;
                    result = 1;
                    return false;
                }
                n->h = Costs::Heuristic(neighbour, link.index, slot->endNode, endIndex, copy);
                // f has to be final before AddNewOpen, because the heap entry holds its own copy
                // of it.
                n->f = g + n->h;
                AddNewOpen(slot, n);
                slot->openAdded += 1;
            }
        }
        // The node stays closed; links past the budget are not visited later.
        if (++visits > budget) {
            // Skipped links count too. With a budget of 400 the 401st link is still handled and
            // then ends the walk; Step turns this -1 into carry on.
            result = -1;
            return false;
        }
        return true;
    });
    slot->visitsThisFrame = visits;
    return result;
}

// The requester must not be null. One without an AI object gets no message.
void Post(GameEntity* requester, const char* name) {
    if (AIObject* ai = requester->GetAIObject())
        tavimessman::PostMessage(name, ai, nullptr, nullptr, nullptr, 0, true, false);
}

AIData* SoldierController(GameEntity* e) { return e && e->AsSoldierEntity() ? e->GetAIController() : nullptr; }

}  // namespace

// Starting the pool again at zero reuses the nodes, so node pointers from the previous search no
// longer mean anything. The hash must be cleared with it, or its buckets would still lead to those
// old nodes.
void AStarSearch::ResetLists(AStarSlot* slot) {
    slot->poolUsed = 0;
    slot->current = nullptr;
    slot->openHead = nullptr;
    slot->closedHead = nullptr;
    slot->openCount = 0;
    slot->openOrder = 0;
    if (slot->hash) std::memset(slot->hash, 0, sizeof(AStarNode*) * kAStarHashBuckets);
}

// Drops the search without touching the request or posting a message, so the status stays at the
// -1 that Begin wrote.
void AStarSearch::Cancel(AStarSlot* slot) {
    slot->busy = 0;
    slot->key = 0;
    ResetLists(slot);
}

// Does not look for an existing node with the same index, so callers use FindNode first. The mask
// spreads nodes over 1024 buckets; indices 1 and 1025 share one and are told apart by the index
// compare.
AStarNode* AStarSearch::NewNode(AStarSlot* slot, int index) {
    if (!slot->pool || slot->poolUsed >= kAStarNodesPerSlot) return nullptr;
    AStarNode* n = &slot->pool[slot->poolUsed++];
    AStarNode*& bucket = slot->hash[index & 0x3FF];
    n->hashNext = bucket;
    bucket = n;
    n->next = n->prev = n->parent = nullptr;
    n->openAt = -1;
    n->flags = 0;
    n->index = static_cast<std::int16_t>(index);
    n->node = nullptr;
    n->g = n->extra = n->h = n->f = 0.0f;
    return n;
}

AStarNode* AStarSearch::FindNode(AStarSlot* slot, int index) {
    for (AStarNode* n = slot->hash[index & 0x3FF]; n; n = n->hashNext)
        if (SameIndex(n->index, index)) return n;
    return nullptr;
}

void AStarSearch::AddOpen(AStarSlot* slot, AStarNode* n) {
    if (n->flags & eAStarOpen) RemoveOpen(slot, n);
    AddNewOpen(slot, n);
}

void AStarSearch::RemoveOpen(AStarSlot* slot, AStarNode* n) {
    // The entry is checked against the node before removal, so a stale openAt cannot take out
    // another node's entry.
    if ((n->flags & eAStarOpen) && n->openAt >= 0 && n->openAt < slot->openCount && slot->open[n->openAt].node == n)
        TakeOut(slot, n->openAt);
    n->next = n->prev = nullptr;
    n->openAt = -1;
    n->flags &= ~eAStarOpen;
}

void AStarSearch::ReopenCheaper(AStarSlot* slot, AStarNode* n) {
    const int at = n->openAt;
    if (at == 0 && slot->openCount > 0 && slot->open[0].node == n) {
        // Out and in again at the front: the head stays the head, and the
        // order behind it is as it was.
        slot->open[0].f = n->f;
        return;
    }
    // Going out and in again gives the node a fresh order, which puts it ahead of other nodes with
    // the same f.
    RemoveOpen(slot, n);
    AddOpen(slot, n);
}

int AStarSearch::Begin(AStarSlot* slot, AStarRequest* request) {
    // The status reads -1 from the start, so while the slot is busy it does not yet mean failure.
    request->status = -1;
    request->pathLength = 0;
    slot->startIndex = request->startIndex;
    slot->endIndex = request->endIndex;
    slot->startNode = request->startNode;
    slot->endNode = request->endNode;
    ResetLists(slot);
    slot->openAdded = 0;
    slot->busy = 1;
    slot->closedAdded = 0;
    slot->steps = 0;
    AStarNode* n = NewNode(slot, request->startIndex);
    if (!n) {
        slot->busy = 0;
        return -1;
    }
    n->node = PathGraph::GetNode(request->startIndex);
    n->index = static_cast<std::int16_t>(request->startIndex);
    n->g = 0.0f;
    n->extra = 0.0f;
    // heuristicFn is called without a null check, so a request must carry one, and a costFn as
    // well for the expansion.
    n->h = request->heuristicFn(n->node, request->startIndex, slot->endNode, slot->endIndex);
    n->f = n->g + n->h + n->extra * sm_coverMultiplier;
    AddOpen(slot, n);
    slot->openAdded += 1;
    slot->copy = *request;
    // The search runs on the copy, but Step writes status, length and path through this pointer,
    // so the request and its path buffer must outlive the search.
    slot->request = request;
    slot->steps = 0;
    return Step(slot);
}

int AStarSearch::Step(AStarSlot* slot) {
    slot->steppedThisFrame = 1;
    if (!slot->busy) return 0;
    slot->visitsThisFrame = 0;
    int result;
    // Keeps expanding until something other than 0 comes back: 1 for found, -1 for a spent budget
    // or an empty open list.
    do {
        result = PopBest(slot, &slot->copy);
    } while (result == 0);
    // An empty open list is not reported at once: the step count runs out.
    if (result < 0) result = 0;
    slot->steps += 1;
    // With a limit of 10, ten steps may end undecided and the eleventh fails. Begin's own Step
    // counts as the first.
    if (slot->steps > sm_stepLimit && result == 0) result = -1;
    if (result == 0) return 0;

    AStarRequest* request = slot->request;
    const AStarRequest& copy = slot->copy;
    request->status = result;
    // Without a path buffer only the status is set: no cover point is selected and no message goes
    // out.
    if (slot->closedHead && request->path) {
        GameEntity* requester = EntityFromHandleValue(copy.requester);
        const bool found = result == 1;
        const int c = copy.completion;
        // Completion 1 wants a path only on failure, and 2 in both cases. After a failure
        // closedHead is the node closed last, so the copied path leads there and not to the end
        // node.
        const bool copyPath =
            ((c == 0 || c == 4 || c == 5 || c == 6) && found) || (c == 1 && !found) || c == 2;
        if (copyPath) {
            int written = 0;
            for (AStarNode* n = slot->closedHead; n; n = n->parent) {
                // A path must have fewer entries than the buffer holds.
                if (written >= request->pathCapacity) {
                    result = -1;
                    break;
                }
                // The path is written backwards, from the end to the start. With a capacity of 8,
                // seven nodes fit; writing the eighth turns the result into a failure even if the
                // route was complete.
                request->path[written++] = n->index;
                if (written == request->pathCapacity) {
                    result = -1;
                    break;
                }
            }
            request->pathLength = written;
            // What the caller reads agrees with what the search answers.
            request->status = result;
        }
        // Taken after the copy, so a path that filled its buffer counts as not found in the cases
        // below.
        const bool ok = result == 1;
        bool report = requester != nullptr;
        switch (c) {
            case 0:
                if (!ok) request->pathLength = 0;
                break;
            case 1:
                if (ok) request->pathLength = 0;
                break;
            case 4:
                if (!ok) request->pathLength = 0;
                else if (AIData* ai = requester ? requester->GetAIController() : nullptr)
                    ai->SetSelectedCoverPoint(copy.endNode);
                break;
            case 5:
                if (!ok) {
                    request->pathLength = 0;
                } else if (AIData* ai = SoldierController(requester)) {
                    ai->TakeVehicleCoverCandidate(0);
                    if (ai->m_aiFlags & 0x400000) ai->ReportVehicleCoverPointFound();
                }
                break;
            case 6:
                if (!ok) {
                    request->pathLength = 0;
                } else if (AIData* ai = SoldierController(requester)) {
                    ai->SetSelectedCoverPoint(copy.endNode);
                    ai->ReportDefendAreaCoverPointFound();
                }
                break;
            default: break;
        }
        if (report) {
            // The found message needs a non-empty path, so completion 1, which clears the length
            // on success, never sends it.
            if (copy.postFound && result == 1 && request->pathLength > 0)
                Post(requester, "AStar_PathFound");
            else if (copy.postNotFound && result == -1)
                Post(requester, "AStar_PathNotFound");
        }
    }
    slot->busy = 0;
    slot->key = 0;
    // Must come after the path copy, which still walks the pool's nodes.
    ResetLists(slot);
    return result;
}

int AStarSearch::PopBest(AStarSlot* slot, AStarRequest* copy) {
    if (slot->openCount <= 0) return -1;
    AStarNode* current = slot->open[0].node;
    TakeOut(slot, 0);
    current->openAt = -1;
    slot->current = current;
    PushClosed(slot, current);
    // True only when the start is also the end; in other searches the expansion has already closed
    // the end node and answered 1.
    if (SameIndex(current->index, slot->endIndex)) return 1;
    return Expand(slot, current, copy);
}

int AStarSearch::Expand(AStarSlot* slot, AStarNode* node, AStarRequest* copy) {
    // A start index with no graph node expands to nothing; the open list is then empty and the
    // search fails once its steps run out.
    if (!node->node) return 0;
    if (copy->costFn == NodeCost && copy->heuristicFn == Heuristic && !copy->filterFn)
        return ExpandWith<PlainCosts>(slot, node, copy);
    return ExpandWith<RequestCosts>(slot, node, copy);
}


// Costs are squared distances, so two hops of 5 cost 50 where one hop of 10 costs 100. The
// penalties multiply the whole sum, g included, and stack: g 100 plus a hop of 100 to an occupied
// cover node gives 200 * 30 * 4 = 24000. The end node is exempt.
float AStarSearch::NodeCost(AStarNode* current, PathGraphNode* neighbour, int neighbourIndex, int endIndex,
                            AStarRequest*, float*) {
    float cost = current->g + DistanceSquared(&current->node->position, &neighbour->position);
    if (neighbourIndex == endIndex) return cost;
    if (neighbour->IsBlocked(GameTime)) cost *= 4.0f;
    if (neighbour->Has(NODE_OCCUPIED)) cost *= 30.0f;
    if (neighbour->Has(NODE_VEHICLE)) cost *= 1.5f;
    if (neighbour->Has(NODE_COVER | NODE_CORNER)) cost *= 4.0f;
    return cost;
}

float AStarSearch::NodeCostNearTarget(AStarNode* current, PathGraphNode* neighbour, int neighbourIndex, int endIndex,
                                      AStarRequest* copy, float* extra) {
    float cost = NodeCost(current, neighbour, neighbourIndex, endIndex, copy, extra);
    GameEntity* requester = EntityFromHandleValue(copy->requester);
    AIData* ai = requester ? requester->GetAIController() : nullptr;
    GameEntity* target = ai ? ai->GetTarget() : nullptr;
    const RwV3d* targetAt = target ? target->GetPosition() : nullptr;
    const RwV3d* at = requester ? requester->GetPosition() : nullptr;
    if (!targetAt || !at) return cost;
    // Measured between requester and target, not from the nodes, so it weighs all links alike
    // while the two stand still. At 400 units apart the cost is multiplied by 10, at 800 by 3, at
    // 1200 not at all.
    const float d2 = DistanceSquared(targetAt, at);
    if (d2 < sm_nearTargetBand)
        cost *= 10.0f;
    else if (d2 < sm_farTargetBand)
        cost *= 3.0f;
    return cost;
}

// extra carries the squared hops walked since it was last reset, and is handed on from node to
// node. Occupied, blocked and vehicle nodes cost nothing more here, and the end node has no
// exemption.
float AStarSearch::NodeCostCover(AStarNode* current, PathGraphNode* neighbour, int, int, AStarRequest* copy,
                                 float* extra) {
    const float d2 = DistanceSquared(&current->node->position, &neighbour->position);
    *extra = current->extra + d2;
    float cost = current->g + d2;
    if (neighbour->Has(NODE_COVER | NODE_CORNER)) {
        GameEntity* requester = EntityFromHandleValue(copy->requester);
        AIData* ai = requester ? requester->GetAIController() : nullptr;
        // Cover resets the sum only when it is over the limit, the hop is under 500 units and the
        // node shields the path. With 900000 carried and a hop of 200000, the sum of 1100000 drops
        // to 0 at such a node.
        if (ai && d2 < sm_coverHopLimit && ai->CoverShieldsPath(neighbour, copy->startPos, copy->endPos) &&
            *extra > sm_coverExtraLimit)
            *extra = 0.0f;
    } else if (*extra > sm_coverExtraLimit && current->extra > 1.0f) {
        // The same 1100000 at a node without cover triples the whole cost instead.
        cost *= sm_coverMultiplier;
    }
    return cost;
}

// A missing node gives 0, which leaves the search guided by cost alone.
float AStarSearch::Heuristic(PathGraphNode* node, int, PathGraphNode* endNode, int) {
    if (!node || !endNode) return 0.0f;
    return DistanceSquared(&node->position, &endNode->position);
}

namespace {
int VehicleNodesOnly(PathGraphNode* node, AStarRequest*) { return node->Has(NODE_VEHICLE); }
int FreeVehicleNodesOnly(PathGraphNode* node, AStarRequest*) {
    return node->Has(NODE_VEHICLE) && !node->Has(NODE_OCCUPIED);
}
}  // namespace

// Types outside 0 to 2 give null, which must not end up in a request, since the expansion calls
// costFn unchecked.
AStarCostFn AStarSearch::GetCostFn(int type) {
    switch (type) {
        case 0: return NodeCost;
        case 1: return NodeCostNearTarget;
        case 2: return NodeCostCover;
        default: return nullptr;
    }
}

AStarHeuristicFn AStarSearch::GetHeuristicFn(int type) { return type == 0 ? Heuristic : nullptr; }

// Null is a valid answer here and means that no node is filtered out.
AStarFilterFn AStarSearch::GetSearchFilter(int type) {
    switch (type) {
        case 1: return VehicleNodesOnly;
        case 2: return FreeVehicleNodesOnly;
        default: return nullptr;
    }
}
