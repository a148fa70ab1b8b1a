#include "shell/front_end.h"

#include "core/host_log.h"
#include "multiplayer/net_game_session.h"
#include "ui/exit_flags.h"

namespace {
int g_runs = 0;
}

void FrontEndRun() {
    ++g_runs;
    if (g_runs == 1) {
        HostLog("front end: hosting a game\n");
        GetNetGameSession().hostPlaceholderGame();
    } else {
        HostLog("front end: leaving for the boot program\n");
        ExitToBootProgram = 1;
    }
    FrontEndEndHook();
}

void FrontEndEndHook() {}

int FrontEndRunCount() { return g_runs; }
