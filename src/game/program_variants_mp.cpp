// The multiplayer program's table: the match's forms and its reaches into
// the network session, the network library and the online front end. Only
// mpgame links it.

#include "game/program_variants.h"

#include "game/game_main.h"
#include "game/hud_match_wiring.h"
#include "game/ingame_page_wiring.h"
#include "game/iop_modules.h"
#include "game/matchmaking_wiring.h"
#include "game/network_front_end_hooks.h"
#include "game/pause_update.h"
#include "game/session_wiring.h"
#include "game/ui_front_end_wiring.h"
#include "multiplayer/net_debug_console.h"
#include "multiplayer/net_game_session.h"
#include "tnet/net_time.h"

namespace {

// The multiplayer program's forms: no way out of a match at an end-level
// trigger, its next level restarts the system, stub movies, unscaled
// damage, a respawn that waits for the host's spawn point.
ProgramVariants MultiPlayerForms() {
    ProgramVariants v;
    v.program = "mpgame";
    v.startIop = StartIop;
    v.stopIop = StopIop;
    v.profileDefaults = nullptr;
    v.requestQuitAndLoadNextLevel = RequestQuitAndLoadNextLevel;
    v.endLevelAtTrigger = nullptr;
    v.runPendingEndAction = nullptr;
    v.restartGameSystem = RestartGameSystem;
    v.pauseUpdate = PauseUpdate;
    v.levelLoaded = IngamePagesLevelLoaded;
    v.frameMeter = nullptr;
    v.movieLayer = nullptr;
    v.playerBulletDamageFactor = nullptr;
    v.npcDamageFactor = nullptr;
    v.respawnLocalPlayer = SessionRespawnLocalPlayer;
    v.installNetworkWirings = [] {
        InstallMatchmakingWiring();
        InstallSessionWiring();
        InstallUiFrontEndWiring();
        // The HUD reads the match: timer, scores, flags, bomb bar, tags.
        InstallHudMatchWiring();
        // The in-game pages over the match: pause menu, overlays, legends.
        InstallIngamePageWiring();
        SetPauseDebugConsoleToggle([] { cNetDebugConsole::get().toggle(); });
    };
    v.networkStart = NetworkFrontEndStart;
    v.networkStop = NetworkFrontEndStop;
    v.networkUpdate = NetworkFrontEndUpdate;
    v.levelLoading = NetFlowLoadingLevel;
    v.levelReady = NetFlowLevelReady;
    v.leaveGame = NetLeaveGame;
    v.restartListBegin = NetQuitGame;
    v.restartListEnd = NetFlowRestartRound;
    v.shutdownPump = [] { GetNetGameSession().pumpNetwork(GetNetTimeMs(), true, false); };
    v.levelNames = nullptr;
    v.levelCount = 0;
    return v;
}

}  // namespace

void RegisterMultiPlayerVariants() { GetProgramVariants() = MultiPlayerForms(); }
