#pragma once
// The time-sliced A* search over the path graph. A search runs in a slot of
// the request manager; each step may visit a bounded number of links, and a
// search that has not reached its goal a given number of steps after its
// first fails. Costs are squared distances, and a penalty multiplies the
// whole cost of the path so far, so penalties compound along a path.

#include "ai/paths/path_graph_node.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;
struct AStarNode;
struct AStarRequest;

using AStarCostFn = float (*)(AStarNode* current, PathGraphNode* neighbour, int neighbourIndex, int endIndex,
                              AStarRequest* copy, float* extra);
using AStarHeuristicFn = float (*)(PathGraphNode* node, int index, PathGraphNode* endNode, int endIndex);
using AStarFilterFn = int (*)(PathGraphNode* node, AStarRequest* copy);

// What a caller asks for; the caller owns it, the search writes status,
// path and pathLength into it.
struct AStarRequest {
    // The pointers first, then the words, so that the seven records every
    // AI controller holds carry no padding.
    const RwV3d* startPos = nullptr;
    const RwV3d* endPos = nullptr;
    AStarCostFn costFn = nullptr;
    AStarHeuristicFn heuristicFn = nullptr;
    AStarFilterFn filterFn = nullptr;
    std::int16_t* path = nullptr;  // goal first, start last
    GameEntity* owner = nullptr;
    PathGraphNode* startNode = nullptr;
    PathGraphNode* endNode = nullptr;
    EntityHandle requester = 0;  // the messages go to its AI object
    float spare = 0.0f;
    std::int32_t completion = 0;  // 0..6: what the end of the search does
    std::int32_t pathCapacity = 0;
    std::int32_t status = -1;      // -1 running or failed, 1 found
    std::int32_t pathLength = 0;
    std::int32_t startIndex = 0;
    std::int32_t endIndex = 0;  // compared as 16 bits
    std::int32_t postFound = 0;
    std::int32_t postNotFound = 0;
};

enum AStarNodeFlag : std::uint32_t {
    eAStarOpen = 0x1,
    eAStarClosed = 0x2,
};

struct AStarNode {
    std::uint32_t flags;
    std::int16_t index;
    PathGraphNode* node;
    float g;
    float extra;  // cost type 2: squared distance since the last covering point
    float h;
    float f;
    AStarNode* next;  // the closed list's links
    AStarNode* prev;
    AStarNode* parent;
    AStarNode* hashNext;
    std::int32_t openAt;  // place in the slot's open heap while open
};

// An open node with its key: f, and for equal f the later order first. The
// orders make the heap pop exactly what an open list whose head alone is kept
// cheapest would: new nodes enter at its front or right behind its head, and
// among equal costs the one nearest the front wins.
struct AStarOpenEntry {
    float f;
    std::uint32_t order;
    AStarNode* node;
};

constexpr int kAStarNodesPerSlot = 1024;
constexpr int kAStarHashBuckets = 1024;

struct AStarSlot {
    std::int32_t steppedThisFrame = 0;
    std::int32_t immediate = 0;
    std::int32_t visitsThisFrame = 0;
    AStarRequest copy;
    AStarRequest* request = nullptr;
    std::int32_t steps = 0;
    std::int32_t startIndex = 0, endIndex = 0;
    PathGraphNode* startNode = nullptr;
    PathGraphNode* endNode = nullptr;
    AStarNode* current = nullptr;
    AStarNode* openHead = nullptr;    // always the cheapest open node (the heap's top)
    AStarNode* closedHead = nullptr;  // most recent first
    AStarNode** hash = nullptr;       // kAStarHashBuckets
    AStarNode* pool = nullptr;        // kAStarNodesPerSlot
    std::int32_t poolUsed = 0;
    std::int32_t openAdded = 0, closedAdded = 0;
    std::int32_t busy = 0;
    std::int32_t key = 0;
    std::int32_t typeMask = 0;
    std::int32_t openCount = 0;
    std::uint32_t openOrder = 0;
    AStarOpenEntry open[kAStarNodesPerSlot] = {};  // a binary heap, cheapest first
};

class AStarSearch {
public:
    // Makes the first step; its result: 0 running, 1 found, -1 failed.
    static int Begin(AStarSlot* slot, AStarRequest* request);
    // One frame of search; 0 also for a slot that is not busy.
    static int Step(AStarSlot* slot);
    static int PopBest(AStarSlot* slot, AStarRequest* copy);
    static int Expand(AStarSlot* slot, AStarNode* node, AStarRequest* copy);
    static void AddOpen(AStarSlot* slot, AStarNode* node);
    static void RemoveOpen(AStarSlot* slot, AStarNode* node);
    // A cheaper way found to an open node: its f has been lowered.
    static void ReopenCheaper(AStarSlot* slot, AStarNode* node);
    static AStarNode* NewNode(AStarSlot* slot, int index);
    static AStarNode* FindNode(AStarSlot* slot, int index);
    static void ResetLists(AStarSlot* slot);
    // Busy 0, key 0, lists emptied; nothing is written into the request.
    static void Cancel(AStarSlot* slot);

    // Types 0 to 2; none for others (heuristic: type 0 only; filter: 1, 2).
    static AStarCostFn GetCostFn(int type);
    static AStarHeuristicFn GetHeuristicFn(int type);
    static AStarFilterFn GetSearchFilter(int type);

    static float NodeCost(AStarNode* current, PathGraphNode* neighbour, int neighbourIndex, int endIndex,
                          AStarRequest* copy, float* extra);
    static float NodeCostNearTarget(AStarNode* current, PathGraphNode* neighbour, int neighbourIndex, int endIndex,
                                    AStarRequest* copy, float* extra);
    static float NodeCostCover(AStarNode* current, PathGraphNode* neighbour, int neighbourIndex, int endIndex,
                               AStarRequest* copy, float* extra);
    static float Heuristic(PathGraphNode* node, int index, PathGraphNode* endNode, int endIndex);

    // Tunables.
    static int sm_linkBudget;        // link visits per slot per step (400)
    static int sm_stepLimit;         // steps after the first before a search fails (10)
    static float sm_coverMultiplier;  // cost type 2, and the weight of extra in the start's f (3.0)
    static float sm_nearTargetBand;   // cost type 1: x10 below this squared distance (250000)
    static float sm_farTargetBand;    // x3 below this one (1000000)
    static float sm_coverExtraLimit;  // cost type 2 (1000000)
    static float sm_coverHopLimit;    // cost type 2: largest squared hop into cover that resets extra (250000)
};
