/*
 * Keeps at most one clump bank in memory and swaps it as a whole. Load reads a file on the calling
 * thread, while RequestLoad queues it for the loader thread; both end in Read, which fills the
 * shared table and window. Read does not unload, so the previous bank has to be gone before it
 * runs. SetWindowSize must come before SetMemory, which takes the window's size from it.
 */
#include "world/banks/clump_banks.h"

#include "core/host_log.h"
#include "framework/game_data_command.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "platform/rw/rw_stream.h"
#include "world/banks/bank_file.h"

#include <cstdio>

// The clump banks are one static system, started and stopped by its module hooks.
int ClumpBanks::DefaultClumpBank = -1;
int ClumpBanks::sm_current = -1;
std::uint32_t ClumpBanks::sm_windowConsoleSize = 0;
BankWindow ClumpBanks::sm_window;

namespace {

// The static clump banks' fixed record table.
BankRecordEntry g_records[kClumpBankRecords];
BankRecordTable g_table(g_records, kClumpBankRecords);

// The queue name carries no folder, and the job does not use it: it builds its own path from the
// bank number. Bank 7 is queued as cbank_07.bin.
void RequestName(char (&name)[32], int bank) { std::snprintf(name, sizeof name, "cbank_%02d.bin", bank); }

// The loader thread's clump bank job: the main thread has unloaded the
// previous bank by now.
void LoaderReadClumpBank(int bank) {
    char path[256];
    if (!ClumpBankPath(path, sizeof path, bank)) return;
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
    if (!stream) {
        HostLog("clump banks: %s cannot be opened\n", path);
        return;
    }
    ClumpBanks::Read(stream, bank);
    RwStreamClose(stream, nullptr);
}

}  // namespace

bool ClumpBankPath(char* buffer, std::size_t size, int bank) {
    char file[32];
    std::snprintf(file, sizeof file, "Clumps\\cbank_%02d.bin", bank);
    return LevelPathFormat(buffer, size, file);
}

// A longer name is cut to size - 1 characters: "abcdef" into 4 bytes gives "abc". A null src gives
// an empty string.
void StripExtension(char* dst, std::size_t size, const char* src) {
    if (!dst || size == 0) return;
    std::size_t i = 0;
    for (; src && src[i] && src[i] != '.' && i + 1 < size; ++i) dst[i] = src[i];
    dst[i] = '\0';
}

void ClumpBanks::Init() {
    g_table.Clear();
    DefaultClumpBank = -1;
    sm_current = -1;
    sm_window = BankWindow{};
    sm_windowConsoleSize = 0;
    LoaderSetClumpBankUnloadRequested(false);
    LoaderServices& loader = GetLoaderServices();
    loader.levelUsesClumpBanks = [] { return LevelMapName() != nullptr; };
    loader.clumpBankLoaded = AnyLoaded;
    loader.readClumpBank = LoaderReadClumpBank;
    loader.clumpBanksUpdate = Update;
}

void ClumpBanks::Update() {
    if (UnloadPending()) Unload();
}

bool ClumpBanks::UnloadPending() { return LoaderClumpBankUnloadRequested(); }

int ClumpBanks::Load(int bank) {
    if (bank == -1) return -1;
    if (bank == sm_current) return 1;
    // The old bank goes before the new file is tried, so a file that cannot be opened leaves no
    // bank loaded.
    Unload();
    char path[256];
    if (!ClumpBankPath(path, sizeof path, bank)) return 0;
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
    if (!stream) {
        HostLog("clump banks: %s cannot be opened\n", path);
        return 0;
    }
    Read(stream, bank);
    RwStreamClose(stream, nullptr);
    return 1;
}

int ClumpBanks::LoadIfNeeded(int bank) {
    if (bank == -1) return -1;
    if (bank == sm_current) return 1;
    Unload();
    return Load(bank);
}

