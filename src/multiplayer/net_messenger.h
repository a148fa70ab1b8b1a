#pragma once
// The game-message sender. (Placeholder: no peers yet; sends are counted so
// callers can be checked.)

#include <cstdint>

class cNetMessenger {
public:
    static cNetMessenger& get();
    void sendGuaranteedInOrder(int messageId, std::uint16_t playerMask);

    int sentCount() const { return m_sent; }
    int lastMessageId() const { return m_lastId; }
    std::uint16_t lastMask() const { return m_lastMask; }

private:
    int m_sent = 0;
    int m_lastId = -1;
    std::uint16_t m_lastMask = 0;
};
