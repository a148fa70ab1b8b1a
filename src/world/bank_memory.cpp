/*
 * Lays the clump bank window at the start of one block and the weapon banks behind it, passing
 * null on to both.
 */
#include "world/bank_memory.h"

#include "world/clump_banks.h"
#include "world/weapon_banks.h"

std::uint32_t BankMemoryBytes() { return ClumpBanks::WindowConsoleSize() + WeaponBanks::TotalBudget(); }

void SetBankMemory(std::uint8_t* start) {
    ClumpBanks::SetMemory(start);
    WeaponBanks::SetMemoryBase(start ? start + ClumpBanks::WindowHostSize() : nullptr);
}
