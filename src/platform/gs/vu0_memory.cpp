/*
 * Two static arrays, zeroed at program start and handed out as bare pointers.
 */
#include "platform/gs/vu0_memory.h"

namespace {
alignas(16) std::uint8_t g_micro[kVu0MemorySize];
alignas(16) std::uint8_t g_data[kVu0MemorySize];
}  // namespace

std::uint8_t* Vu0MicroMemory() { return g_micro; }
std::uint8_t* Vu0DataMemory() { return g_data; }
