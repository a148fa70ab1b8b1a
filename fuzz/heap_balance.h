#pragma once
// The heap layer's memory lies in one region of its own, where the leak
// checker sees no allocation: a harness that starts and stops what it uses
// checks that an input gives back every byte it took from it.

#include "core/general_heap.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

class HeapBalance {
public:
    HeapBalance() : m_before(GeneralHeapBytesInUse()) {}
    // Aborts, naming the difference, when the bytes in use changed.
    void Check() const {
        const std::size_t after = GeneralHeapBytesInUse();
        if (after == m_before) return;
        std::fprintf(stderr, "heap layer: %zu bytes in use before the input, %zu after\n", m_before, after);
        std::abort();
    }

private:
    std::size_t m_before;
};
