#pragma once
// The network game object of a session. (Placeholder: the network library
// is not built yet; only the network-up query and the players exist.)

#include <cstdint>

class cNetGame {
public:
    virtual ~cNetGame() = default;
    // The flag kept by the last network check; 1 when the object is created.
    virtual bool isNetworkUp() const { return m_networkUp; }
    void setNetworkUp(bool up) { m_networkUp = up; }

    // The session's players (bit i for player i) and this console's index.
    std::uint16_t playerMask() const { return m_playerMask; }
    int localPlayerIndex() const { return m_localPlayerIndex; }
    void setPlayers(std::uint16_t mask, int localPlayerIndex) {
        m_playerMask = mask;
        m_localPlayerIndex = localPlayerIndex;
    }

private:
    bool m_networkUp = true;
    std::uint16_t m_playerMask = 1;
    int m_localPlayerIndex = 0;
};
