/*
 * Frames each outgoing message as its id followed by its packed fields and passes it to the
 * network game in the delivery class asked for. Incoming messages go through receive to the
 * dispatcher, which is reached only on the host or on a client that has finished joining.
 * Registered replicated records are polled on update and leave through the same send path, so they
 * share its buffer and its length limit.
 */
#include "tnet/net_messenger.h"

#include "core/bit_stream.h"
#include "tnet/game_message_table.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_message.h"
#include "tnet/net_pools.h"
#include "tnet/net_replicated_record.h"
#include "tnet/net_warn.h"
#include "tnet/packet_record.h"

namespace {

// File scope: the game's host query, installed once for every messenger.
NetIsHostQuery g_isHost = nullptr;

}  // namespace

void SetNetIsHostQuery(NetIsHostQuery query) { g_isHost = query; }

cNetMessenger::cNetMessenger(cNetGame* owner) : m_owner(owner), m_records(GetNetPool0(), sizeof(cNetReplicatedRecord*)) {}

cNetMessenger::~cNetMessenger() = default;

std::uint32_t cNetMessenger::send(cNetMessage* message, std::uint16_t players, int deliveryClass) {
    if (!message || !m_owner) return 0;
    cBitStream out(m_sendBuffer, sizeof m_sendBuffer);
    int id = message->getId(players);
    out.WriteRanged(id, 0, kGameMessageIdMax);
    message->pack(out);
    // The buffer holds 1036 bytes, or 8288 bits, so a message of 8288 bits would not overflow it;
    // the position test is what keeps the limit at 8287.
    if (out.Overflowed() || out.Position() > kMaxGameMessageBits) {
        NetWarn("game message %d is longer than %u bits; not sent", id, kMaxGameMessageBits);
        return 0;
    }
    switch (deliveryClass) {
        case eDeliveryInOrder:
            return m_owner->sendGuaranteedInOrder(players, m_sendBuffer, out.Position());
        case eDeliveryUnordered:
            return m_owner->sendGuaranteedUnordered(players, m_sendBuffer, out.Position());
        default:
            return m_owner->sendUnguaranteed(players, m_sendBuffer, out.Position());
    }
}

std::uint32_t cNetMessenger::sendGuaranteedInOrder(cNetMessage* message, std::uint16_t players) {
    return send(message, players, eDeliveryInOrder);
}

std::uint32_t cNetMessenger::sendGuaranteedUnordered(cNetMessage* message, std::uint16_t players) {
    return send(message, players, eDeliveryUnordered);
}

std::uint32_t cNetMessenger::sendUnguaranteed(cNetMessage* message, std::uint16_t players) {
    return send(message, players, eDeliveryUnguaranteed);
}

int cNetMessenger::receive(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t, int, int) {
    // An installed query decides alone, even against the owner's host flag. A host then dispatches
    // whatever its client stage is.
    bool host = g_isHost ? g_isHost() : (m_owner && m_owner->isHost());
    bool joined = m_owner && m_owner->session() &&
                  m_owner->session()->clientStage() == cNetGameSessionManagement::eJoined;
    if (!host && !joined) return 0;
    DispatchGameMessage(seq, player, stream);
    return 1;
}

// The list keeps the pointer, not a copy, so the record must stay alive while this messenger sends
// updates.
void cNetMessenger::addReplicatedRecord(cNetReplicatedRecord* record) {
    void* slot = m_records.PushBack();
    if (slot) *static_cast<cNetReplicatedRecord**>(slot) = record;
}

void cNetMessenger::sendReplicatedRecords(std::int32_t now) {
    if (!m_owner || !m_owner->session()) return;
    cNetGameSessionManagement* session = m_owner->session();
    for (cList::Node* n = m_records.Head(); n; n = n->next) {
        cNetReplicatedRecord* r = *static_cast<cNetReplicatedRecord**>(n->Value());
        // The comparison is strict: with lastSent 1000 and interval 100, a dirty record first goes
        // out at 1101. Until then it stays dirty, and changes made meanwhile share one send.
        if (!r->dirty || !(r->lastSent + r->interval < now)) continue;
        std::uint16_t mask = 0;
        switch (r->target) {
            case eTargetOthers:
                mask = static_cast<std::uint16_t>(session->players() & ~PlayerBit(session->getLocalPlayerIndex()));
                break;
            case eTargetHost:
                mask = PlayerBit(0);
                break;
            case eTargetMask:
                mask = static_cast<std::uint16_t>(r->mask);
                break;
            default:
                break;
        }
        // A host alone in the session has no others to address; skipping here leaves dirty and
        // lastSent untouched.
        if (!mask) continue;  // tried again at the next update
        if (r->mode == eModeUnguaranteed)
            sendUnguaranteed(r->message(1), mask);
        else if (r->mode == eModeGuaranteedInOrder)
            sendGuaranteedInOrder(r->message(1), mask);
        r->dirty = 0;
        r->lastSent = now;
    }
}
