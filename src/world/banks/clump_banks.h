#pragma once
// Clump banks: the models of one stretch of a level, streamed in as a whole
// (one bank at a time) from "Clumps\cbank_NN.bin" in the level's folder,
// on the loader thread or inside the level's game data. Their engine
// objects live in the clump bank window of the level memory block, and
// every record a bank makes is noted so that the bank unloads as a whole.

#include "world/banks/bank_record_table.h"
#include "world/banks/bank_window.h"

#include <cstddef>
#include <cstdint>

struct RwStream;

constexpr int kClumpBankRecords = 64;

class ClumpBanks {
public:
    // Start hook: nothing loaded, no window, no default bank; the loader
    // thread's clump bank job is wired up.
    static void Init();
    // Per frame (and while the loader's requests are cancelled): the unload
    // the loader thread asked for.
    static void Update();
    // -1 for bank -1; 1 when the bank is loaded already; otherwise the
    // current bank is unloaded and the file read now: 1, or 0 when the file
    // cannot be opened.
    static int Load(int bank);
    static int LoadIfNeeded(int bank);
    // Queues the bank for the loader thread (which unloads the current one
    // first and posts "ClumpBankLoaded"); queued clump banks not being
    // served are dropped. 1 when the bank is loaded or on its way; 0 for a
    // negative bank (other than -1 with none loaded) and when the request
    // cannot be queued.
    static int RequestLoad(int bank);
    static bool IsLoaded(int bank) { return bank == sm_current; }
    static bool AnyLoaded() { return sm_current != -1; }
    // Reads a bank from the stream (the file, or game data); the bank is
    // then the current one.
    static void Read(RwStream* stream, int bank);
    static void Unload();
    // Restart hook: unloads.
    static void Shutdown();
    // Shutdown hook: unloads and forgets the window.
    static void Reset();

    static int FindFreeSlot();
    static bool AddAsset(GodID id, std::uint32_t type);
    // The sub-record note of bank models (user word 0).
    static bool OnSubAssetCreated(std::uintptr_t user, GodID id, int type);

    // The window starts at the address rounded up to 32 (none: no window);
    // it holds the size set by the level, less what the rounding took.
    static void SetMemory(std::uint8_t* address);
    // The level's clump bank memory in console bytes; the window is that
    // many times the level memory's host scale.
    static void SetWindowSize(std::uint32_t consoleBytes);
    static std::uint32_t WindowConsoleSize() { return sm_windowConsoleSize; }
    static std::uint32_t WindowHostSize();
    static const BankWindow& Window() { return sm_window; }
    static const BankRecordTable& Table();

    static int Current() { return sm_current; }
    // Set by the loader thread when it waits for the current bank to go.
    static bool UnloadPending();

    // The bank the level starts with (-1 none).
    static int DefaultClumpBank;

private:
    static int sm_current;
    static std::uint32_t sm_windowConsoleSize;
    static BankWindow sm_window;
};

// "Clumps\cbank_NN.bin" in the current level's folder, upper-cased; false
// when it does not fit.
bool ClumpBankPath(char* buffer, std::size_t size, int bank);
// Copies src up to its first '.' (or its end) and terminates dst, which
// holds size bytes.
void StripExtension(char* dst, std::size_t size, const char* src);
