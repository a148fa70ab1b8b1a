#pragma once
// The private heap: a general-purpose allocator that works inside arenas,
// each one block whose first 1160 bytes hold the heap's whole state and
// whose rest is the region it carves. Every routine works on the current
// arena; callers select theirs before each call.

#include <cstddef>
#include <cstdint>

struct HeapArena;

constexpr std::size_t kHeapArenaHeaderBytes = 1160;

HeapArena** HeapCurrentArena();
// Makes the arena current and returns the one that was.
HeapArena* HeapSelectArena(HeapArena* arena);
// Turns the block into an empty arena and makes it current; none when the
// block is too small to hold the state.
HeapArena* HeapArenaCreate(void* block, std::size_t size);
// The arena's source of memory: the region's next free address, moved on
// by n (a negative n gives memory back); -1 as an address when n exceeds
// what is left.
void* HeapArenaMoreCore(std::ptrdiff_t n);

// On the current arena. A request the region cannot serve gives none and
// sets errno to ENOMEM.
void* HeapMalloc(std::size_t size);
void HeapFree(void* block);
void* HeapRealloc(void* block, std::size_t size);

// Diagnostics of the current arena.
std::size_t HeapArenaBytesInUse();
std::size_t HeapArenaRegionLeft();
