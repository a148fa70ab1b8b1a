#pragma once
// The three weapon bank slots: each holds one bank of first-person weapon
// models ("WPNBANK\0_25\wbank_NN.bin" for banks up to 25, "26_50" above),
// read on the loader thread or inside the level's game data into the
// slot's memory window. A player weapon that holds a slot keeps it from
// being loaded over.

#include "framework/loader_thread.h"
#include "world/banks/bank_record_table.h"
#include "world/banks/bank_window.h"

#include <cstddef>
#include <cstdint>

struct RwStream;

constexpr int kWeaponBankRecords = 8;
constexpr std::uint32_t kWeaponBankRequestLock = 0x0000FFFFu;  // a load is queued or running
constexpr std::uint32_t kWeaponBankHolderLock = 0xFFFF0000u;   // the player weapon holding the slot

struct WeaponBankSlot {
    std::int32_t loaded = -1;
    std::int32_t requested = -1;
    std::uint32_t lock = 0;
    BankRecordEntry records[kWeaponBankRecords];
    BankWindow window;
};

class WeaponBanks {
public:
    // Start hook: every slot empty, unlocked, without window; no bank wanted.
    static void Init();
    // -1 for bank -1, 0 for a slot outside 0 to 2; non-zero without doing
    // anything when the bank is in the slot or the slot is locked; otherwise
    // the slot's bank is unloaded and the file read now. 0 when the file
    // cannot be opened (the slot's request is then given up).
    static int Load(int slot, int bank);
    static int LoadIfNeeded(int slot, int bank);
    // Queues the bank for the loader thread: 0 when it is in the slot,
    // requested for it, the slot is locked or the request cannot be queued;
    // otherwise the slot is unloaded and locked for the load, and 1.
    static int RequestLoad(int slot, int bank);
    static int FindSlotOfBank(int bank);
    static bool IsRequested(int bank);
    static bool IsSlotRequested(int slot, int bank);
    // Reads a bank from the stream into the slot (nothing for a slot
    // outside 0 to 2); the slot then holds the bank, and its request lock
    // is cleared unless a player weapon holds it.
    static void Read(RwStream* stream, int slot, int bank);
    static void UnloadSlot(int slot);
    // Restart hook: every slot unloaded, its request and lock cleared.
    static void Reset();
    // Shutdown hook: every slot unloaded, then as at the start.
    static void Shutdown();

    static int FindFreeEntry(int slot);
    static bool AddAsset(int slot, GodID id, std::uint32_t type);
    // The sub-record note of weapon bank models (user word: the slot).
    static bool OnSubAssetCreated(std::uintptr_t slot, GodID id, int type);

    static void SetSlotMemory(int slot, std::uint8_t* address);
    // Lays the three windows out one after another from the address (none:
    // no windows); each stays inside its share of the budget.
    static void SetMemoryBase(std::uint8_t* address);
    // The level's weapon bank budget in console bytes: a third each, rounded
    // down to 32.
    static void SetBudget(std::uint32_t consoleBytes);
    // Console bytes of the three windows together.
    static std::uint32_t TotalBudget();

    // The weapon bank each slot should hold (-1 none), filled by the level's
    // player trigger and by weapon definitions.
    static int WantedBank(int slot);
    static void SetWantedBank(int slot, int bank);
    // A weapon definition's bank: into its own slot, else the first free
    // entry (0 first, then 1 and 2). A slot outside 0 to 2 is ignored.
    static void RecordWantedBank(int bankSlot, int bank);

    // None outside 0 to 2.
    static WeaponBankSlot* Slot(int slot);

private:
    static std::uint32_t sm_slotConsoleSize[kWeaponBankSlots];
};

// The bank's file path, upper-cased; false when it does not fit.
bool WeaponBankPath(char* buffer, std::size_t size, int bank);
