/*
 * Makes, finds and releases animation objects through a handle table and keeps the listeners for
 * their events. The start hook creates the pools that AnimObjectCreate draws from. Each object
 * shares one pool block with its play slots, and its table entry keeps the pointer beside the full
 * handle, so a lookup is an index and one comparison. The searches over playing slots walk the
 * same table, so they reach just the objects that have an entry there.
 */
#include "world/animation/anim_system.h"

#include "core/fixed_pool.h"
#include "core/host_log.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"
#include "world/animation/game_anim_scheme.h"
#include "world/entity/game_entity.h"

#include <new>

namespace {

struct HandleEntry {
    std::int32_t kind = 0;
    std::uint32_t indexSerial = 0;  // index in the low half, serial in the high half
    AnimObject* object = nullptr;
};

struct Listener {
    std::int32_t id = -1;
    AnimListener callback = nullptr;
};

// The animation system's fixed pools, handles and listeners: one per program, reached through handles.
FixedPool g_pools[kAnimObjectKinds];
HandleEntry g_handles[kAnimObjectHandleEntries];
Listener g_listeners[kAnimListenerEntries];
std::uint16_t g_serial = 1;
std::uint32_t g_playSerial = 1;

// Rounds the object's size up to a multiple of 16, where the play slots begin in the block: a size
// of 100 would give 112.
std::size_t SlotsOffset() { return (sizeof(AnimObject) + 15) & ~std::size_t{15}; }

std::size_t EntrySize(int kind) {
    return SlotsOffset() + sizeof(AnimPlaySlot) * static_cast<std::size_t>(kAnimObjectKindTable[kind].playSlots);
}

// Blanks the table only; destroying an object and freeing its block is the work of
// AnimObjectRelease.
void ClearHandles() {
    for (HandleEntry& e : g_handles) e = HandleEntry{};
    g_serial = 1;
}

}  // namespace

void AnimSystemStart() {
    RegisterGameAnimScheme();  // already there on a second game start of one engine run
    AnimInterpolatorPoolsCreate();
    for (int kind = 0; kind < kAnimObjectKinds; ++kind) {
        // A pool that already has its block is kept, so a repeated start does not create it again.
        if (!g_pools[kind].Block())
            g_pools[kind].Create(kAnimObjectKindTable[kind].objects, static_cast<int>(EntrySize(kind)),
                                 "animobjpool::m_pool", 16, false);
    }
    // The reset has to come before the add, or it would wipe out the listener for any id.
    ResetAnimListeners();
    AddAnimListener(-1, AnimEntityEventListener);
    ClearHandles();
}

void AnimSystemRestart() { ClearHandles(); }

void AnimSystemStop() {
    for (FixedPool& pool : g_pools) pool.Destroy(true);
    ResetAnimListeners();
    AnimInterpolatorPoolsDestroy();
    ClearHandles();
}

AnimObjectHandle AnimObjectCreate(int kind) {
    if (kind < 0 || kind >= kAnimObjectKinds) return 0;
    FixedPool& pool = g_pools[kind];
    // A pool not yet created has no block and is answered like an exhausted one, with handle 0.
    void* memory = pool.Block() ? pool.Alloc() : nullptr;
    // An exhausted pool takes no handle-table entry.
    if (!memory) return 0;
    int index = 0;
    while (index < kAnimObjectHandleEntries &&
           (g_handles[index].indexSerial != 0 || g_handles[index].object != nullptr))
        ++index;
    // The table has one entry for each object the three pools can hold: 128 + 16 + 34 = 178.
    if (index == kAnimObjectHandleEntries) {
        // The block was taken before the table search, so it must go back here or the pool would
        // lose it.
        pool.Free(memory);
        HostLog("animation: the object handle table is full\n");
        return 0;
    }
    auto* slots = reinterpret_cast<AnimPlaySlot*>(static_cast<unsigned char*>(memory) + SlotsOffset());
    auto* object = new (memory) AnimObject(kind, kAnimObjectKindTable[kind].playSlots, slots);
    // The index is stored plus one so that 0 can mean none: array index 4 with serial 7 gives
    // 0x00070005.
    const AnimObjectHandle handle = static_cast<AnimObjectHandle>(index + 1) | static_cast<AnimObjectHandle>(g_serial) << 16;
    // The 16-bit serial wraps from 65535 to 0, and 0 is skipped, so a handle's high half is never
    // zero.
    if (++g_serial == 0) g_serial = 1;
    g_handles[index] = HandleEntry{kind, handle, object};
    return handle;
}

