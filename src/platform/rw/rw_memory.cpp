/*
 * Routes each request by the current global state: with a block installed, RwMalloc and RwCalloc
 * carve memory from it, and otherwise they call the function table. RwFree and RwRealloc decide by
 * address instead, because memory may be released after the block or table that served it has been
 * exchanged.
 */
#include "platform/rw/rw_memory.h"

#include <cstdlib>
#include <cstring>

#include "platform/rw/rw_debug.h"

namespace {

void* HostMalloc(std::size_t size, RwUInt32) {
    return std::malloc(size);
}
void HostFree(void* memory) {
    std::free(memory);
}
void* HostRealloc(void* memory, std::size_t size, RwUInt32) {
    return std::realloc(memory, size);
}
void* HostCalloc(std::size_t count, std::size_t size, RwUInt32) {
    return std::calloc(count, size);
}

constexpr RwMemoryFunctions kHostFunctions{
    .rwmalloc = HostMalloc, .rwfree = HostFree, .rwrealloc = HostRealloc, .rwcalloc = HostCalloc};

RwMemoryFunctions g_functions = kHostFunctions;
RwMemoryBlock* g_block = nullptr;
const RwUInt8* g_ignoredBase = nullptr;
std::size_t g_ignoredSize = 0;

bool InRange(const void* memory, const void* base, std::size_t size) {
    const auto p = reinterpret_cast<std::uintptr_t>(memory);
    const auto b = reinterpret_cast<std::uintptr_t>(base);
    // Subtracting after the order check avoids computing base + size, which could wrap.
    return base != nullptr && p >= b && p - b < size;
}

// Only the block installed now and the ignored range are known here. Memory from a block already
// removed must lie in the ignored range before it is freed, or it goes to the function table.
bool IsBlockMemory(const void* memory) {
    if (g_block != nullptr && InRange(memory, g_block->base, g_block->size)) {
        return true;
    }
    return InRange(memory, g_ignoredBase, g_ignoredSize);
}

void* BlockAllocate(std::size_t size) {
    // Rounds the offset, not the address: used = 33 starts at 64. Results are 32-byte aligned only
    // if base is.
    const std::size_t start = (static_cast<std::size_t>(g_block->used) + 31u) & ~std::size_t{31};
    // Rounding can pass the end, and then the subtraction would wrap: with size 100 and used 97,
    // start is 128.
    if (start > g_block->size || size > g_block->size - start) {
        return nullptr;
    }
    g_block->used = static_cast<RwUInt32>(start + size);
    return g_block->base + start;
}

}  // namespace

RwMemoryFunctions* RwOsGetMemoryInterface() {
    return &g_functions;
}

void RwEngineGetMemoryFunctions(RwMemoryFunctions* out) {
    *out = g_functions;
}

void RwEngineSetMemoryFunctions(const RwMemoryFunctions* functions) {
    g_functions = functions != nullptr ? *functions : kHostFunctions;
}

RwMemoryBlock* RwEngineSetAllocationBlock(RwMemoryBlock* block) {
    RwMemoryBlock* previous = g_block;
    g_block = block;
    return previous;
}

RwMemoryBlock* RwEngineGetAllocationBlock() {
    return g_block;
}

void RwEngineSetIgnoredFreeRange(const void* base, std::size_t size) {
    g_ignoredBase = size != 0 ? static_cast<const RwUInt8*>(base) : nullptr;
    g_ignoredSize = size;
}

void* RwMalloc(std::size_t size, RwUInt32 hint) {
    // A full block returns null; there is no fallback to the function table.
    if (g_block != nullptr) {
        return BlockAllocate(size);
    }
    return g_functions.rwmalloc(size, hint);
}

void* RwCalloc(std::size_t count, std::size_t size, RwUInt32 hint) {
    // Rejects a product that would wrap, since the block path multiplies the two itself.
    if (size != 0 && count > static_cast<std::size_t>(-1) / size) {
        return nullptr;
    }
    if (g_block != nullptr) {
        void* memory = BlockAllocate(count * size);
        if (memory != nullptr) {
            std::memset(memory, 0, count * size);
        }
        return memory;
    }
    return g_functions.rwcalloc(count, size, hint);
}

void* RwRealloc(void* memory, std::size_t newSize, RwUInt32 hint) {
    if (memory == nullptr) {
        return RwMalloc(newSize, hint);
    }
    if (IsBlockMemory(memory)) {
        // Block allocations carry no size, so they cannot be moved.
        RwLogError("realloc of block memory refused");
        // The old memory stays valid and unchanged.
        return nullptr;
    }
    return g_functions.rwrealloc(memory, newSize, hint);
}

void RwFree(void* memory) {
    if (memory == nullptr || IsBlockMemory(memory)) {
        return;
    }
    g_functions.rwfree(memory);
}
