/*
 * Keeps the settings record handed over by the boot program and answers for it during the run.
 * ReadHostRecordPointer has to come first, since the cheat word, the game-start defaults and the
 * hand-back all choose their course by whether g_host is set.
 */
#include "singleplayer/startup/host_record.h"

#include "core/host_log.h"
#include "core/settings_record.h"
#include "platform/boot/boot_program.h"
#include "platform/iop/iop.h"
#include "platform/kernel/kernel.h"

#include <cstring>

namespace SinglePlayer {

namespace {

constexpr std::uint32_t kCheatWordOffset = 52;

// File scope: read once at entry and kept for the whole run, as the program's entry keeps it.
std::uint32_t g_hostAddress = 0;
// Points at memory the boot program placed; nothing here frees it. It is null exactly when
// g_hostAddress is 0 once the read is done.
SettingsRecord* g_host = nullptr;
std::uint32_t g_ownCheatFlags = 0;
std::int32_t g_slot40 = 0;

}  // namespace

void ReadHostRecordPointer() {
    g_hostAddress = BootReadHostWord();
    g_host = g_hostAddress ? static_cast<SettingsRecord*>(BootResolveAddress(g_hostAddress, sizeof(SettingsRecord)))
                           : nullptr;
    if (g_hostAddress && !g_host) {
        HostLog("host record: nothing placed at 0x%x; playing without a host\n", g_hostAddress);
        g_hostAddress = 0;
    }
}

std::uint32_t HostRecordAddress() { return g_hostAddress; }
SettingsRecord* HostRecord() { return g_host; }

std::uint32_t* CheatFlags() {
    // With a host, writes through this pointer change the host's own record. CheatFlagsAddress
    // gives 0 without one, though the pointer here is still usable.
    return g_host ? reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(g_host) + kCheatWordOffset)
                  : &g_ownCheatFlags;
}

std::uint32_t CheatFlagsAddress() { return g_host ? g_hostAddress + kCheatWordOffset : 0; }

void ProfileDefaults() {
    // The call below needs its leading colons, or this function would call itself. It runs before
    // the host's record is chosen, so that choice is the one that stands.
    g_slot40 = 0;
    ::ProfileDefaults();
    if (!g_host) return;
    SetSettingsRecord(g_host);
    const int level = g_host->levelIndex;
    if (level < kLowestHostLevel || level > kHighestHostLevel) {
        HostLog("host record: level %d is outside -1..38; nothing is loaded\n", level);
        // The record keeps the level; the game plays none.
        SetCurrentLevelSlot(-1);
    }
}

std::int32_t LevelTableSlot40() { return g_slot40; }

int HostHandBack() {
    if (!g_host) return 0;
    sceSifExitCmd();
    // The record's first word is the id of the thread to wake.
    std::int32_t thread = 0;
    std::memcpy(&thread, g_host, sizeof thread);
    WakeupThread(thread);
    SleepThread();
    return 0;
}

void ResetHostRecord() {
    g_hostAddress = 0;
    g_host = nullptr;
    g_ownCheatFlags = 0;
    g_slot40 = 0;
}

}  // namespace SinglePlayer
