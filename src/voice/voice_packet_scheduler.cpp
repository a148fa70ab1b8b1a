/*
 * Schedules voice packets in both directions over fixed pools whose entries move between a free
 * list and a working list. Outgoing packets enter m_active at the head with a sequence number and,
 * for each addressee, the number of the previous packet addressed to that player. Incoming ones
 * are checked in receive, sorted into their talker's waiting list, and handed to the receiver once
 * the predecessor they name has been delivered or the hold time is over. update drives both
 * directions. reset must run first, since it fills the free lists; until then packets are dropped.
 */
#include "voice/voice_packet_scheduler.h"

#include "core/bit_stream.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_stream_relay.h"
#include "voice/voice_route_table.h"

#include <cstring>

namespace {

constexpr std::uint32_t kHeaderBits = 8 + 16 + 16;

std::uint16_t Bit(int player) { return static_cast<std::uint16_t>(1u << player); }

// The rank of a player among the set bits of a mask; -1 when not in it.
int RankIn(std::uint16_t mask, int player) {
    if (player < 0 || player >= 16 || !(mask & Bit(player))) return -1;
    // Counts the set bits below the player: in mask 10110 (binary), player 4 has players 1 and 2
    // below it and so has rank 2. PlayerOfRank is the inverse.
    return __builtin_popcount(mask & (Bit(player) - 1u));
}

int PlayerOfRank(std::uint16_t mask, int rank) {
    for (int i = 0; i < 16; ++i) {
        if (!(mask & Bit(i))) continue;
        if (rank-- == 0) return i;
    }
    return -1;
}

// Compared as unsigned, -1 is the highest value, so a packet that names no predecessor is never
// lower than the last one delivered.
bool LowerUnsigned(std::int32_t a, std::int32_t b) { return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b); }

}  // namespace

cVoicePacketScheduler::cVoicePacketScheduler(cNetStreamRelay* relay) : m_relay(relay) {
    for (VoiceInPacket& p : m_in) p = VoiceInPacket{};
    for (VoiceOutPacket& p : m_out) p = VoiceOutPacket{};
}

// Rebuilds both free lists from the whole arrays, which drops whatever was queued or waiting. The
// receiver and the counts are kept. A last delivered value of -1 means nothing has come from that
// talker yet, which switches off the stale test in receive.
void cVoicePacketScheduler::reset() {
    m_unused = 0;
    m_lastSend = 0;
    m_nextSequence = 0;
    m_inFree = nullptr;
    for (int i = kIncoming - 1; i >= 0; --i) {
        m_in[i].prev = nullptr;
        m_in[i].next = m_inFree;
        m_inFree = &m_in[i];
    }
    m_outFree = nullptr;
    for (int i = kOutgoing - 1; i >= 0; --i) {
        m_out[i].prev = nullptr;
        m_out[i].next = m_outFree;
        m_outFree = &m_out[i];
    }
    m_active = nullptr;
    for (int t = 0; t < kTalkers; ++t) {
        m_waiting[t] = nullptr;
        m_lastDelivered[t] = -1;
        m_lastAddressed[t] = 0;
    }
}

std::int32_t cVoicePacketScheduler::now() const {
    const cNetGame* game = m_relay ? m_relay->owner() : nullptr;
    return game ? game->now() : 0;
}

int cVoicePacketScheduler::ownIndex() const {
    const cNetGame* game = m_relay ? m_relay->owner() : nullptr;
    const cNetGameSessionManagement* sm = game ? game->session() : nullptr;
    return sm ? sm->getLocalPlayerIndex() : 0;
}

std::uint16_t cVoicePacketScheduler::sessionPlayers() const {
    const cNetGame* game = m_relay ? m_relay->owner() : nullptr;
    const cNetGameSessionManagement* sm = game ? game->session() : nullptr;
    return sm ? sm->players() : 0;
}

// The route table works on ranks among the present players, not on player indices, so the ends are
// converted to ranks and the answer back. With players 0, 2, 3, 5, 7 and 8, going from 0 to 7 is
// rank 0 to rank 4; the six-player table gives rank 1, which is player 2.
int cVoicePacketScheduler::nextHop(int from, int to) const {
    const std::uint16_t players = sessionPlayers();
    const int f = RankIn(players, from);
    const int t = RankIn(players, to);
    if (f < 0 || t < 0 || f == t) return to;
    const int hop = PlayerOfRank(players, VoiceRouteNextHop(__builtin_popcount(players), f, t));
    return hop < 0 ? to : hop;
}

