/*
 * Hands out 32-bit handles for object pointers and turns them back into pointers. AllocHandle
 * fills a free slot and stamps the handle with a running generation; the resolve functions compare
 * the whole stored handle, so one whose slot was cleared or reused no longer matches. FreeHandle
 * runs the release function installed for the kind before it empties the slot, so these functions
 * must be installed before such handles are freed. The table, the counters and a small ring of
 * recently freed slots are global state without locking.
 */
#include "script/objects/handle_table.h"

#include "script/vm/script_debug.h"

namespace {

struct HandleSlot {
    ObjectHandle handle;
    HandleKind kind;
    void* object;
};

constexpr int kRingSize = 4;
constexpr std::uint32_t kSlotMask = 0xFFFF;

// The one handle table every script object handle resolves through; release functions are installed once.
HandleSlot g_slots[kHandleSlots];
std::uint32_t g_generation = 1;
// Slot indices, not handles; 0 marks an unused entry, which works because AllocHandle does not
// give out slot 0.
std::uint32_t g_recentlyFreed[kRingSize];
int g_ringPosition = 0;
int g_inUse = 0;
HandleReleaseFunction g_release[eHandleAIObject + 1] = {};

bool IsFree(const HandleSlot& slot) { return slot.handle == 0 && slot.object == nullptr; }

// The first allocation after a reset has generation 1 and slot 1, so its handle is 0x00010001.
// Only the low 16 bits of the generation fit, so they repeat after 65536 allocations.
ObjectHandle Take(std::uint32_t slot, void* object, HandleKind kind) {
    ObjectHandle handle = (g_generation & 0xFFFF) << 16 | slot;
    SetHandleSlot(handle, object, kind);
    ++g_generation;
    return handle;
}

void ClearSlot(std::uint32_t index) {
    if (!IsFree(g_slots[index])) --g_inUse;
    g_slots[index] = HandleSlot{0, eHandleNone, nullptr};
}

void Reset() {
    g_generation = 1;
    for (HandleSlot& slot : g_slots) slot = HandleSlot{0, eHandleNone, nullptr};
    for (std::uint32_t& entry : g_recentlyFreed) entry = 0;
    g_ringPosition = 0;
    g_inUse = 0;
}

}  // namespace

void SetHandleRelease(HandleKind kind, HandleReleaseFunction release) {
    if (kind >= eHandlePObject && kind <= eHandleAIObject) g_release[kind] = release;
}

// g_inUse moves only when the slot changes between free and taken, so overwriting a taken slot
// leaves the count right.
void SetHandleSlot(ObjectHandle handle, void* object, HandleKind kind) {
    HandleSlot& slot = g_slots[handle & kSlotMask];
    bool wasFree = IsFree(slot);
    slot = HandleSlot{handle, kind, object};
    if (wasFree && !IsFree(slot)) ++g_inUse;
    if (!wasFree && IsFree(slot)) --g_inUse;
}

ObjectHandle AllocHandle(void* object, HandleKind kind) {
    if (g_generation == 0) g_generation = 1;
    // A slot freed a moment ago spares the scan.
    for (std::uint32_t& entry : g_recentlyFreed) {
        // SetHandleSlot can fill a slot while the ring still lists it, so the entry is checked
        // again.
        if (entry != 0 && IsFree(g_slots[entry])) {
            std::uint32_t slot = entry;
            entry = 0;
            return Take(slot, object, kind);
        }
    }
    for (std::uint32_t slot = 1; slot < kHandleSlots; ++slot) {
        if (IsFree(g_slots[slot])) return Take(slot, object, kind);
    }
    ScriptDebugReport("Out of Handles!");
    return 0;
}

void FreeHandle(ObjectHandle handle) {
    std::uint32_t index = handle & kSlotMask;
    // Only the live handle of a slot frees it: a stale one would take
    // another object's slot away (and destroy nothing through a null resolve).
    if (handle == 0 || index >= kHandleSlots || g_slots[index].handle != handle) return;
    HandleSlot& slot = g_slots[index];
    if (slot.kind >= eHandlePObject && slot.kind <= eHandleAIObject) {
        HandleReleaseFunction release = g_release[slot.kind];
        void* object = slot.object;
        // The slot is still filled when the release starts, so the handle still resolves to the
        // object there.
        if (release && object) release(object);
    }
    // The release may have freed the slot itself.
    if (g_slots[index].handle == handle) ClearSlot(index);
    g_recentlyFreed[g_ringPosition] = index;
    g_ringPosition = (g_ringPosition + 1) % kRingSize;
}

void* ResolveHandle(ObjectHandle handle) {
    std::uint32_t index = handle & kSlotMask;
    if (index >= kHandleSlots) return nullptr;
    const HandleSlot& slot = g_slots[index];
    return slot.handle == handle ? slot.object : nullptr;
}

void* ResolveHandleAs(ObjectHandle handle, HandleKind kind) {
    std::uint32_t index = handle & kSlotMask;
    if (index >= kHandleSlots) return nullptr;
    const HandleSlot& slot = g_slots[index];
    return slot.handle == handle && slot.kind == kind ? slot.object : nullptr;
}

HandleKind HandleKindOf(ObjectHandle handle) {
    std::uint32_t index = handle & kSlotMask;
    if (index >= kHandleSlots || g_slots[index].handle != handle || handle == 0) return eHandleNone;
    return g_slots[index].kind;
}

int HandlesInUse() { return g_inUse; }
std::uint32_t HandleGeneration() { return g_generation; }

void HandleTableStart() { Reset(); }

// No release function runs here: the slots are just emptied, and the generation goes back to 1, so
// handle values come round again.
void HandleTableClear() {
    ScriptDebugReport("Restart");
    Reset();
}

void HandleTableStop() { ScriptDebugReport("Shutdown"); }
