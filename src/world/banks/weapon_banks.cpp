/*
 * Loads numbered weapon bank files into three static slots, each with its own record table and
 * memory window. A load runs at once through Load or is queued by RequestLoad for the loader
 * thread; both routes meet in ReadFile and then Read, which fills the slot and ends the request. A
 * non-zero lock keeps new loads off a slot meanwhile. Init must come first, then SetBudget, then
 * SetMemoryBase or SetSlotMemory, since the windows are sized from the budget.
 */
#include "world/banks/weapon_banks.h"

#include "core/host_log.h"
#include "framework/game_data_command.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "platform/rw/rw_stream.h"
#include "world/banks/bank_file.h"

#include <cstdio>

// The weapon banks are one static system, started and stopped by its module hooks.
std::uint32_t WeaponBanks::sm_slotConsoleSize[kWeaponBankSlots] = {};

namespace {

// The static weapon banks' three slots and the banks wanted in them.
WeaponBankSlot g_slots[kWeaponBankSlots];
int g_wanted[kWeaponBankSlots] = {-1, -1, -1};

bool ValidSlot(int slot) { return slot >= 0 && slot < kWeaponBankSlots; }

// The table is a short-lived wrapper made for each use; the records themselves stay in the slot.
BankRecordTable TableOf(WeaponBankSlot& s) { return BankRecordTable(s.records, kWeaponBankRecords); }

void RequestName(char (&name)[32], int bank) { std::snprintf(name, sizeof name, "wbank_%02d.bin", bank); }

// A load that cannot happen gives its request up, so that the slot can be
// loaded again; a player weapon's hold on the slot stays.
void GiveUpRequest(WeaponBankSlot& s) {
    s.requested = -1;
    s.lock &= kWeaponBankHolderLock;
}

std::uint32_t HostSize(std::uint32_t consoleBytes) {
    // The product is formed in 64 bits so that it cannot wrap before it is capped at 1 GiB.
    const std::uint64_t host = static_cast<std::uint64_t>(consoleBytes) * kLevelMemoryHostScale;
    return host > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(host);
}

// The window of one share: from its start rounded up to 32, inside the share.
BankWindow WindowAt(std::uint8_t* start, std::uint32_t size) {
    if (!start) return BankWindow{};
    const auto at = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t rounded = (at + 31) & ~std::uintptr_t{31};
    // The bytes skipped by rounding come off the size, so the window still ends where the share
    // ends. A start of 0x1005 with size 256 becomes 0x1020 with size 229; a share smaller than the
    // skip gives size 0.
    const auto lost = static_cast<std::uint32_t>(rounded - at);
    BankWindow w;
    w.base = reinterpret_cast<std::uint8_t*>(rounded);
    w.size = size > lost ? size - lost : 0;
    return w;
}

// Opens the bank's file and reads it into the slot; false when it cannot be opened.
bool ReadFile(int slot, int bank) {
    char path[256];
    RwStream* stream = WeaponBankPath(path, sizeof path, bank) ? RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path)
                                                              : nullptr;
    if (!stream) {
        HostLog("weapon banks: bank %d for slot %d cannot be opened\n", bank, slot);
        return false;
    }
    // True means only that the file was opened and read: models refused on the way show up in the
    // log, not in the result.
    WeaponBanks::Read(stream, slot, bank);
    RwStreamClose(stream, nullptr);
    return true;
}

// The loader thread's weapon bank job.
void LoaderReadWeaponBank(int slot, int bank) {
    WeaponBankSlot* s = WeaponBanks::Slot(slot);
    if (!s) {
        HostLog("weapon banks: a load for slot %d, which does not exist\n", slot);
        return;
    }
    if (!ReadFile(slot, bank)) GiveUpRequest(*s);
}

}  // namespace

bool WeaponBankPath(char* buffer, std::size_t size, int bank) {
    char text[64];
    // Bank 7 gives WPNBANK\0_25\wbank_07.bin, and bank 26 is the first in the second folder. The
    // length returned leaves out the terminator, so a length equal to the size is already too
    // long.
    const int n = std::snprintf(text, sizeof text, "WPNBANK\\%s\\wbank_%02d.bin", bank <= 25 ? "0_25" : "26_50", bank);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof text || static_cast<std::size_t>(n) >= size) return false;
    BuildLevelPath(buffer, size, text);
    return true;
}

