#pragma once
// The 16-KB scratchpad RAM: fast memory that packets and the collision code
// build their data in. One block for the process, 16-byte aligned.

#include <cstddef>

constexpr std::size_t kScratchpadSize = 16 * 1024;
void* ScratchpadBase();
