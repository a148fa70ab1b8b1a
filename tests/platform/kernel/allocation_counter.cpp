/*
 * Replaces the global operator new and delete for the program it is linked into, so that
 * allocations made through them add to one counter. The plain and nothrow forms share Allocate and
 * differ only in how they report failure. Freeing changes nothing in the count, so it only rises.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replaced operators allocate with malloc and free with free, so the
// sanitizers still see every block and pair them correctly.

namespace {

// Relaxed order is enough, as the number guards no other data.
std::atomic<std::size_t> g_allocations{0};

// Zero bytes become one because malloc(0) may return null, which the callers would take for
// failure.
void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

}  // namespace

std::size_t HeapAllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
