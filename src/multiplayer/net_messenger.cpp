/*
 * Keeps a count of sends and the latest id and mask, without transmitting anything.
 */
#include "multiplayer/net_messenger.h"

cNetMessenger& cNetMessenger::get() {
    static cNetMessenger messenger;
    return messenger;
}

void cNetMessenger::sendGuaranteedInOrder(int messageId, std::uint16_t playerMask) {
    ++m_sent;
    m_lastId = messageId;
    m_lastMask = playerMask;
}
