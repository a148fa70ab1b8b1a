/*
 * Zeroes RestartCount and sets up the clock and asset pools at start, counts each restart, and
 * frees the pools before the clock at shutdown.
 */
#include "framework/module_lists.h"

#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"

int StartList() {
    RestartCount = 0;
    ClockReset();
    GodAssetPoolsInit();
    return 1;
}

void RestartList() {
    ++RestartCount;
    GodAssetStampTime();
    ClockRestart();
}

void ShutdownList() {
    GodAssetPoolsShutdown();
    LevelSurfaceTableFree();
    ClockShutdown();
}
