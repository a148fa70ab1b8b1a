#include "tnet/net_kit_memory.h"

#include "core/host_log.h"
#include "core/private_heap.h"

#include <cerrno>
#include <cstdlib>

namespace {

// File scope: the network kit's one heap, made at its start and freed at its stop.
void* g_block = nullptr;
HeapArena* g_arena = nullptr;
HeapArena** g_current = nullptr;

bool Select() {
    if (!g_arena) {
        errno = ENOMEM;
        return false;
    }
    *g_current = g_arena;
    return true;
}

}  // namespace

bool NetKitHeapCreate() {
    // Each reset of the network game takes a new block; one left over from
    // a reset without its close would otherwise be lost.
    NetKitHeapRelease();
    g_block = std::malloc(kNetKitHeapHostBytes);
    if (!g_block) {
        HostLog("tnet: no %zu bytes for the matchmaking kit; it has no memory\n", kNetKitHeapHostBytes);
        return false;
    }
    g_current = HeapCurrentArena();
    g_arena = HeapArenaCreate(g_block, kNetKitHeapHostBytes);
    if (!g_arena) {
        std::free(g_block);
        g_block = nullptr;
        return false;
    }
    return true;
}

void* NetKitAlloc(std::size_t size) { return Select() ? HeapMalloc(size) : nullptr; }

void NetKitFree(void* block) {
    if (block && Select()) HeapFree(block);
}

void* NetKitRealloc(void* block, std::size_t size) { return Select() ? HeapRealloc(block, size) : nullptr; }

void NetKitHeapRelease() {
    if (!g_block) return;
    // The private heap must not go on working in a block that is gone.
    if (g_current && *g_current == g_arena) *g_current = nullptr;
    std::free(g_block);
    g_block = nullptr;
    g_arena = nullptr;
}

bool NetKitHeapExists() { return g_arena != nullptr; }