// Expects a packet that is on the active list. Its next pointer is reused for the free list, so a
// loop over m_active must fetch the next packet before calling this.
void cVoicePacketScheduler::releaseOut(VoiceOutPacket* p) {
    if (p->prev) p->prev->next = p->next;
    else m_active = p->next;
    if (p->next) p->next->prev = p->prev;
    p->prev = nullptr;
    p->next = m_outFree;
    m_outFree = p;
}

void cVoicePacketScheduler::queueOutgoing(std::uint16_t addressees, const std::uint8_t* bytes, std::int32_t length) {
    if (!bytes || length < 0) return;
    if (!m_outFree) {
        // New packets go in at the head, so the oldest is at the tail. Its remaining addressees
        // never get it, and the gap this leaves in their order is bridged by the receiving side's
        // hold time.
        VoiceOutPacket* oldest = m_active;
        while (oldest && oldest->next) oldest = oldest->next;
        if (!oldest) return;
        releaseOut(oldest);
        ++m_counts.pushedOut;
    }
    VoiceOutPacket* p = m_outFree;
    m_outFree = p->next;
    // Anything beyond the packet's 256 bytes is cut off.
    const std::int32_t n = length < static_cast<std::int32_t>(sizeof p->data) ? length : sizeof p->data;
    std::memcpy(p->data, bytes, static_cast<std::size_t>(n));
    const int self = ownIndex();
    p->talker = static_cast<std::uint8_t>(self);
    p->talkerMask = Bit(self);
    p->addressees = addressees;
    p->length = n;
    p->created = now();
    p->sequence = m_nextSequence;
    // Sequence numbers are shared by all addressees, so a player can see jumps that are not
    // losses. Naming the predecessor per player tells them apart: if packet 5 goes to players 1
    // and 2, packet 6 to player 2 and packet 7 to both, packet 7 names 5 for player 1 and 6 for
    // player 2.
    for (int i = 0; i < kTalkers; ++i) {
        if (addressees & Bit(i)) {
            p->prevSequence[i] = m_lastAddressed[i];
            m_lastAddressed[i] = p->sequence;
        } else {
            p->prevSequence[i] = -1;
        }
    }
    ++m_nextSequence;
    p->prev = nullptr;
    p->next = m_active;
    if (m_active) m_active->prev = p;
    m_active = p;
    ++m_counts.queued;
}

// The time passed in must come from the same clock as now(), because it is compared with the
// arrival and creation times stamped from there.
void cVoicePacketScheduler::update(std::int32_t at) {
    deliverDue(at);
    sendDue(at);
}

void cVoicePacketScheduler::sendDue(std::int32_t at) {
    for (VoiceOutPacket* p = m_active; p;) {
        VoiceOutPacket* next = p->next;
        if (at - p->created > kExpiryMs) {
            releaseOut(p);
            ++m_counts.expired;
        }
        p = next;
    }
    if (at - m_lastSend <= kRoundMs) return;
    bool sent = false;
    for (VoiceOutPacket* p = m_active; p;) {
        VoiceOutPacket* next = p->next;
        if (p->addressees) {
            // One addressee per packet and round, lowest index first. The bit is cleared only
            // after sendTo, which builds the route mask from the addressees still set; a receiver
            // drops a message whose route lacks its own bit.
            const int a = __builtin_ctz(p->addressees);
            sendTo(*p, a);
            sent = true;
            p->addressees = static_cast<std::uint16_t>(p->addressees & ~Bit(a));
        }
        if (!p->addressees) releaseOut(p);
        p = next;
    }
    // Advancing by the fixed step keeps the rhythm when updates come late: a round due after 1200
    // but run at 1216 still makes the next one due after 1400. When nothing was sent the time is
    // set back one round, so a packet queued later goes out at the next later update instead of
    // waiting 200 ms.
    if (m_lastSend == 0) m_lastSend = at;
    else if (sent) m_lastSend += kRoundMs;
    else m_lastSend = at - kRoundMs;
}

