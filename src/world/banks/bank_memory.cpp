/*
 * Gives the clump banks the start of one shared block and the weapon banks what follows their
 * window; null reaches both.
 */
#include "world/banks/bank_memory.h"

#include "world/banks/clump_banks.h"
#include "world/banks/weapon_banks.h"

std::uint32_t BankMemoryBytes() { return ClumpBanks::WindowConsoleSize() + WeaponBanks::TotalBudget(); }

void SetBankMemory(std::uint8_t* start) {
    ClumpBanks::SetMemory(start);
    WeaponBanks::SetMemoryBase(start ? start + ClumpBanks::WindowHostSize() : nullptr);
}
