/*
 * Tracks the players in the session as a 16-bit mask, one bit per slot, which a join sets, a
 * removal clears and a closing session empties. Player indexes out of range are ignored.
 */
#include "multiplayer/net_session_listener.h"

#include "core/host_log.h"
#include "multiplayer/net_player_state.h"
#include "tnet/game_message_table.h"
#include "tnet/player_mask.h"

void cNetGameSessionListener::onPlayerJoined(int player) {
    if (!IsPlayerIndex(player)) return;
    HostLog("net: player %d joined\n", player);
    m_joined = static_cast<std::uint16_t>(m_joined | PlayerBit(player));
    m_messageTime[player] = 0;
}

void cNetGameSessionListener::onPlayerRemoved(int player) {
    if (!IsPlayerIndex(player)) return;
    HostLog("net: player %d left\n", player);
    // With players 0 to 2 joined the mask is 7; player 1 leaving makes it 5.
    m_joined = static_cast<std::uint16_t>(m_joined & ~PlayerBit(player));
    GetNetPlayerState(player).clear();
}

void cNetGameSessionListener::onSessionClosed() {
    HostLog("net: the session closed\n");
    ++m_closed;
    m_joined = 0;
    ClearPlayerStateSequences();
}

std::int32_t cNetGameSessionListener::messageTime(int player) const {
    return IsPlayerIndex(player) ? m_messageTime[player] : 0;
}
