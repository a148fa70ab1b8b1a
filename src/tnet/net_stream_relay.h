#pragma once
// Passes stream (voice) data between the voice chat and the network game.

#include "tnet/net_receivers.h"

#include <cstdint>

class cNetGame;

class cNetStreamRelay : public cNetStreamReceiver {
public:
    explicit cNetStreamRelay(cNetGame* owner) : m_owner(owner) {}

    // Delivery class 3: the sequence number, 0 when nothing was queued.
    std::uint32_t send(const void* data, std::uint32_t bits, std::uint16_t players);
    int receive(std::uint32_t seq, std::uint32_t prev, int player, cBitStream& stream, std::uint32_t bits) override;
    void setReceiver(cNetStreamReceiver* receiver) { m_receiver = receiver; }
    cNetStreamReceiver* receiver() const { return m_receiver; }
    cNetGame* owner() const { return m_owner; }

private:
    cNetGame* m_owner;
    cNetStreamReceiver* m_receiver = nullptr;
};