void WeaponBanks::Init() {
    for (int i = 0; i < kWeaponBankSlots; ++i) {
        // The slot is overwritten without releasing its records, which is why Shutdown unloads the
        // slots before it calls this.
        g_slots[i] = WeaponBankSlot{};
        g_wanted[i] = -1;
        sm_slotConsoleSize[i] = 0;
    }
    GetLoaderServices().readWeaponBank = LoaderReadWeaponBank;
}

WeaponBankSlot* WeaponBanks::Slot(int slot) { return ValidSlot(slot) ? &g_slots[slot] : nullptr; }

int WeaponBanks::Load(int slot, int bank) {
    if (bank == -1) return -1;
    if (!ValidSlot(slot)) return 0;
    WeaponBankSlot& s = g_slots[slot];
    // A locked slot also answers 1, even if it is loading or holding another bank, so 1 does not
    // prove that this bank is in.
    if (s.loaded == bank || s.lock != 0) return 1;
    UnloadSlot(slot);
    s.lock = 1;
    s.requested = bank;
    if (ReadFile(slot, bank)) return 1;
    GiveUpRequest(s);
    return 0;
}

int WeaponBanks::LoadIfNeeded(int slot, int bank) {
    if (bank == -1) return -1;
    if (!ValidSlot(slot)) return 0;
    WeaponBankSlot& s = g_slots[slot];
    if (s.loaded == bank || s.lock != 0) return 1;
    UnloadSlot(slot);
    s.requested = bank;
    // Load repeats the tests, but the slot is now empty and its lock still 0, so it goes straight
    // on to read the file.
    return Load(slot, bank);
}

int WeaponBanks::RequestLoad(int slot, int bank) {
    // The request's target has eight bits for the bank.
    if (!ValidSlot(slot) || bank < 0 || bank > 0xFF) return 0;
    WeaponBankSlot& s = g_slots[slot];
    // Zero means that no new request was made, which includes a bank that is already loaded or on
    // its way.
    if (s.loaded == bank || s.requested == bank || s.lock != 0) return 0;
    UnloadSlot(slot);
    // Lock and request are set before queueing because the loader thread may start at once; set
    // later, they could overwrite what a finished Read left behind.
    s.lock = 1;
    s.requested = bank;
    char name[32];
    RequestName(name, bank);
    const std::uintptr_t target = WeaponBankTarget(slot, bank);
    if (!IsLoadRequestQueued(eClumpBank, name, target) && !IsLoadRequestActive(eClumpBank, target) &&
        !QueueLoadRequest(eClumpBank, name, target)) {
        GiveUpRequest(s);
        return 0;
    }
    return 1;
}

int WeaponBanks::FindSlotOfBank(int bank) {
    // An unloaded slot holds -1, so asking for bank -1 finds the first empty slot.
    for (int i = 0; i < kWeaponBankSlots; ++i)
        if (g_slots[i].loaded == bank) return i;
    return -1;
}

bool WeaponBanks::IsRequested(int bank) {
    for (const WeaponBankSlot& s : g_slots)
        if (s.requested == bank) return true;
    return false;
}

bool WeaponBanks::IsSlotRequested(int slot, int bank) { return ValidSlot(slot) && g_slots[slot].requested == bank; }

void WeaponBanks::Read(RwStream* stream, int slot, int bank) {
    if (!ValidSlot(slot)) return;
    WeaponBankSlot& s = g_slots[slot];
    char name[48];
    std::snprintf(name, sizeof name, "weapon bank %d (slot %d)", bank, slot);
    BankRecordTable table = TableOf(s);
    RwGodStream in(stream, name);
    BankFileTarget target;
    target.table = &table;
    target.window = &s.window;
    // The slot number travels as the user value and comes back to OnSubAssetCreated, which enters
    // each new sub-record in that slot's table.
    target.noteSubRecord = OnSubAssetCreated;
    target.user = static_cast<std::uintptr_t>(slot);
    target.name = name;
    const BankFileResult r = ReadBankFile(in, target);
    // The slot counts as loaded whatever the counts in r say. The lock goes last, since Load and
    // RequestLoad keep away while it is set; a player weapon's hold outlives the read.
    s.loaded = bank;
    s.requested = -1;
    if ((s.lock & kWeaponBankHolderLock) == 0) s.lock = 0;
    HostLog("weapon banks: bank %d is in slot %d: %d models made, %d already loaded, %d refused\n", bank, slot,
            r.models, r.passedOver, r.refused);
}

