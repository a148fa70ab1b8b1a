#pragma once
// The one network game session of the multiplayer program. (Placeholder:
// no network play yet; a session is "connected" once the placeholder front
// end hosts one, so a game can be played through.)

#include <cstdint>

class cNetGame;
class cNetMessenger;
class cPlaceholderNetGame;

class cNetGameSession {
public:
    void start();
    void stop();
    void update(float frameTime);
    void quitGame();
    void leaveGame();
    void disconnect();
    bool isConnected() const;
    void pumpNetwork(std::uint32_t netTimeMs, bool send, bool wait);
    void requestSpawnPoint();

    // The session's network game and its game-message channel, none while
    // no game exists.
    cNetGame* netGame() const { return m_netGame; }
    cNetMessenger* messenger() const;
    // The players of the session (bit i for player i) and this console's index.
    std::uint16_t playerMask() const { return m_playerMask; }
    int getLocalPlayerIndex() const { return m_localPlayerIndex; }
    // The host ended the game for this console while a level was loading.
    void flagHostEnded() { m_hostEnded = true; }
    bool hostEnded() const { return m_hostEnded; }

    // Placeholder controls: what the front end and the tests set.
    void hostPlaceholderGame();
    // Joins as a client (player 1 of two).
    void joinPlaceholderGame();
    void setPlayers(std::uint16_t mask, int localPlayerIndex) {
        m_playerMask = mask;
        m_localPlayerIndex = localPlayerIndex;
    }
    cPlaceholderNetGame& placeholderGame();
    bool isStarted() const { return m_started; }
    bool isHosting() const { return m_hosting; }
    int updateCount() const { return m_updates; }
    float lastFrameTime() const { return m_lastFrameTime; }

private:
    int m_updates = 0;
    float m_lastFrameTime = 0.0f;
    bool m_started = false;
    bool m_hosting = false;
    bool m_connected = false;
    bool m_hostEnded = false;
    std::uint16_t m_playerMask = 1;
    int m_localPlayerIndex = 0;
    cNetGame* m_netGame = nullptr;
};

cNetGameSession& GetNetGameSession();