int ClumpBanks::RequestLoad(int bank) {
    if (bank == sm_current) return 1;
    // A negative target is the loader's mark of a weapon bank.
    if (bank < 0) return 0;
    char name[32];
    RequestName(name, bank);
    const auto target = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(bank));
    // Checked before the drop below, so asking for the same bank again keeps its place in the
    // queue instead of dropping and queueing it anew.
    if (IsLoadRequestQueued(eClumpBank, name, target) || IsLoadRequestActive(eClumpBank, target)) return 1;
    LoaderDropClumpBankRequests();
    return QueueLoadRequest(eClumpBank, name, target) ? 1 : 0;
}

void ClumpBanks::Read(RwStream* stream, int bank) {
    char name[32];
    std::snprintf(name, sizeof name, "clump bank %d", bank);
    RwGodStream in(stream, name);
    BankFileTarget target;
    target.table = &g_table;
    target.window = &sm_window;
    target.noteSubRecord = OnSubAssetCreated;
    target.name = name;
    const BankFileResult r = ReadBankFile(in, target);
    // Set whatever the counts say, since a bank that came in partly still has records and window
    // memory for Unload to give back.
    sm_current = bank;
    HostLog("clump banks: bank %d is in: %d models made, %d already loaded, %d refused; %u of %u window bytes\n", bank,
            r.models, r.passedOver, r.refused, static_cast<unsigned>(sm_window.used),
            static_cast<unsigned>(sm_window.size));
}

void ClumpBanks::Unload() {
    if (sm_current == -1) return;
    // The stand-in draws as it is told, so no transfer still reads the
    // window: there is nothing to drain before its memory goes.
    const int released = g_table.ReleaseAll(true);
    HostLog("clump banks: bank %d is unloaded: %d records released\n", sm_current, released);
    // The window is emptied after the records are released, because their engine objects lie in
    // it.
    sm_window.Empty();
    LoaderSetClumpBankUnloadRequested(false);
    sm_current = -1;
    g_table.Clear();
}

void ClumpBanks::Shutdown() { Unload(); }

void ClumpBanks::Reset() {
    Unload();
    sm_window = BankWindow{};
    sm_windowConsoleSize = 0;
}

int ClumpBanks::FindFreeSlot() { return g_table.FindFree(); }

bool ClumpBanks::AddAsset(GodID id, std::uint32_t type) { return g_table.Add(id, type); }

// False, for a full table or the id (0, 0), makes the bank model pass that part over instead of
// creating a record the bank could not release.
bool ClumpBanks::OnSubAssetCreated(std::uintptr_t, GodID id, int type) {
    return AddAsset(id, static_cast<std::uint32_t>(type));
}

void ClumpBanks::SetMemory(std::uint8_t* address) {
    sm_window = BankWindow{};
    if (!address) return;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    // An address of 0x1005 rounds up to 0x1020 and loses 27 bytes, so a share of 1000 bytes leaves
    // a window of 973.
    const std::uintptr_t rounded = (at + 31) & ~std::uintptr_t{31};
    const std::uint32_t size = WindowHostSize();
    const auto lost = static_cast<std::uint32_t>(rounded - at);
    sm_window.base = reinterpret_cast<std::uint8_t*>(rounded);
    // The window stays inside the share it was given.
    sm_window.size = size > lost ? size - lost : 0;
}

void ClumpBanks::SetWindowSize(std::uint32_t consoleBytes) { sm_windowConsoleSize = consoleBytes; }

std::uint32_t ClumpBanks::WindowHostSize() {
    // Multiplied in 64 bits so that the product does not wrap at 32 bits before it is capped at
    // 0x40000000 (1 GiB).
    const std::uint64_t host = static_cast<std::uint64_t>(sm_windowConsoleSize) * kLevelMemoryHostScale;
    return host > 0x40000000u ? 0x40000000u : static_cast<std::uint32_t>(host);
}

const BankRecordTable& ClumpBanks::Table() { return g_table; }
