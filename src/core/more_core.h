#pragma once
// The core function of the general heap: hands out one contiguous region,
// once, and never grows it.

#include <cstddef>
#include <cstdint>

// Region size in bytes, a host setting (default 256 MB: our objects are
// larger than the console's). Takes effect before the first MoreCore call.
void MoreCoreSetRegionSize(std::size_t bytes);
std::size_t MoreCoreRegionSize();

// First call with a positive amount: the region's start; later calls with a
// non-zero amount: -1 (as a pointer); amount 0: the region's limit.
void* MoreCore(std::ptrdiff_t increment);

inline void* const kMoreCoreFailed = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
