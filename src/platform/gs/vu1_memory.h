#pragma once
// Vector unit 1's data memory: 1024 quadwords (16 KB) that the VIF unpacks
// into and the pipelines' programs read. Addresses are in quadwords and wrap
// at the end of the memory, as the unit's own addressing does. Beside it the
// micro memory, 2048 64-bit program words (16 KB) that MPG loads, addressed
// in words and wrapping the same way.

#include <cstdint>

constexpr std::uint32_t kVu1DataQwords = 1024;
constexpr std::uint32_t kVu1AddressMask = kVu1DataQwords - 1;

// Four 32-bit words per quadword, x first.
std::uint32_t* Vu1DataWords();
void Vu1ClearDataMemory();

// Word `lane` (0 x .. 3 w) of the quadword at `address` (wrapped).
std::uint32_t Vu1ReadWord(std::uint32_t address, int lane);
float Vu1ReadFloat(std::uint32_t address, int lane);
void Vu1WriteWord(std::uint32_t address, int lane, std::uint32_t value);
void Vu1WriteFloat(std::uint32_t address, int lane, float value);

constexpr std::uint32_t kVu1MicroInstructions = 2048;
constexpr std::uint32_t kVu1MicroAddressMask = kVu1MicroInstructions - 1;

std::uint64_t* Vu1MicroMemory();
void Vu1ClearMicroMemory();
