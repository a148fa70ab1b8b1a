#pragma once
// The engine's memory layer. Every allocation the engine makes goes through
// the current memory-function table, which the game replaces at start-up and
// swaps per thread. While a reader runs with a memory block, allocations are
// served from that block instead, and frees inside it are ignored.

#include <cstddef>

#include "platform/rw/rw_types.h"

// Hints passed with every allocation: how long the memory is meant to live.
enum RwMemoryHintDuration : RwUInt32 {
    rwMEMHINTDUR_NADURATION = 0x00000,
    rwMEMHINTDUR_FUNCTION = 0x10000,
    rwMEMHINTDUR_FRAME = 0x20000,
    rwMEMHINTDUR_EVENT = 0x30000,
    rwMEMHINTDUR_GLOBAL = 0x40000,
};

struct RwMemoryFunctions {
    void* (*rwmalloc)(std::size_t size, RwUInt32 hint);
    void (*rwfree)(void* memory);
    void* (*rwrealloc)(void* memory, std::size_t newSize, RwUInt32 hint);
    void* (*rwcalloc)(std::size_t count, std::size_t size, RwUInt32 hint);
};

// A caller-owned region that a read allocates from: each allocation starts at
// used rounded up to 32 bytes; one that would pass size fails.
struct RwMemoryBlock {
    RwUInt8* base;
    RwUInt32 used;
    RwUInt32 size;
};

// The live table: its entries may be changed in place.
RwMemoryFunctions* RwOsGetMemoryInterface();

// Copy of the live table, and replacing it whole. Null restores the host heap.
void RwEngineGetMemoryFunctions(RwMemoryFunctions* out);
void RwEngineSetMemoryFunctions(const RwMemoryFunctions* functions);

// Installs a block that every allocation is served from until it is removed
// (null); returns the block that was installed before.
RwMemoryBlock* RwEngineSetAllocationBlock(RwMemoryBlock* block);
RwMemoryBlock* RwEngineGetAllocationBlock();

// Frees of memory inside [base, base + size) are ignored (a level block is
// returned whole). Size 0 clears the range.
void RwEngineSetIgnoredFreeRange(const void* base, std::size_t size);

void* RwMalloc(std::size_t size, RwUInt32 hint);
void* RwCalloc(std::size_t count, std::size_t size, RwUInt32 hint);
void* RwRealloc(void* memory, std::size_t newSize, RwUInt32 hint);
void RwFree(void* memory);

// Typed helpers for engine arrays.
template <typename T>
T* RwMallocArray(std::size_t count, RwUInt32 hint = rwMEMHINTDUR_EVENT) {
    return static_cast<T*>(RwCalloc(count == 0 ? 1 : count, sizeof(T), hint));
}
