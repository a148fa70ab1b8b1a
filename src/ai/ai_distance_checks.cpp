/*
 * Keeps distance checks in two fixed arrays whose used entries each own a params record from one
 * shared pool. Register picks the array by type, stores the squared range and publishes the entry
 * under a script handle, which FromHandle later turns back into the entry. The unregister calls
 * release handle, record and slot together, and a null watcher marks a slot as free throughout.
 * Start creates the pool that registration draws from, and Shutdown empties the arrays before
 * destroying it. IsEntityWithinRange uses none of this state and measures two entities directly.
 */
#include "ai/ai_distance_checks.h"

#include "script/handle_table.h"
#include "script/script_object.h"
#include "world/entity/game_entity.h"

namespace {

FixedPool g_freeDistanceParams;
DistanceCheckEntry g_first[AIDistanceChecks::kFirstListCapacity] = {};
DistanceCheckEntry g_second[AIDistanceChecks::kSecondListCapacity] = {};

template <int N>
DistanceCheckEntry* FreeEntry(DistanceCheckEntry (&list)[N]) {
    for (DistanceCheckEntry& e : list)
        if (!e.watcher) return &e;
    return nullptr;
}

// Lets FromHandle turn away a handle of the same kind that leads to some other object, before that
// object is read as an entry.
bool Ours(const void* p) {
    const auto* e = static_cast<const DistanceCheckEntry*>(p);
    return (e >= g_first && e < g_first + AIDistanceChecks::kFirstListCapacity) ||
           (e >= g_second && e < g_second + AIDistanceChecks::kSecondListCapacity);
}

// The handle is freed only while it still resolves to this very entry, so a value that now names
// something else is left alone. An already empty entry has no params and is simply cleared again.
void Drop(DistanceCheckEntry& e) {
    if (e.params) {
        if (ResolveHandleAs(e.params->handle, eHandleSchedEntry) == &e) FreeHandle(e.params->handle);
        g_freeDistanceParams.Free(e.params);
    }
    e = DistanceCheckEntry{};
}

void DropAll() {
    for (DistanceCheckEntry& e : g_first) Drop(e);
    for (DistanceCheckEntry& e : g_second) Drop(e);
}

// A null slot means the chosen list is full. The record is allocated before the slot is written,
// so a failed allocation leaves the slot free. Ranges 10 to 20 are stored as 100 and 400; oneShot
// 1 with wantInRange 1 gives flags 3, and only the lowest bit of each argument counts.
DistanceCheckEntry* Add(DistanceCheckEntry* slot, ScriptObject* watcher, int type, int oneShot, int wantInRange,
                        ScriptObject* target, int inMessage, int outMessage, float min, float max) {
    if (!slot) return nullptr;
    auto* p = static_cast<DistanceParams*>(g_freeDistanceParams.Alloc());
    if (!p) return nullptr;
    *p = DistanceParams{0,
                        type,
                        min * min,
                        max * max,
                        target ? target->m_handle : 0u,
                        target ? target->GetSerial() : 0,
                        inMessage,
                        outMessage,
                        static_cast<std::uint32_t>((oneShot & 1) | ((wantInRange & 1) << 1))};
    *slot = DistanceCheckEntry{watcher, p};
    // Scripts name the check by a service-list handle of its own.
    p->handle = AllocHandle(slot, eHandleSchedEntry);
    return slot;
}

bool SecondList(int type) { return type == 3 || type == 5 || (type >= 7 && type <= 10); }

}  // namespace

static_assert(sizeof(DistanceParams) <= AIDistanceChecks::kConsoleParamsSize, "a params record fits its console size");

void AIDistanceChecks::Start() {
    // 97 records serve 32 + 64 = 96 slots at one record each, so the lists fill up before the pool
    // does.
    g_freeDistanceParams.Create(kParamsRecords, kConsoleParamsSize, "m_freeDistanceParams", 16, false);
    for (DistanceCheckEntry& e : g_first) e = DistanceCheckEntry{};
    for (DistanceCheckEntry& e : g_second) e = DistanceCheckEntry{};
}