AnimObject* AnimObjectFromHandle(AnimObjectHandle handle) {
    const int index = static_cast<int>(handle & 0xFFFF);
    if (index < 1 || index > kAnimObjectHandleEntries) return nullptr;
    const HandleEntry& e = g_handles[index - 1];
    // The whole handle is compared, so an old handle finds nothing once its entry is blank or
    // reused under another serial.
    return e.indexSerial == handle ? e.object : nullptr;
}

void AnimObjectRelease(AnimObjectHandle handle) {
    AnimObject* object = AnimObjectFromHandle(handle);
    if (!object) return;
    // The kind is read first because the object must not be used after its destructor. The
    // destructor is called by hand since the object was built by placement new in pool memory.
    const int kind = object->Kind();
    object->~AnimObject();
    if (kind >= 0 && kind < kAnimObjectKinds && g_pools[kind].Contains(object)) g_pools[kind].Free(object);
    g_handles[(handle & 0xFFFF) - 1] = HandleEntry{};
}

int AnimObjectsInUse(int kind) {
    return kind >= 0 && kind < kAnimObjectKinds && g_pools[kind].Block() ? g_pools[kind].InUseCount() : 0;
}

int AnimObjectPoolFree(int kind) {
    return kind >= 0 && kind < kAnimObjectKinds && g_pools[kind].Block() ? g_pools[kind].FreeCount() : 0;
}

bool AddAnimListener(std::int32_t id, AnimListener listener) {
    if (id == -1) {
        // Kept in the last entry so that AnimListenerFor, going in table order, comes to listeners
        // for particular ids first.
        g_listeners[kAnimListenerEntries - 1] = Listener{id, listener};
        return true;
    }
    for (Listener& l : g_listeners) {
        if (l.callback && l.id == id) {
            l.callback = listener;
            return true;
        }
    }
    for (Listener& l : g_listeners) {
        if (!l.callback) {
            l = Listener{id, listener};
            return true;
        }
    }
    return false;
}

void ResetAnimListeners() {
    for (Listener& l : g_listeners) l = Listener{};
}

AnimListener AnimListenerFor(std::int32_t id) {
    for (const Listener& l : g_listeners)
        if (l.callback && (l.id == -1 || l.id == id)) return l.callback;
    return nullptr;
}

void AnimEntityEventListener(std::int32_t id, const std::uint32_t* data, GameEntity* owner, AnimPlaySlot* slot,
                             AnimObject*) {
    // An event without a play slot reaches the owner with key 0.
    if (owner) owner->OnAnimationEvent(id, data, slot ? slot->key : 0);
}

bool AnimPlayingFlag(std::uint32_t key, bool mark) {
    for (const HandleEntry& e : g_handles) {
        if (!e.object) continue;
        for (int i = 0; i < e.object->SlotCount(); ++i) {
            AnimPlaySlot& s = e.object->Slot(i);
            // A slot without a play handle is passed over even if its key still matches.
            if (s.handle == kNoPlayHandle || s.key != key) continue;
            if (mark) s.flags |= eAnimPlayBankReplaced;
            return true;
        }
    }
    return false;
}

int AnimStopPlaysFrom(const void* begin, const void* end) {
    int stopped = 0;
    const auto* lo = static_cast<const unsigned char*>(begin);
    const auto* hi = static_cast<const unsigned char*>(end);
    for (const HandleEntry& e : g_handles) {
        if (!e.object) continue;
        for (int i = 0; i < e.object->SlotCount(); ++i) {
            AnimPlaySlot& s = e.object->Slot(i);
            const auto* clip = reinterpret_cast<const unsigned char*>(s.clip);
            // A slot without a layer still counts while it holds an interpolator; only one with
            // neither is skipped.
            if (s.layer == -1 && !s.interpolator) continue;
            // The range is half open: a clip at begin is stopped, one exactly at end is not.
            if (!clip || clip < lo || clip >= hi) continue;
            e.object->StopSlot(s);
            ++stopped;
        }
    }
    return stopped;
}

// The first call gives 1. ClearHandles leaves this counter alone, so play serials run on across a
// restart.
std::uint32_t AnimNextPlaySerial() { return g_playSerial++; }
