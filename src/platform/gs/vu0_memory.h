#pragma once
// Vector unit 0's two local memories, 4 KB of micro (program) memory and
// 4 KB of data memory. Nothing executes here: code that shares the unit
// (the speech codec in its shared mode) saves and restores their contents.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kVu0MemorySize = 4096;
std::uint8_t* Vu0MicroMemory();
std::uint8_t* Vu0DataMemory();
