#include "shell/front_end.h"

#include "core/host_log.h"
#include "multiplayer/net_game_session.h"
#include "ui/exit_flags.h"

namespace {

int g_runs = 0;
int g_hosted = 0;
int g_toHost = 1;

}  // namespace

void FrontEndRun() {
    ++g_runs;
    if (g_hosted < g_toHost) {
        ++g_hosted;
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
int FrontEndGamesHosted() { return g_hosted; }
void FrontEndSetGamesToHost(int games) { g_toHost = games < 1 ? 1 : games; }

void FrontEndReset() {
    g_runs = 0;
    g_hosted = 0;
}
