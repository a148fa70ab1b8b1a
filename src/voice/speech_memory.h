#pragma once
// Where the speech codec's few allocations come from (handles, states,
// detectors): zero-filled blocks that may fail. Tests can make a chosen
// allocation fail.

#include <cstddef>

void* SpeechAlloc(std::size_t size);  // zero-filled; null when it fails
void SpeechFree(void* block);

// The n-th allocation from now (0 = the next) fails once; -1 cancels.
void SpeechMemoryFailAt(int n);
