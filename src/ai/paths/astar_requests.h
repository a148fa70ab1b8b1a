#pragma once
// The four A* search slots: three time-sliced slots (slot 0 takes only the
// periodic cover searches, slots 1 and 2 every other search) and one
// immediate slot that runs a request in a single step. A search is known
// by the caller's key, so that the caller can ask after it and cancel it.

#include "ai/paths/astar_search.h"

enum AStarRequestKind : int {
    eAStarKindPath = 1,
    eAStarKindCover = 2,
};

class AStarRequests {
public:
    static constexpr int kNormalSlots = 3;

    static void Init();
    static void ResetAll();
    static void Shutdown();
    // Frame hook: every normal slot not yet stepped this frame steps once.
    static void Tick();
    // -1 when no graph is loaded, the request has no cost or heuristic
    // function, or no fitting slot is free; otherwise the first step's result.
    static int Start(AStarRequest* request, int key, int typeMask, int immediate);
    static int IsSlotBusy(int slot);
    static int SlotAcceptsKind(int slot, int typeMask);
    static int HasFreeSlot(int typeMask);
    static int IsSearchRunning(int key);
    static void CancelSearch(int key);
    // Every slot, the immediate one too, whose search writes into this
    // request is cancelled (its owner is going away).
    static void CancelRequest(const AStarRequest* request);

    // Slots 0 to 2, then the immediate slot (3).
    static AStarSlot& Slot(int index);
    static bool IsInitialised();
};
