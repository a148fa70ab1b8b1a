#pragma once
// The network library's five fixed pools. Every object, queue record and
// message copy of the library comes from them; they are made by the
// static initialisers and live for the whole program, so a session has
// bounded memory and running out is a reported failure, not growth.

#include "core/allocator.h"

#include <cstddef>

// The console's pool sizes are multiplied by this one factor. Our records,
// list nodes and per-player arrays hold 64-bit pointers where the console's
// held 32-bit ones (twice the bytes); the rest is room for the test
// programs, which run up to six network games in one process (voice chat
// between six consoles) where the console ran one.
constexpr std::size_t kNetPoolHostFactor = 8;

constexpr int kNetPoolCount = 5;

// Bytes of pool n (0 to 4) on this host; 0 for any other n.
std::size_t NetPoolBytes(int pool);

cAllocator* GetNetPool0();  // network games, their parts, buffers and lists
cAllocator* GetNetPool1();  // unguaranteed and acknowledgement records and copies
cAllocator* GetNetPool2();  // guaranteed records and copies
cAllocator* GetNetPool3();  // guaranteed messages received out of order
cAllocator* GetNetPool4();  // stream records and copies
cAllocator* GetNetPool(int pool);
