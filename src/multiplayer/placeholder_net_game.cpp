/*
 * Puts a game with no transport straight into the hosting or joined state, by resetting it,
 * running the usual host() or join() and then setting state and link by hand.
 */
#include "multiplayer/placeholder_net_game.h"

#include "tnet/net_game_session_management.h"
#include "tnet/player_mask.h"

#include <cstring>

void cPlaceholderNetGame::fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) {
    if (block) std::memset(block, 0, length);
}

void cPlaceholderNetGame::startHosting(const char* playerName) {
    reset();
    sNetGameSettings settings;
    settings.playerName = playerName;
    settings.maxPlayers = 16;
    settings.gameType = 1;
    host(settings);
    m_state = eNetStateHosting;
    if (m_session) m_session->becomeHost();
    setLinkUp(true);
}

void cPlaceholderNetGame::startAsClient() {
    reset();
    sNetGameSettings settings;
    settings.playerName = "Player";
    join(settings, ServerRecord{});
    m_state = eNetStateJoined;
    setLinkUp(true);
}

void cPlaceholderNetGame::setPlayers(std::uint16_t players, int localIndex) {
    if (!m_session) return;
    for (int i = 0; i < kNetMaxPlayers; ++i)
        if (players & PlayerBit(i)) m_session->setLocalIndex(i);
    // Comes last, because the loop has passed every player's index through the same setter and the
    // local one must stand.
    m_session->setLocalIndex(localIndex);
}

