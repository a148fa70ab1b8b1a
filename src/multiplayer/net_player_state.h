#pragma once
// The 16 player-state records, one per player index: each a replicated
// record followed by its message (id 0, no fields yet).

#include "tnet/net_message.h"
#include "tnet/net_replicated_record.h"

#include <cstdint>

class cNetMessenger;

class cNetPlayerStateMessage final : public cNetMessage {
public:
    void pack(cBitStream&) override {}
    void unpack(cBitStream&) override {}
    int getId(std::uint16_t) override { return 0; }
};

class cNetPlayerState final : public cNetReplicatedRecord {
public:
    cNetMessage* message(int) override { return &m_message; }
    // Stamps the arrival, averages the interval between updates, marks the
    // record fresh.
    void onReceived() override;

    std::int32_t arrivalTime() const { return m_arrival; }
    std::int32_t averageInterval() const { return m_averageInterval; }
    bool isFresh() const { return m_fresh; }
    void markSeen() { m_fresh = false; }
    void clear();

private:
    cNetPlayerStateMessage m_message;
    std::int32_t m_arrival = 0;
    std::int32_t m_averageInterval = 0;
    bool m_received = false;
    bool m_fresh = false;
};

cNetPlayerState& GetNetPlayerState(int player);
// Registers the 16 records with the messenger, in index order, and makes
// them the records that received player states update.
void RegisterNetPlayerStates(cNetMessenger& messenger);
