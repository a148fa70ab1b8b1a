#include "framework/module_lists.h"

#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "god/god_database.h"

int StartList() {
    RestartCount = 0;
    ClockReset();
    GodAssetPoolsInit();
    return 1;
}

void RestartList() {
    ++RestartCount;
    ClockRestart();
}

void ShutdownList() {
    GodAssetPoolsShutdown();
    ClockShutdown();
}
