#pragma once
// A standard-library allocator over the heap layer, for the framework's
// few growing containers (the instance registry, the instance blocks), so
// that their memory comes from the game's heap like everything else.

#include "core/heap_layer.h"

#include <cstddef>
#include <new>

template <class T>
class HeapLayerAllocator {
public:
    using value_type = T;

    HeapLayerAllocator() noexcept = default;
    template <class U>
    HeapLayerAllocator(const HeapLayerAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        void* p = MemAlloc(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { MemFree(p); }

    template <class U>
    bool operator==(const HeapLayerAllocator<U>&) const noexcept {
        return true;
    }
};
