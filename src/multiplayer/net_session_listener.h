#pragma once
// What the game does when the network session reports players joining and
// leaving and the session closing. (Least form: a log line and a record;
// avatars, scores and the game flow come with the multiplayer game.)

#include "tnet/net_game_listener.h"

#include <cstdint>

class cNetGameSessionListener final : public cNetGameListener {
public:
    void onPlayerJoined(int player) override;
    void onPlayerRemoved(int player) override;
    // Forgets the last applied player-state sequence numbers.
    void onSessionClosed() override;

    std::uint16_t joinedPlayers() const { return m_joined; }
    int closedCount() const { return m_closed; }
    // Network time of the player's last game message; 0 after it joined.
    std::int32_t messageTime(int player) const;

private:
    std::uint16_t m_joined = 0;
    int m_closed = 0;
    std::int32_t m_messageTime[16] = {};
};
