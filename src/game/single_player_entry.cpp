/*
 * Runs one single-player game from entry to hand-back. The host record pointer is read first,
 * because the game main later tests it and passes the record on as the settings record. A failed
 * start-up goes through the same shut-down as a finished game but skips the hand-back, and the
 * result becomes the exit code.
 */
#include "game/single_player_entry.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/loader_thread.h"
#include "game/engine_start.h"
#include "game/entry_platform_setup.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "game/iop_modules.h"
#include "game/platform_settings.h"
#include "singleplayer/startup/host_record.h"

int SinglePlayerMain() {
    SinglePlayer::ReadHostRecordPointer();
    EntryPlatformSetup();
    return SinglePlayerGameMain() ? 0 : 1;
}

bool SinglePlayerGameMain() {
    InstallGameHooks();
    PlatformSettings& ps = GetPlatformSettings();
    ps.cheatFlags = SinglePlayer::CheatFlags();
    // Without a host record the settings record stays as it was.
    if (SinglePlayer::HostRecord()) {
        // The sound's start-up reads the speaker mode from it.
        SetSettingsRecord(SinglePlayer::HostRecord());
        ps.hostSettingsRecord = reinterpret_cast<std::uintptr_t>(SinglePlayer::HostRecord());
        HostLog("Cheatflags Address %x\n", SinglePlayer::CheatFlagsAddress());
    }
    if (!StartUp()) {
        HostLog("start-up failed: leaving\n");
        SinglePlayerShutDown();
        return false;
    }
    PlayGame();
    SinglePlayerShutDown();
    SinglePlayer::HostHandBack();
    return true;
}

void SinglePlayerShutDown() {
    EngineShutdown();
    StopIopModules();
    DeleteStartUpSemaphores();
    HeapSemaphoreDelete();
}
