#pragma once
// The general-purpose allocator behind the heap layer: boundary-tagged
// blocks with size-class free lists over the one region MoreCore gives.
// It takes no kernel lock itself; the heap layer's semaphore does that.

#include <cstddef>

void* GeneralHeapMalloc(std::size_t size);
void GeneralHeapFree(void* block);
void* GeneralHeapRealloc(void* block, std::size_t size);
void* GeneralHeapCalloc(std::size_t count, std::size_t size);
// Usable size of a block handed out (tests and diagnostics).
std::size_t GeneralHeapBlockSize(const void* block);
// Bytes currently handed out, and the region's total.
std::size_t GeneralHeapBytesInUse();
std::size_t GeneralHeapRegionBytes();
