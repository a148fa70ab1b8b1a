/*
 * Forwards plain function calls to the shared network session, game flow and debug console
 * objects, so callers need none of their headers. It keeps no state of its own; start, per-frame
 * update and stop all act on the same session.
 */
#include "core/network_front_end_hooks.h"

#include "multiplayer/net_debug_console.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "tnet/net_log.h"

// Placeholder bodies until the front-end hooks are built in full.
void NetworkFrontEndStart() {
    // Set before the session starts, so log lines written during start already reach the console.
    SetNetLogHandler(NetLogToConsole);
    GetNetGameSession().start();
}
void NetworkFrontEndStop() { GetNetGameSession().stop(); }
void NetworkFrontEndUpdate(float frameTime) { GetNetGameSession().update(frameTime); }
void NetLogToConsole(const char* text) { cNetDebugConsole::get().addLine(text, 2); }
void NetDebugConsoleDraw() { cNetDebugConsole::get().draw(); }
void NetFlowLoadingLevel() { GetNetGameFlow().enterLoadingLevel(); }
void NetFlowLevelReady() { GetNetGameFlow().updateLoadingLevel(); }
void NetQuitGame() { GetNetGameSession().quitGame(); }
void NetFlowRestartRound() { GetNetGameFlow().enterGame(); }
void NetLeaveGame() { GetNetGameSession().leaveGame(); }
