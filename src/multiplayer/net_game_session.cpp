#include "multiplayer/net_game_session.h"

#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_hooks.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/placeholder_net_game.h"
#include "tnet/net_messenger.h"

namespace {

// Made on first use: its parts come from the network pools.
struct PlaceholderParts {
    PlaceholderParts() { RegisterNetPlayerStates(messenger); }
    cPlaceholderNetGame game;
    cNetMessenger messenger{&game};
};

PlaceholderParts& Parts() {
    static PlaceholderParts parts;
    return parts;
}

// A network game that is reset and asked to host, with its link up.
void Prepare(bool host) {
    cPlaceholderNetGame& game = Parts().game;
    game.reset();
    sNetGameSettings settings;
    settings.playerName = "Player";
    settings.maxPlayers = 16;
    settings.gameType = 1;  // deathmatch, the session start's default
    if (host)
        game.host(settings);
    else
        game.join(settings, ServerRecord{});
    game.setLinkUp(true);
}

}  // namespace

void cNetGameSession::start() {
    m_started = true;
    m_hostEnded = false;
    InstallNetGameHooks();
    GetNetGameFlow().reset();
}

cPlaceholderNetGame& cNetGameSession::placeholderGame() { return Parts().game; }

cNetMessenger* cNetGameSession::messenger() const { return m_netGame ? &Parts().messenger : nullptr; }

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
    Prepare(true);
    setPlayers(1, 0);
    m_netGame = &Parts().game;
}

void cNetGameSession::joinPlaceholderGame() {
    m_connected = true;
    m_hosting = false;
    Prepare(false);
    setPlayers(3, 1);
    m_netGame = &Parts().game;
}

cNetGameSession& GetNetGameSession() {
    static cNetGameSession session;
    return session;
}
