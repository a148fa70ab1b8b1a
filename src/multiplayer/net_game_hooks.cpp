/*
 * Connects the network library to the game: cNetGameSession::start installs these callbacks before
 * it binds a net game, so the host test and the leave handler are in place by then.
 */
#include "multiplayer/net_game_hooks.h"

#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_message_rows.h"
#include "multiplayer/net_game_session.h"
#include "tnet/game_message_table.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_messenger.h"

void NetHostEndedGame() {
    cNetGameFlow& flow = GetNetGameFlow();
    if (flow.getState() == cNetGameFlow::eLoadingLevel)
        GetNetGameSession().flagHostEnded();
    else
        flow.enterEndScores();
}

void InstallNetGameHooks() {
    SetNetIsHostQuery(IsHost);
    SetGameMessageHostQuery(IsHost);
    SetNetHostEndedHandler(NetHostEndedGame);
    InstallGameMessageRows();
}
