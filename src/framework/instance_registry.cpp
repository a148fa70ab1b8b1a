/*
 * Owns the level's instances through a map by id, and the memory blocks they may live in. Deleting
 * an instance can run code that changes the map, so each entry is erased before its object is
 * destroyed and no walk keeps an iterator across a delete. Memory is handed out by moving a cursor
 * through the newest block, and the blocks are given back only together.
 */
#include "framework/instance_registry.h"

#include "core/heap_layer.h"
#include "core/heap_layer_allocator.h"
#include "core/host_log.h"
#include "framework/behavior.h"

#include <map>
#include <vector>

namespace {

constexpr std::uint32_t kBlockTag = 2;

using Registry = std::map<InstanceId, CBehavior*, std::less<InstanceId>,
                          HeapLayerAllocator<std::pair<const InstanceId, CBehavior*>>>;
// The program's instance registry and blocks, filled as levels load; the creation hook is installed once.
Registry g_registry;
std::vector<InstanceBlock, HeapLayerAllocator<InstanceBlock>> g_blocks;
InstanceCreationHook g_creationHook = nullptr;

// Destroys every registered instance the predicate picks. Its entry goes
// first; a destructor may destroy other instances, so the walk goes on from
// the key rather than from an iterator.
template <typename Doomed>
void DeleteInstancesWhere(Doomed doomed) {
    auto it = g_registry.begin();
    while (it != g_registry.end()) {
        if (!doomed(it->second)) {
            ++it;
            continue;
        }
        // Copied because the erase destroys the stored key. With ids 1, 2 and 3, if destroying 1
        // also destroys 2, upper_bound(1) lands on 3.
        InstanceId key = it->first;
        CBehavior* instance = it->second;
        g_registry.erase(it);
        delete instance;
        it = g_registry.upper_bound(key);
    }
}

}  // namespace

bool InstanceRegistryInsert(CBehavior* instance, const InstanceId& id) {
    if (!instance) return false;
    auto it = g_registry.find(id);
    if (it != g_registry.end() && it->second != instance) {
        CBehavior* old = it->second;
        g_registry.erase(it);
        delete old;
    }
    // Written before registering, since InstanceRegistryRemove looks the instance up by this
    // field.
    instance->m_instanceId = id;
    try {
        g_registry[id] = instance;
    } catch (const std::bad_alloc&) {
        HostLog("level objects: no memory to register an instance; it is destroyed\n");
        delete instance;
        return false;
    }
    return true;
}

CBehavior* InstanceRegistryFind(const InstanceId& id) {
    auto it = g_registry.find(id);
    return it == g_registry.end() ? nullptr : it->second;
}

void InstanceRegistryRemove(CBehavior* instance) {
    auto it = g_registry.find(instance->m_instanceId);
    // The pointer test keeps an instance from taking out another one that now holds its id.
    if (it != g_registry.end() && it->second == instance) g_registry.erase(it);
}

void InstanceRegistryClear() {
    while (!g_registry.empty()) {
        auto it = g_registry.begin();
        CBehavior* instance = it->second;
        // The destructor takes its own entry out; the entry goes anyway.
        g_registry.erase(it);
        delete instance;
    }
}

void DeleteNonPersistentInstances() {
    DeleteInstancesWhere([](const CBehavior* instance) { return !instance->IsPersistent(); });
}

int InstanceRegistryCount() { return static_cast<int>(g_registry.size()); }

bool PreallocateInstanceBlock(std::uint64_t bytes) {
    // Leaves room for the 64 bytes added below, so the total still fits in 32 bits.
    if (bytes > 0xFFFFFFFFull - 64) return false;
    void* raw = MemAllocTaggedB(static_cast<std::size_t>(bytes) + 64, kBlockTag);
    if (!raw) return false;
    auto base = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to a 64-byte boundary: 0x1010 becomes 0x1040, and an aligned base stays put. At
    // most 63 bytes are lost, which the 64 extra cover.
    auto* start = reinterpret_cast<std::uint8_t*>((base + 63) & ~std::uintptr_t{63});
    try {
        g_blocks.push_back(InstanceBlock{raw, start, start, start + bytes, 0});
    } catch (const std::bad_alloc&) {
        MemFree(raw);
        return false;
    }
    return true;
}

void* AllocateInstanceMemory(std::uint32_t size) {
    // Sizes in multiples of 64 keep the cursor aligned for the next object. Only the newest block
    // is tried, even if an older one has room.
    if (g_blocks.empty() || size % 64 != 0) return nullptr;
    InstanceBlock& b = g_blocks.back();
    if (size > static_cast<std::size_t>(b.end - b.cursor)) return nullptr;
    void* p = b.cursor;
    b.cursor += size;
    ++b.handedOut;
    return p;
}

void FreeInstanceBlocks() {
    // An instance still living in a block (a persistent one) cannot outlive
    // its memory: it is destroyed first.
    DeleteInstancesWhere([](const CBehavior* instance) { return InstanceBlockContains(instance); });
    // MemFree gets the address the allocator returned, not the aligned start.
    for (InstanceBlock& b : g_blocks) MemFree(b.allocation);
    g_blocks.clear();
    g_blocks.shrink_to_fit();
}

// Tests the whole usable range, not just the part handed out; end is exclusive.
bool InstanceBlockContains(const void* p) {
    auto* q = static_cast<const std::uint8_t*>(p);
    for (const InstanceBlock& b : g_blocks)
        if (q >= b.start && q < b.end) return true;
    return false;
}

int InstanceBlockCount() { return static_cast<int>(g_blocks.size()); }
const InstanceBlock* CurrentInstanceBlock() { return g_blocks.empty() ? nullptr : &g_blocks.back(); }

void SetInstanceCreationHook(InstanceCreationHook hook) { g_creationHook = hook; }
InstanceCreationHook GetInstanceCreationHook() { return g_creationHook; }
