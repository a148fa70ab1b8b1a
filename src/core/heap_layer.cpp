#include "core/heap_layer.h"

#include "core/general_heap.h"
#include "platform/kernel/kernel.h"

#include <cstdlib>

namespace {

// The heap's one lock, made by the first allocation, before any system exists.
int g_heapSema = -1;
bool g_created = false;

void DeleteHeapSema() {
    if (g_heapSema >= 0) DeleteSema(g_heapSema);
    g_heapSema = -1;
}

// Created on the first allocation, deleted at program exit.
void EnsureLock() {
    if (g_created) return;
    g_created = true;
    SemaParam p{};
    p.initCount = 1;
    p.maxCount = 256;
    g_heapSema = CreateSema(&p);
    std::atexit(DeleteHeapSema);
}

struct Held {
    Held() {
        if (g_heapSema >= 0) WaitSema(g_heapSema);
    }
    ~Held() {
        if (g_heapSema >= 0) SignalSema(g_heapSema);
    }
};

// Every entry kind adds a header of 0 bytes (rounded to 16, still 0).
constexpr std::size_t kHeaderSize = 0;

}  // namespace

void* HeapLockedMalloc(std::size_t size) {
    Held held;
    return GeneralHeapMalloc(size);
}

void HeapLockedFree(void* block) {
    Held held;
    GeneralHeapFree(block);
}

void* HeapLockedRealloc(void* block, std::size_t size) {
    Held held;
    return GeneralHeapRealloc(block, size);
}

void* HeapLockedCalloc(std::size_t count, std::size_t size) {
    Held held;
    return GeneralHeapCalloc(count, size);
}

void HeapSemaphoreDelete() { DeleteHeapSema(); }

void* MemAlloc(std::size_t size) {
    EnsureLock();
    return HeapLockedMalloc(size + kHeaderSize);
}

void* MemAllocArray(std::size_t size) {
    EnsureLock();
    return HeapLockedMalloc(size + kHeaderSize);
}

void MemFree(void* block) {
    if (block) HeapLockedFree(block);
}

void MemFreeArray(void* block) {
    if (block) HeapLockedFree(block);
}

void* MemAllocTagged(std::size_t size, std::uint32_t) {
    EnsureLock();
    return HeapLockedMalloc(size + kHeaderSize);
}

void* MemAllocTaggedB(std::size_t size, std::uint32_t) {
    EnsureLock();
    return HeapLockedMalloc(size + kHeaderSize);
}

void* MemAllocRaw(std::size_t size) {
    EnsureLock();
    return HeapLockedMalloc(size + kHeaderSize);
}

void MemFreeRaw(void* block) {
    if (block) HeapLockedFree(block);
}

void* MemReallocRaw(void* block, std::size_t size) {
    EnsureLock();
    // A size of 0 frees the block and gives none.
    return HeapLockedRealloc(block, size ? size + kHeaderSize : 0);
}

void* MemCallocRaw(std::size_t count, std::size_t size) { return HeapLockedCalloc(count, size); }

void MemFreeUntagged(void* block) {
    // Freeing none is harmless here too.
    if (block) HeapLockedFree(block);
}

void HeapLevelMemoryChanged() {}

int MemoryReport(int) { return 0; }
int MemoryCheck(int) { return 0; }

int HeapSemaphoreId() { return g_heapSema; }
