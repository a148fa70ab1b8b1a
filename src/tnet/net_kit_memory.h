#pragma once
// The matchmaking kit's memory: one 256 KB block from the process heap,
// made an arena of the private heap while a network game is open. The
// kit allocates, frees and reallocates only through these hooks.

#include <cstddef>

#include "tnet/net_pools.h"

constexpr std::size_t kNetKitHeapBytes = 262144;
// The block on this host: the kit's records hold 64-bit pointers and our
// server list keeps each session's keys, so it grows as the pools do.
constexpr std::size_t kNetKitHeapHostBytes = kNetKitHeapBytes * kNetPoolHostFactor;

// Takes the block and makes it the kit's arena (and the current one). A
// block still held from an earlier call is released first. False when the
// block cannot be had; the hooks then serve nothing.
bool NetKitHeapCreate();
// Each selects the kit's arena first: another user of the private heap may
// have made its own current since.
void* NetKitAlloc(std::size_t size);
void NetKitFree(void* block);
void* NetKitRealloc(void* block, std::size_t size);
// Returns the block to the process heap; nothing without one.
void NetKitHeapRelease();
bool NetKitHeapExists();
