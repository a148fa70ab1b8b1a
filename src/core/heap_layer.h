#pragma once
// Every general-purpose allocation of the game, the graphics engine's
// included, goes through these entries. One kernel semaphore guards the
// general heap, so the main thread and the loader thread may both allocate.
// No entry adds a header: any entry's block may be freed by any other.

#include <cstddef>
#include <cstdint>

void* HeapLockedMalloc(std::size_t size);
void HeapLockedFree(void* block);
void* HeapLockedRealloc(void* block, std::size_t size);
void* HeapLockedCalloc(std::size_t count, std::size_t size);

void* MemAlloc(std::size_t size);
void* MemAllocArray(std::size_t size);
void MemFree(void* block);
// Deletes the heap's semaphore (the single-player shut-down); the next
// allocation makes a new one.
void HeapSemaphoreDelete();
void MemFreeArray(void* block);
void* MemAllocTagged(std::size_t size, std::uint32_t tag);
void* MemAllocTaggedB(std::size_t size, std::uint32_t tag);
void* MemAllocRaw(std::size_t size);
void MemFreeRaw(void* block);
void* MemReallocRaw(void* block, std::size_t size);
void* MemCallocRaw(std::size_t count, std::size_t size);
void MemFreeUntagged(void* block);

// Level commands tell the layer before they change level memory; the layer
// keeps no per-level accounting, so nothing follows from it.
void HeapLevelMemoryChanged();

int MemoryReport(int detail);
int MemoryCheck(int detail);

// The heap semaphore's id, -1 while none exists (the loader checks it).
int HeapSemaphoreId();
