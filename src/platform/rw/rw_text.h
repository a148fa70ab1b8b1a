#pragma once
// Bounded text copy for the engine's fixed name buffers.

#include <cstddef>

// Copies at most size - 1 characters and always ends with a NUL; null copies "".
void RwTextCopy(char* dst, std::size_t size, const char* src);
