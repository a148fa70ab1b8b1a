/*
 * Holds both VU1 memories as static arrays and gives access to them by raw pointer or by word. The
 * word and float calls go through WordAt, which does the wrapping; the raw pointers do not wrap.
 */
#include "platform/gs/vu1_memory.h"

#include <cstring>

namespace {

alignas(16) std::uint32_t g_words[kVu1DataQwords * 4];
std::uint64_t g_program[kVu1MicroInstructions];

// Masks both parts, so address 1025 lane 5 becomes quadword 1, lane 1: word 5 of g_words.
std::uint32_t* WordAt(std::uint32_t address, int lane) {
    return &g_words[(address & kVu1AddressMask) * 4 + static_cast<std::uint32_t>(lane & 3)];
}

}  // namespace

std::uint32_t* Vu1DataWords() { return g_words; }

void Vu1ClearDataMemory() { std::memset(g_words, 0, sizeof g_words); }

std::uint64_t* Vu1MicroMemory() { return g_program; }

void Vu1ClearMicroMemory() { std::memset(g_program, 0, sizeof g_program); }

std::uint32_t Vu1ReadWord(std::uint32_t address, int lane) { return *WordAt(address, lane); }

float Vu1ReadFloat(std::uint32_t address, int lane) {
    // Copies the bits unchanged, with no numeric conversion.
    float f = 0.0f;
    std::memcpy(&f, WordAt(address, lane), sizeof f);
    return f;
}

void Vu1WriteWord(std::uint32_t address, int lane, std::uint32_t value) { *WordAt(address, lane) = value; }

void Vu1WriteFloat(std::uint32_t address, int lane, float value) {
    std::memcpy(WordAt(address, lane), &value, sizeof value);
}
