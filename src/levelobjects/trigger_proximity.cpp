/*
 * Keeps the table that gives each trigger a slot number, and the fixed pools for message list
 * sets, message lists and moved-trigger records. Start has to run before the pools are used; Stop
 * gives their memory back. Slots are handed out in rising order up to g_lastSlot, and a slot
 * emptied by Unregister is not handed out again until Start resets the table.
 */
#include "levelobjects/trigger_proximity.h"

#include "core/fixed_pool.h"

#include <cstring>

namespace {

FixedPool g_listSets;
FixedPool g_lists;
FixedPool g_moved;
Trigger* g_slots[kTriggerSlots] = {};
int g_lastSlot = -1;

}  // namespace

namespace TriggerProximity {

// Forgets the registered triggers on each call, but creates a pool only if it has no block yet.
void Start() {
    for (Trigger*& t : g_slots) t = nullptr;
    g_lastSlot = -1;
    if (!g_listSets.Block()) g_listSets.Create(kMessageListSetPoolSize, sizeof(MessageListSet), "sm_proximityMessagePool", 8, false);
    if (!g_lists.Block()) g_lists.Create(kMessageListPoolSize, sizeof(MessageList), "sm_messageListPool", 4, false);
    if (!g_moved.Block()) {
        g_moved.Create(kMovedTriggerPoolSize, sizeof(MovedTriggerRecord), "sm_MovedTriggerPool", 4, false);
        for (int i = 0; i < g_moved.Capacity(); ++i) static_cast<MovedTriggerRecord*>(g_moved.At(i))->slot = -1;
    }
}

void Stop() {
    g_lists.Destroy(true);
    g_listSets.Destroy(true);
    g_moved.Destroy(true);
}

std::int16_t Register(Trigger* trigger) {
    // With g_lastSlot at 1999 the next slot would be 2000, one past the table, so the answer is
    // -1.
    if (g_lastSlot + 1 >= kTriggerSlots) return -1;
    g_slots[++g_lastSlot] = trigger;
    return static_cast<std::int16_t>(g_lastSlot);
}

// Leaves g_lastSlot alone, so the numbers held by other triggers stay valid.
void Unregister(Trigger* trigger) {
    for (int i = 0; i <= g_lastSlot; ++i)
        if (g_slots[i] == trigger) g_slots[i] = nullptr;
}

void Activate(Trigger*) {}
void Moved(Trigger*) {}

Trigger* TriggerAt(int slot) { return slot >= 0 && slot <= g_lastSlot ? g_slots[slot] : nullptr; }

MessageListSet* AllocListSet() {
    auto* set = static_cast<MessageListSet*>(g_listSets.Alloc());
    // Wipes what an earlier user left, so no stale list pointer is taken for a held one.
    if (set) std::memset(set, 0, sizeof *set);
    return set;
}
void FreeListSet(MessageListSet* set) {
    if (set && g_listSets.Contains(set)) g_listSets.Free(set);
}
// Not cleared here, unlike a set: the caller fills in the list.
MessageList* AllocList() { return static_cast<MessageList*>(g_lists.Alloc()); }
void FreeList(MessageList* list) {
    if (list && g_lists.Contains(list)) g_lists.Free(list);
}

MovedTriggerRecord* AllocMoved() {
    auto* record = static_cast<MovedTriggerRecord*>(g_moved.Alloc());
    if (record) *record = MovedTriggerRecord{-1, {0.0f, 0.0f, 0.0f}};
    return record;
}
void FreeMoved(MovedTriggerRecord* record) {
    // Null and pointers from outside the pool are ignored.
    if (!record || !g_moved.Contains(record)) return;
    *record = MovedTriggerRecord{-1, {0.0f, 0.0f, 0.0f}};
    g_moved.Free(record);
    // The free list's link word may overlay the slot word: keep it -1.
}
MovedTriggerRecord* MovedAt(int index) {
    return g_moved.Block() && index >= 0 && index < g_moved.Capacity() ? static_cast<MovedTriggerRecord*>(g_moved.At(index)) : nullptr;
}

}  // namespace TriggerProximity