void AIDistanceChecks::Restart() { DropAll(); }

void AIDistanceChecks::Shutdown() {
    DropAll();
    g_freeDistanceParams.Destroy(true);
}

const FixedPool& AIDistanceChecks::DistanceParamsPool() { return g_freeDistanceParams; }

DistanceCheckEntry* AIDistanceChecks::Register(ScriptObject* watcher, int type, int oneShot, int wantInRange,
                                               ScriptObject* target, int inMessage, int outMessage, float min,
                                               float max) {
    if (!watcher) return nullptr;
    if (type == 6) {
        DistanceCheckEntry* first =
            Add(FreeEntry(g_first), watcher, 6, oneShot, wantInRange, target, inMessage, outMessage, min, max);
        if (!first) return nullptr;
        // The result of this second Add is not passed on: the returned handle names the first-list
        // entry, while the type-5 entry has its own handle and also goes when Unregister runs for
        // the watcher.
        Add(FreeEntry(g_second), watcher, 5, oneShot, wantInRange, target, inMessage, outMessage, min, max);
        return first;
    }
    DistanceCheckEntry* slot = SecondList(type) ? FreeEntry(g_second) : FreeEntry(g_first);
    return Add(slot, watcher, type, oneShot, wantInRange, target, inMessage, outMessage, min, max);
}

void AIDistanceChecks::Unregister(ScriptObject* watcher) {
    if (!watcher) return;
    for (DistanceCheckEntry& e : g_first)
        if (e.watcher == watcher) Drop(e);
    for (DistanceCheckEntry& e : g_second)
        if (e.watcher == watcher) Drop(e);
}

// Matches by address, so a pointer from outside the arrays or to a free slot changes nothing.
void AIDistanceChecks::UnregisterEntry(DistanceCheckEntry* entry) {
    for (DistanceCheckEntry& e : g_first)
        if (&e == entry && e.watcher) Drop(e);
    for (DistanceCheckEntry& e : g_second)
        if (&e == entry && e.watcher) Drop(e);
}

DistanceCheckEntry* AIDistanceChecks::FromHandle(std::uint32_t handle) {
    void* p = ResolveHandleAs(handle, eHandleSchedEntry);
    return p && Ours(p) && static_cast<DistanceCheckEntry*>(p)->watcher ? static_cast<DistanceCheckEntry*>(p) : nullptr;
}

void AIDistanceChecks::Tick(float) {}

bool IsEntityWithinRange(GameEntity* a, GameEntity* b, float min2, float max2) {
    const RwV3d* pa = a ? a->GetPosition() : nullptr;
    const RwV3d* pb = b ? b->GetPosition() : nullptr;
    if (!pa || !pb) return false;
    // The player's position stands 120 above its feet.
    RwV3d x = *pa, y = *pb;
    if (a->KindWord() & 0x10u) x.y -= 120.0f;
    if (b->KindWord() & 0x10u) y.y -= 120.0f;
    // With the other entity at height 0, heights from -125 to 200 pass. The window is lopsided, so
    // swapping the two entities can change the answer.
    if (x.y < y.y - 125.0f || x.y > y.y + 200.0f) return false;
    const float dx = x.x - y.x, dy = x.y - y.y, dz = x.z - y.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // The bounds are already squared and both ends count: offsets 3 and 4 give 25, which passes
    // for a max2 of 25.
    return d2 >= min2 && d2 <= max2;
}

int AIDistanceChecks::EntryCount() {
    int n = 0;
    for (const DistanceCheckEntry& e : g_first) n += e.watcher ? 1 : 0;
    for (const DistanceCheckEntry& e : g_second) n += e.watcher ? 1 : 0;
    return n;
}