// Players other than the target who are reached directly move from the route mask to the direct
// mask. In a full six-player session, player 0 sending to 1, 2 and 4 targets 1 first: 2 is direct,
// while 4 is reached through 1, so the route is 1 and 4 and the direct mask 0 and 2. The packet's
// own addressees are untouched, so 2 and 4 still get their own sends.
void cVoicePacketScheduler::sendTo(VoiceOutPacket& p, int a) {
    std::uint16_t route = p.addressees;
    std::uint16_t direct = p.talkerMask;
    const int self = ownIndex();
    for (int i = 0; i < kTalkers; ++i) {
        if (i == a || !(route & Bit(i))) continue;
        if (nextHop(self, i) == i) {
            route = static_cast<std::uint16_t>(route & ~Bit(i));
            direct = static_cast<std::uint16_t>(direct | Bit(i));
        }
    }
    std::uint8_t buffer[kMessageBits / 8];
    const std::uint32_t bits =
        WriteMessage(p.talker, route, direct, p.sequence, p.prevSequence, p.data, p.length, buffer);
    if (bits == 0 || !m_relay) return;
    m_relay->send(buffer, bits, Bit(a));
    ++m_counts.sent;
}

std::uint32_t cVoicePacketScheduler::WriteMessage(std::uint8_t talker, std::uint16_t route, std::uint16_t direct,
                                                  std::int32_t sequence, const std::int32_t (&prevSequence)[kTalkers],
                                                  const std::uint8_t* voice, std::int32_t length,
                                                  std::uint8_t* buffer) {
    std::memset(buffer, 0, kMessageBits / 8);
    cBitStream w(buffer, kMessageBits / 8);
    w.WriteBits(talker, 8);
    w.WriteBits(route, 16);
    w.WriteBits(direct, 16);
    w.WriteVarUInt(static_cast<std::uint32_t>(sequence));
    for (int i = 0; i < kTalkers; ++i) {
        // Gaps are written in ascending player order for the route mask only, and receive reads
        // them back the same way. Sequence 7 after 5 is written as 2.
        if (route & Bit(i))
            w.WriteVarUInt(static_cast<std::uint32_t>(sequence) - static_cast<std::uint32_t>(prevSequence[i]));
    }
    if (length > 0 && voice) w.WriteBytes(voice, static_cast<std::uint32_t>(length) * 8);
    return w.Overflowed() ? 0 : w.Position();
}

int cVoicePacketScheduler::receive(std::uint32_t, std::uint32_t, int player, cBitStream& stream, std::uint32_t bits) {
    const std::uint32_t start = stream.Position();
    if (bits < kHeaderBits) {
        ++m_counts.malformed;
        return 0;
    }
    const std::uint32_t talker = stream.ReadBits(8);
    const auto route = static_cast<std::uint16_t>(stream.ReadBits(16));
    stream.ReadBits(16);  // the direct mask: nothing here needs it
    // An index past the sixteen tables, or a console speaking for another.
    if (talker >= static_cast<std::uint32_t>(kTalkers) || static_cast<int>(talker) != player) {
        ++m_counts.badTalker;
        return 0;
    }
    const auto sequence = static_cast<std::int32_t>(stream.ReadVarUInt());
    const int self = ownIndex();
    std::int32_t prevForMe = -1;
    for (int i = 0; i < kTalkers; ++i) {
        if (!(route & Bit(i))) continue;
        // Every gap has to be read, including other players', because the voice bytes start right
        // after the last one.
        const std::uint32_t gap = stream.ReadVarUInt();
        if (i == self) prevForMe = static_cast<std::int32_t>(static_cast<std::uint32_t>(sequence) - gap);
    }
    const std::uint32_t headerBits = stream.Position() - start;
    if (stream.Overflowed() || headerBits > bits) {
        ++m_counts.malformed;
        return 0;
    }
    const std::uint32_t length = (bits - headerBits) / 8;
    if (length > sizeof(VoiceInPacket::data) || length % kFrameBytes != 0) {
        ++m_counts.malformed;
        return 0;
    }
    if (!(route & Bit(self))) return 0;
    ++m_counts.received;
    const int t = static_cast<int>(talker);
    // The predecessor is compared, not the packet's own number. With 9 delivered, a late 8 that
    // names 5 and a repeated 9 that names 8 are both stale, while a packet naming 9 or later is
    // kept.
    if (m_lastDelivered[t] != -1 && LowerUnsigned(prevForMe, m_lastDelivered[t])) {
        ++m_counts.stale;
        return 0;
    }
    for (VoiceInPacket* w = m_waiting[t]; w; w = w->next) {
        if (w->sequence == sequence) {
            ++m_counts.stale;
            return 0;
        }
    }
    // With the pool empty, the talker whose first waiting packet arrived earliest is delivered
    // ahead of its hold time to free an entry.
    if (!m_inFree) {
        int oldest = -1;
        for (int i = 0; i < kTalkers; ++i) {
            if (m_waiting[i] && (oldest < 0 || m_waiting[i]->arrival < m_waiting[oldest]->arrival)) oldest = i;
        }
        if (oldest < 0) return 0;
        deliverFrom(oldest);
        if (!m_inFree) return 0;
    }
    VoiceInPacket* p = m_inFree;
    m_inFree = p->next;
    stream.ReadBytes(p->data, length * 8);
    p->length = static_cast<std::int32_t>(length);
    p->sequence = sequence;
    p->prevSequence = prevForMe;
    p->arrival = now();
    // Before the first waiting packet whose sequence is not lower.
    VoiceInPacket* before = nullptr;
    VoiceInPacket* at = m_waiting[t];
    while (at && LowerUnsigned(at->sequence, sequence)) {
        before = at;
        at = at->next;
    }
    p->prev = before;
    p->next = at;
    if (at) at->prev = p;
    if (before) before->next = p;
    else m_waiting[t] = p;
    return 0;
}

