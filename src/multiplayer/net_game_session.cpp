#include "multiplayer/net_game_session.h"

#include "multiplayer/net_game_flow.h"
#include "tnet/net_game.h"

namespace {
cNetGame g_placeholderGame;
}

void cNetGameSession::start() {
    m_started = true;
    GetNetGameFlow().reset();
}

void cNetGameSession::stop() {
    disconnect();
    m_started = false;
}

void cNetGameSession::update(float frameTime) {
    ++m_updates;
    m_lastFrameTime = frameTime;
}

void cNetGameSession::quitGame() { GetNetGameFlow().reset(); }

void cNetGameSession::leaveGame() { GetNetGameFlow().reset(); }

void cNetGameSession::disconnect() {
    m_connected = false;
    m_hosting = false;
    m_netGame = nullptr;
}

bool cNetGameSession::isConnected() const { return m_connected; }

void cNetGameSession::pumpNetwork(std::uint32_t, bool, bool) {}

void cNetGameSession::requestSpawnPoint() {}

void cNetGameSession::hostPlaceholderGame() {
    m_connected = true;
    m_hosting = true;
    g_placeholderGame.setNetworkUp(true);
    g_placeholderGame.setPlayers(1, 0);
    m_netGame = &g_placeholderGame;
}

void cNetGameSession::joinPlaceholderGame() {
    m_connected = true;
    m_hosting = false;
    g_placeholderGame.setNetworkUp(true);
    g_placeholderGame.setPlayers(3, 1);
    m_netGame = &g_placeholderGame;
}

cNetGameSession& GetNetGameSession() {
    static cNetGameSession session;
    return session;
}
