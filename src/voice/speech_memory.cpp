/*
 * Serves zero-filled blocks from calloc, with an atomic countdown through which a test can make
 * one chosen allocation return null.
 */
#include "voice/speech_memory.h"
#include "voice/speech_memory_testing.h"

#include <atomic>
#include <cstdlib>

namespace {
// File scope: a test seam.
std::atomic<int> g_failIn{-1};
}  // namespace

void* SpeechAlloc(std::size_t size) {
    int n = g_failIn.load();
    // Counts down once per call, even across threads, and comes to rest at -1 after the failure.
    while (n >= 0 && !g_failIn.compare_exchange_weak(n, n - 1)) {
    }
    if (n == 0) return nullptr;
    return std::calloc(1, size);
}

void SpeechFree(void* block) { std::free(block); }

void SpeechMemoryFailAt(int n) { g_failIn.store(n < 0 ? -1 : n); }
