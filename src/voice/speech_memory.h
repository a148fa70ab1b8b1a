#pragma once
// Where the speech codec's few allocations come from (handles, states,
// detectors): zero-filled blocks that may fail.

#include <cstddef>

void* SpeechAlloc(std::size_t size);  // zero-filled; null when it fails
void SpeechFree(void* block);
