#pragma once
// The banks' share of the level memory block: the clump bank window, then
// the three weapon bank windows, each as large as the level asks for.

#include <cstdint>

// In console bytes.
std::uint32_t BankMemoryBytes();
// Hands each bank its window from the share's start (none: no windows).
void SetBankMemory(std::uint8_t* start);
