// Hosting and joining: the two blocking session operations that connect
// this console to a networked game.

#include "multiplayer/net_game_session.h"

#include "core/loc_text.h"
#include "core/settings_record.h"
#include "multiplayer/net_address_text.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_page_step.h"
#include "platform/kernel/clock_source.h"
#include "tnet/net_connection.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_time.h"
#include "tnet/udp_net_game.h"

#include <cstdio>

namespace {

using SM = cNetGameSessionManagement;

// The player's name as the profile has it; the session's own without one.
const char* RecordName(const char* own) {
    // Both a missing record and an empty name in it fall back to the caller's name.
    const SettingsRecord* record = GetSettingsRecord();
    return record && record->playerName[0] ? record->playerName : own;
}

}  // namespace

// Gives the text key for a join stage. Stages without a text give an empty string and not null,
// because joinGame tests the first character to decide whether to clear the status line.
const char* cNetGameSession::JoinStageKey(int stage) {
    switch (stage) {
        case SM::eWaitingJoinBegin:
            return "WAITING_JOIN_BEGIN";
        case SM::eWaitingDetailsAck:
            return "WAITING_DETAILS_ACK";
        case SM::eWaitingPeerDetails:
            return "WAITING_PEER_DETAILS";
        case SM::eWaitingPeerConnections:
        case SM::eWaitingPeerKicks:
            return "WAITING_PEER_CONNECTIONS";
        case SM::eWaitingJoinDone:
            return "WAITING_JOIN_DONE";
        default:
            return "";
    }
}

// Maps 4 players to option 1, 8 to option 2 and everything else to option 4. MaxPlayersOfOption
// goes back the same way, so 16 becomes 4 and then 16 again, while a size such as 12 would come
// back as 16.
int cNetGameSession::SessionSizeOption(int maxPlayers) { return maxPlayers == 4 ? 1 : maxPlayers == 8 ? 2 : 4; }

int cNetGameSession::MaxPlayersOfOption(int option) { return option == 1 ? 4 : option == 2 ? 8 : 16; }

// Blocks until the request to host has been settled. Success shows only in the session's state,
// since nothing is returned: m_hosting is set and the flow gets its settings, round and map only
// once the network game reports that it is hosting.
void cNetGameSession::hostGame(int mapIndex, int maxPlayers, const char* sessionName, int argument) {
    m_joinStatus[0] = '\0';
    if (!m_netGame) return;
    GetNetConnection();
    sNetGameSettings host;
    host.playerName = RecordName(m_profileName);
    ParseAddressText(GetLocalIpAddress(), host.address);
    host.port = NetHostPort();
    host.maxPlayers = static_cast<std::uint8_t>(maxPlayers);
    host.sessionName = sessionName;
    host.isPublic = static_cast<std::uint8_t>(argument ? 1 : 0);
    host.gameType = static_cast<std::uint8_t>(m_menuSettings.gameType);
    host.gameVariant = static_cast<std::uint8_t>(m_menuSettings.word1);
    host.teamBalancing = static_cast<std::uint8_t>(m_menuSettings.teamBalancing);
    host.friendlyFire = static_cast<std::uint8_t>(m_menuSettings.friendlyFire);
    host.mapIndex = static_cast<std::uint8_t>(mapIndex);
    m_netGame->host(host);
    // host() only starts the request; the state can move on because each pass pumps the network.
    // The page step and the wait for the vertical blank keep the screen running meanwhile.
    while (m_netGame->state() == eNetStateHostRequested) {
        pumpNetwork(GetNetTimeMs(), true, false);
        NetPageStep();
        ClockSourceWaitVBlank();
    }
    // A failed request leaves the role flags and the game flow as they were.
    if (m_netGame->state() != eNetStateHosting) return;
    m_client = false;
    m_hosting = true;
    // A copy, so clearing the limits below does not alter what the player chose in the menu.
    sNetSessionSettings settings = m_menuSettings;
    // With word1 set the game is run without a time or score limit, whatever the menu says.
    if (settings.word1) {
        settings.timeLimit = 0;
        settings.scoreLimit = 0;
    }
    settings.word12 = 0;
    cNetGameFlow& flow = GetNetGameFlow();
    flow.installSettings(settings);
    flow.setRoundNumber(0);
    flow.setMap(mapIndex);
    m_gameType = settings.gameType;
    m_hostEnded = false;
    m_autoTeam = 1;
}

// Blocks until the join succeeds or fails. It returns 1 when joined; otherwise it returns 0 and,
// if failure is not null, stores a reason there. That reason is 10 when there is no network game
// or the session is closed, else the one the network game gives.
int cNetGameSession::joinGame(int argument, const ServerRecord& server, int* failure) {
    if (!m_netGame) {
        if (failure) *failure = 10;
        return 0;
    }
    cNetGameFlow& flow = GetNetGameFlow();
    // Set before the first pump, so the flow is already waiting when messages begin to arrive.
    flow.setWaitingForLoadDirective(true);
    sNetGameSettings join;
    join.playerName = RecordName(m_profileName);
    ParseAddressText(GetLocalIpAddress(), join.address);
    join.isPublic = static_cast<std::uint8_t>(argument ? 1 : 0);
    m_netGame->join(join, server);
    m_client = true;
    m_hosting = false;
    for (;;) {
        const SM* sm = m_netGame->session();
        // No session counts as closed, so the loop ends instead of waiting for a stage that cannot
        // come.
        const int stage = sm ? sm->clientStage() : SM::eClosed;
        if (stage == SM::eJoined) break;
        if (stage == SM::eClosed) {
            if (failure) *failure = 10;
            return 0;
        }
        pumpNetwork(GetNetTimeMs(), true, false);
        if (m_netGame->error()) {
            // The reason is read before closeAndReset puts the network game back to its start.
            if (failure) *failure = m_netGame->reason();
            m_netGame->closeAndReset();
            return 0;
        }
        // The session is fetched again because the pump above may have moved the stage on or ended
        // the session.
        const char* key = JoinStageKey(m_netGame->session() ? m_netGame->session()->clientStage() : SM::eClosed);
        if (*key)
            std::snprintf(m_joinStatus, sizeof m_joinStatus, "%s", LocText(key).c_str());
        else
            m_joinStatus[0] = '\0';
        NetPageStep();
        // One vertical blank a pass: time moves, so the library's time-outs end a stuck join.
        ClockSourceWaitVBlank();
    }
    m_gameType = server.gameType;
    // The size and game type come from the server's record, not from this console's menu; a server
    // for 8 players gives option 2.
    m_sessionSize = SessionSizeOption(server.maxPlayers);
    m_hostEnded = false;
    // Team 1 means none chosen yet, which leaves the choice to the host at the first spawn.
    m_autoTeam = m_spawnTeam = m_teamChoice = 1;
    return 1;
}
