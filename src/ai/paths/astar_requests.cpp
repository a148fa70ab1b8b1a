/*
 * Hands path searches to a fixed set of slots and advances them frame by frame. Init gives each
 * slot its hash table and node pool, which stay until Shutdown, so ResetAll can empty the slots
 * without allocating again. Start puts a request into a fitting slot and runs its first step at
 * once; Tick carries on from there. The queries and cancels find a search again by its key or its
 * request pointer.
 */
#include "ai/paths/astar_requests.h"

#include "ai/paths/path_graph.h"
#include "core/heap_layer.h"
#include "core/host_log.h"

#include <cstring>

namespace {

constexpr int kImmediateSlot = AStarRequests::kNormalSlots;

// The console's fixed A* slots, shared by every AI's path requests.
AStarSlot g_slots[AStarRequests::kNormalSlots + 1];
bool g_initialised = false;

// Leaves the buffers and typeMask alone, and drops the request pointer without writing a status
// into the request.
void ClearSlot(AStarSlot& slot) {
    AStarSearch::ResetLists(&slot);
    slot.key = 0;
    slot.steps = 0;
    slot.openAdded = slot.closedAdded = 0;
    slot.busy = 0;
    slot.immediate = 0;
    slot.steppedThisFrame = 0;
    slot.visitsThisFrame = 0;
    slot.request = nullptr;
}

}  // namespace

AStarSlot& AStarRequests::Slot(int index) { return g_slots[index]; }
bool AStarRequests::IsInitialised() { return g_initialised; }

void AStarRequests::Init() {
    if (g_initialised) return;
    for (int i = 0; i <= kImmediateSlot; ++i) {
        AStarSlot& slot = g_slots[i];
        slot.hash = static_cast<AStarNode**>(MemAllocRaw(sizeof(AStarNode*) * kAStarHashBuckets));
        slot.pool = static_cast<AStarNode*>(MemAllocRaw(sizeof(AStarNode) * kAStarNodesPerSlot));
        // A failed allocation is only logged: Start passes over a slot that lacks a buffer, and
        // the others still work.
        if (!slot.hash || !slot.pool) HostLog("A* requests: no memory for the buffers of slot %d\n", i);
        if (slot.pool) std::memset(static_cast<void*>(slot.pool), 0, sizeof(AStarNode) * kAStarNodesPerSlot);
        ClearSlot(slot);
        // The immediate slot gets mask 0 because Start picks it by its argument, not by kind.
        slot.typeMask = i == 0 ? eAStarKindCover : (i < kImmediateSlot ? eAStarKindPath : 0);
    }
    g_slots[kImmediateSlot].immediate = 1;
    g_initialised = true;
}

void AStarRequests::ResetAll() {
    if (!g_initialised) return;
    for (int i = 0; i <= kImmediateSlot; ++i) {
        // ClearSlot zeroes this mark, so it is carried across the reset.
        const int immediate = g_slots[i].immediate;
        ClearSlot(g_slots[i]);
        g_slots[i].immediate = immediate;
    }
}

void AStarRequests::Shutdown() {
    if (!g_initialised) return;
    for (AStarSlot& slot : g_slots) {
        ClearSlot(slot);
        if (slot.hash) MemFreeRaw(slot.hash);
        if (slot.pool) MemFreeRaw(slot.pool);
        slot.hash = nullptr;
        slot.pool = nullptr;
    }
    g_initialised = false;
}

void AStarRequests::Tick() {
    if (!g_initialised) return;
    for (int i = 0; i < kNormalSlots; ++i) {
        AStarSlot& slot = g_slots[i];
        // A slot marked as stepped sits out this one Tick; clearing the mark below lets it run at
        // the next.
        if (slot.steppedThisFrame == 0) AStarSearch::Step(&slot);
        slot.steppedThisFrame = 0;
    }
}

int AStarRequests::Start(AStarRequest* request, int key, int typeMask, int immediate) {
    if (!g_initialised || !PathGraph::IsLoaded() || !request) return -1;
    // A request without these cannot be searched.
    if (!request->costFn || !request->heuristicFn) return -1;
    // Key and mask play no part here, so CancelSearch and IsSearchRunning do not find an immediate
    // search; CancelRequest does.
    if (immediate) {
        AStarSlot& slot = g_slots[kImmediateSlot];
        if (!slot.pool || !slot.hash) return -1;
        slot.immediate = 1;
        return AStarSearch::Begin(&slot, request);
    }
    for (int i = 0; i < kNormalSlots; ++i) {
        AStarSlot& slot = g_slots[i];
        // Mask 1 passes over slot 0, whose mask is 2, and tries slots 1 and 2.
        if (slot.busy || (slot.typeMask & typeMask) == 0 || !slot.pool || !slot.hash) continue;
        slot.key = key;
        return AStarSearch::Begin(&slot, request);
    }
    return -1;
}

int AStarRequests::IsSlotBusy(int slot) {
    // The cast makes negative numbers huge, so one comparison rejects them along with the
    // immediate slot, 3.
    if (static_cast<unsigned>(slot) > 2u) return 0;
    return g_slots[slot].busy;
}

int AStarRequests::SlotAcceptsKind(int slot, int typeMask) {
    if (static_cast<unsigned>(slot) > 2u) return 0;
    // Answers the shared bits, not 1: the cover kind on slot 0 gives 2.
    return g_slots[slot].typeMask & typeMask;
}

int AStarRequests::HasFreeSlot(int typeMask) {
    for (int i = 0; i < kNormalSlots; ++i)
        if (!g_slots[i].busy && (g_slots[i].typeMask & typeMask)) return 1;
    return 0;
}

// Cleared slots hold key 0, so busy must be tested too, or key 0 would match an idle one.
int AStarRequests::IsSearchRunning(int key) {
    for (int i = 0; i < kNormalSlots; ++i)
        if (g_slots[i].busy && g_slots[i].key == key) return 1;
    return 0;
}

void AStarRequests::CancelSearch(int key) {
    for (int i = 0; i < kNormalSlots; ++i)
        if (g_slots[i].busy && g_slots[i].key == key) AStarSearch::Cancel(&g_slots[i]);
}

void AStarRequests::CancelRequest(const AStarRequest* request) {
    for (AStarSlot& slot : g_slots)
        if (slot.busy && slot.request == request) AStarSearch::Cancel(&slot);
}
