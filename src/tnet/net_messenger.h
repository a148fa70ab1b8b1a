#pragma once
// The game-message channel: frames the game's message objects behind
// their id and hands them to the network game in a delivery class;
// received ones come back through receive and are dispatched by id. It also
// sends the game's replicated records whenever they report a change.

#include "core/clist.h"
#include "tnet/net_receivers.h"

#include <cstdint>

class cNetGame;
class cNetMessage;
class cNetReplicatedRecord;

// The longest game message, its id included.
constexpr std::uint32_t kMaxGameMessageBits = 8287;

// Whether this console hosts the session (the game's answer); without one
// the network game's own host flag answers.
using NetIsHostQuery = bool (*)();
void SetNetIsHostQuery(NetIsHostQuery query);

class cNetMessenger : public cNetMessageReceiver {
public:
    explicit cNetMessenger(cNetGame* owner);
    ~cNetMessenger() override;
    cNetMessenger(const cNetMessenger&) = delete;
    cNetMessenger& operator=(const cNetMessenger&) = delete;

    // The sequence number, 0 when nothing was queued.
    std::uint32_t sendGuaranteedInOrder(cNetMessage* message, std::uint16_t players);
    std::uint32_t sendGuaranteedUnordered(cNetMessage* message, std::uint16_t players);
    std::uint32_t sendUnguaranteed(cNetMessage* message, std::uint16_t players);

    // A client still joining acts on no game message.
    int receive(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits, int guaranteed,
                int ordered) override;
    void addReplicatedRecord(cNetReplicatedRecord* record);
    void update(std::int32_t now) { sendReplicatedRecords(now); }
    void sendReplicatedRecords(std::int32_t now);
    std::uint32_t recordCount() const { return m_records.Count(); }

private:
    std::uint32_t send(cNetMessage* message, std::uint16_t players, int deliveryClass);

    cNetGame* m_owner;
    cList m_records;
    // Every game message is built here, one at a time.
    std::uint8_t m_sendBuffer[(kMaxGameMessageBits + 7) / 8] = {};
};
