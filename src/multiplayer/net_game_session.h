#pragma once
// The one network game session of the multiplayer program. (Placeholder:
// no network play yet; a session is "connected" once the placeholder front
// end hosts one, so a game can be played through.)

#include <cstdint>

class cNetGame;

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

    // The session's network game, none while no game exists.
    cNetGame* netGame() const { return m_netGame; }

    // Placeholder controls: what the front end and the tests set.
    void hostPlaceholderGame();
    // Joins as a client (player 1 of two).
    void joinPlaceholderGame();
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
    cNetGame* m_netGame = nullptr;
};

cNetGameSession& GetNetGameSession();