void WeaponBanks::UnloadSlot(int slot) {
    if (!ValidSlot(slot)) return;
    WeaponBankSlot& s = g_slots[slot];
    if (s.loaded == -1) return;
    // As for the clump banks, nothing drawn still reads the window.
    BankRecordTable table = TableOf(s);
    // The records are released while the window they were read into is still in use, and only then
    // is it emptied.
    table.ReleaseAll(false);
    s.window.Empty();
    s.loaded = -1;
    table.Clear();
}

void WeaponBanks::Reset() {
    for (int i = 0; i < kWeaponBankSlots; ++i) {
        // UnloadSlot returns early on an empty slot and leaves request and lock alone, so both are
        // cleared here, holds included. Windows, budget and wanted banks survive.
        UnloadSlot(i);
        g_slots[i].requested = -1;
        g_slots[i].lock = 0;
    }
}

void WeaponBanks::Shutdown() {
    for (int i = 0; i < kWeaponBankSlots; ++i) UnloadSlot(i);
    Init();
}

int WeaponBanks::FindFreeEntry(int slot) { return ValidSlot(slot) ? TableOf(g_slots[slot]).FindFree() : -1; }

bool WeaponBanks::AddAsset(int slot, GodID id, std::uint32_t type) {
    return ValidSlot(slot) && TableOf(g_slots[slot]).Add(id, type);
}

bool WeaponBanks::OnSubAssetCreated(std::uintptr_t slot, GodID id, int type) {
    return AddAsset(static_cast<int>(slot), id, static_cast<std::uint32_t>(type));
}

void WeaponBanks::SetSlotMemory(int slot, std::uint8_t* address) {
    if (!ValidSlot(slot)) return;
    g_slots[slot].window = WindowAt(address, HostSize(sm_slotConsoleSize[slot]));
}

void WeaponBanks::SetMemoryBase(std::uint8_t* address) {
    if (!address) {
        // The budget goes with the memory, so SetBudget has to run again before the next base
        // address.
        for (int i = 0; i < kWeaponBankSlots; ++i) {
            g_slots[i].window = BankWindow{};
            sm_slotConsoleSize[i] = 0;
        }
        return;
    }
    std::uint8_t* start = address;
    for (int i = 0; i < kWeaponBankSlots; ++i) {
        const std::uint32_t size = HostSize(sm_slotConsoleSize[i]);
        g_slots[i].window = WindowAt(start, size);
        // The next share starts after the full size of this one, not after its rounded window.
        start += size;
    }
}

void WeaponBanks::SetBudget(std::uint32_t consoleBytes) {
    // Each slot gets a third, rounded down to a multiple of 32: 100000 gives 33333, then 33312 per
    // slot and 99936 in total. Anything below 96 leaves the slots with nothing.
    for (std::uint32_t& size : sm_slotConsoleSize) size = (consoleBytes / 3) & ~std::uint32_t{31};
}

std::uint32_t WeaponBanks::TotalBudget() {
    std::uint32_t total = 0;
    for (std::uint32_t size : sm_slotConsoleSize) total += size;
    return total;
}

int WeaponBanks::WantedBank(int slot) { return ValidSlot(slot) ? g_wanted[slot] : -1; }

void WeaponBanks::SetWantedBank(int slot, int bank) {
    if (ValidSlot(slot)) g_wanted[slot] = bank;
}

void WeaponBanks::RecordWantedBank(int bankSlot, int bank) {
    if (bankSlot != -1) {
        SetWantedBank(bankSlot, bank);
        return;
    }
    for (int i = 0; i < kWeaponBankSlots; ++i) {
        // Without a given slot, the bank takes the first place still at -1. If all are taken it is
        // dropped without notice, and a bank recorded twice this way takes two places.
        if (g_wanted[i] == -1) {
            g_wanted[i] = bank;
            return;
        }
    }
}