// The packet must be the talker's first waiting one. It returns to the free list only after the
// receiver has had its bytes, so the data cannot be reused during the call.
void cVoicePacketScheduler::deliverOne(int talker, VoiceInPacket* p) {
    m_lastDelivered[talker] = p->sequence;
    m_waiting[talker] = p->next;
    if (p->next) p->next->prev = nullptr;
    if (m_receiver) m_receiver->receiveStream(talker, p->data, p->length);
    ++m_counts.delivered;
    p->prev = nullptr;
    p->next = m_inFree;
    m_inFree = p;
}

// Needs at least one waiting packet, which goes out even if its predecessor is missing. With 9, 10
// (naming 9) and 12 (naming 11) waiting, 9 and 10 are delivered and 12 stays.
void cVoicePacketScheduler::deliverFrom(int talker) {
    deliverOne(talker, m_waiting[talker]);
    while (m_waiting[talker] && m_waiting[talker]->prevSequence == m_lastDelivered[talker])
        deliverOne(talker, m_waiting[talker]);
}

void cVoicePacketScheduler::deliverDue(std::int32_t at) {
    for (int t = 0; t < kTalkers; ++t) {
        const VoiceInPacket* first = m_waiting[t];
        if (!first) continue;
        if (first->prevSequence == -1 || first->prevSequence == m_lastDelivered[t] || at - first->arrival > kHoldMs)
            deliverFrom(t);
    }
}

// Clears the player's state in both directions, so whoever next takes the index is not judged by
// old sequence numbers. Outgoing packets survive only if they still have another addressee.
void cVoicePacketScheduler::removePlayer(int player) {
    if (player < 0 || player >= kTalkers) return;
    while (VoiceInPacket* p = m_waiting[player]) {
        m_waiting[player] = p->next;
        p->prev = nullptr;
        p->next = m_inFree;
        m_inFree = p;
    }
    m_lastDelivered[player] = -1;
    m_lastAddressed[player] = 0;
    for (VoiceOutPacket* p = m_active; p;) {
        VoiceOutPacket* next = p->next;
        p->addressees = static_cast<std::uint16_t>(p->addressees & ~Bit(player));
        if (!p->addressees) releaseOut(p);
        p = next;
    }
}

int cVoicePacketScheduler::waitingPackets(int talker) const {
    int n = 0;
    for (const VoiceInPacket* p = m_waiting[talker & 15]; p; p = p->next) ++n;
    return n;
}

int cVoicePacketScheduler::activePackets() const {
    int n = 0;
    for (const VoiceOutPacket* p = m_active; p; p = p->next) ++n;
    return n;
}
