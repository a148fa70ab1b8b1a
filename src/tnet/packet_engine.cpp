/*
 * Queues outgoing messages, packs them into one datagram per player, and unpacks received
 * datagrams for the owning cNetGame. addPacket files a message in a queue shared by its players;
 * update picks the players that may be served, lists their records as candidates, and sendDue
 * decides whether buildAndSend makes a packet. receivePacket reads the sections in the order they
 * were written, queues acknowledgements, and hands messages up through owner calls that may remove
 * the player or end the session. The per-player counters and m_queueStamp must follow every queue
 * change, because update skips players on their word.
 */
#include "tnet/packet_engine.h"

#include "core/allocator.h"
#include "core/bit_stream.h"
#include "tnet/net_crc.h"
#include "tnet/net_game.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Table sizes for one player in one update. The queues are walked from the head, so a full table
// holds the oldest records and the rest wait for a later update.
constexpr std::uint32_t kUnguaranteedCapacity = 100;
constexpr std::uint32_t kGuaranteedCapacity = 100;
constexpr std::uint32_t kAckCapacity = 50;
constexpr std::uint32_t kStreamCapacity = 100;

// Room reserved per entry while packing.
constexpr std::uint32_t kAckRoom = 102;
constexpr std::uint32_t kGuaranteedRoom = 175;
constexpr std::uint32_t kUnguaranteedRoom = 138;
constexpr std::uint32_t kCheckFieldBytes = 9;

// The marks are compared as unsigned numbers, where -1 would be the highest value and make every
// message look delivered, so this value has to be tested for first.
constexpr std::int32_t kNothingYet = -1;

std::uint32_t Bytes(std::uint32_t bits) { return (bits + 7) / 8; }

template <typename T>
T* ValueOf(cList::Node* node) {
    return static_cast<T*>(node->Value());
}

cList::Node* NodeOf(void* value) {
    // A record lives inside its list node, kValueOffset bytes from the start. removeRecord passes
    // a base class pointer here, so cPacketRecord must stay at the very start of the records
    // derived from it.
    return reinterpret_cast<cList::Node*>(static_cast<unsigned char*>(value) - cList::kValueOffset);
}

// Writes a section of sequenced messages (guaranteed or stream) into a
// packet: each entry behind a one bit, the first with its sequence number
// and its chain's previous one (relative to it), later ones as steps from
// the entry before; a zero bit ends the section.
class SequencedSection {
public:
    explicit SequencedSection(cBitStream& w) : m_w(w) {}

    // False, writing nothing, when the message and its header do not fit.
    bool Write(const cPacketRecord& r, std::uint32_t prev) {
        // The room is tested before the first bit is written, so a refused entry leaves the packet
        // ready for End(). Callers stop at the first refusal, which keeps the entries in queue
        // order.
        if (m_w.Position() + r.bits + kGuaranteedRoom > kMaxPacketBits) return false;
        m_w.WriteBool(true);
        if (m_first) {
            m_w.WriteVarUInt(r.seq);
            m_w.WriteVarInt(static_cast<std::int32_t>(prev - r.seq));
        } else {
            // Entries 5 (previous 1) and 14 (previous 5) are written as 5 and -4, then as the
            // steps 9 and 4. The steps are signed because the numbers need not rise.
            m_w.WriteVarInt(static_cast<std::int32_t>(r.seq - m_prevSeq));
            m_w.WriteVarInt(static_cast<std::int32_t>(prev - m_prevPrev));
        }
        m_first = false;
        m_prevSeq = r.seq;
        m_prevPrev = prev;
        // The length travels as one less than the bit count, and the reader adds the one back.
        m_w.WriteVarUInt(r.bits - 1);
        m_w.WriteBytes(r.copy, r.bits);
        return true;
    }
    void End() { m_w.WriteBool(false); }

private:
    cBitStream& m_w;
    bool m_first = true;
    std::uint32_t m_prevSeq = 0;
    std::uint32_t m_prevPrev = 0;
};

// The sequence numbers of a sequenced section's entry, as
// SequencedSection writes them.
void ReadSequenceNumbers(cBitStream& r, bool first, std::uint32_t& seq, std::uint32_t& prev) {
    // The caller keeps seq and prev between entries, since later ones are only steps from them.
    // Adding a negative step as unsigned wraps to the right number.
    if (first) {
        seq = r.ReadVarUInt();
        prev = seq + static_cast<std::uint32_t>(r.ReadVarInt());
    } else {
        seq += static_cast<std::uint32_t>(r.ReadVarInt());
        prev += static_cast<std::uint32_t>(r.ReadVarInt());
    }
}

// A reader over a delivered message: it starts at the message and ends
// with the byte that holds the message's last bit.
cBitStream MessageReader(const cBitStream& packet, std::uint32_t bits) {
    // The message may start in mid-byte: at position 13 with 20 bits it ends at bit 33, so the
    // reader gets 5 bytes and starts at bit 13.
    std::uint32_t end = packet.Position() + bits;
    return cBitStream(packet.Buffer(), Bytes(end), packet.Position());
}

}  // namespace

// One player's receive state, candidate tables and send state. start allocates it and freePlayers
// frees it; clearPlayer resets the receive state and the chain ends in place, so the block itself
// outlives a removed player.
struct cPacketEngine::Player {
    Player() : held(GetNetPool3(), sizeof(HeldEntry)), unordered(GetNetPool3(), sizeof(UnorderedEntry)) {}

    cList held;       // in-order messages waiting for their predecessor
    cList unordered;  // unordered messages received beyond the contiguous point
    // The number up to which the in-order chain is complete. It stays kNothingYet until the first
    // message, whose previous number then becomes the mark.
    std::int32_t inOrderMark = kNothingYet;
    std::int32_t unorderedMark = kNothingYet;
    // The sum of the held copies' sizes in whole bytes. It must change together with held, because
    // the limit on new copies is tested against it.
    std::uint32_t heldBytes = 0;
    std::uint32_t acks = 0;
    // No acknowledgement queued for this player has a higher sequence
    // number (valid while acks > 0): a message beyond it has none to refresh.
    std::uint32_t highestAcked = 0;
    // Unguaranteed and stream data have no marks, so these windows are what recognises a repeated
    // datagram.
    SeqWindow unguaranteedSeen;
    SeqWindow streamSeen;
    // Counts removals, so an upcall that removed the player is noticed.
    std::uint32_t generation = 0;

    // Pointers into the queues, good only within the update that filled them, since records are
    // freed between updates.
    cUnguaranteedRecord* unguaranteedCandidates[kUnguaranteedCapacity];
    cGuaranteedRecord* guaranteedCandidates[kGuaranteedCapacity];
    cAckRecord* ackCandidates[kAckCapacity];
    cStreamRecord* streamCandidates[kStreamCapacity];
    std::uint32_t unguaranteedCount = 0;
    std::uint32_t guaranteedCount = 0;
    std::uint32_t ackCount = 0;
    std::uint32_t streamCount = 0;

    // The last number queued for this player in each chain. The next message of the chain stores
    // it as its previous number, which lets the receiver see a gap.
    std::uint32_t lastInOrder = 0;
    std::uint32_t lastUnordered = 0;
    std::uint32_t lastStream = 0;
    std::int32_t lastSend = 0;
    std::int32_t lastReceive = 0;
    // After an update that found nothing due: before quietUntil nothing
    // becomes due while the queues stay as they were (quietStamp).
    bool quiet = false;
    std::uint32_t quietStamp = 0;
    std::int32_t quietUntil = 0;
};

// Tells whether a number is new and remembers it. Bit n of seen stands for highest - n: after 10,
// number 12 makes seen binary 101, a late 11 fills it to 111, and a second 11 is refused.
bool cPacketEngine::SeqWindow::fresh(std::uint32_t seq) {
    if (!any) {
        any = true;
        highest = seq;
        seen = 1;
        return true;
    }
    auto ahead = static_cast<std::int32_t>(seq - highest);
    if (ahead > 0) {
        // A shift by 64 or more is undefined for a 64-bit value, and after such a jump no old bit
        // would be left anyway.
        seen = ahead >= 64 ? 1 : (seen << ahead) | 1;
        highest = seq;
        return true;
    }
    // Widened before the negation, because the lowest 32-bit value has no positive counterpart.
    auto back = static_cast<std::uint32_t>(-static_cast<std::int64_t>(ahead));
    // Too old to tell: taken, as it would have been without the window.
    if (back >= 64) return true;
    std::uint64_t bit = std::uint64_t{1} << back;
    if (seen & bit) return false;
    seen |= bit;
    return true;
}

cPacketEngine::cPacketEngine()
    : m_unguaranteed(GetNetPool1(), sizeof(cUnguaranteedRecord)),
      m_guaranteed(GetNetPool2(), sizeof(cGuaranteedRecord)),
      m_acks(GetNetPool1(), sizeof(cAckRecord)),
      m_stream(GetNetPool4(), sizeof(cStreamRecord)) {}

cPacketEngine::~cPacketEngine() { reset(); }

// Queue numbers as queueLength takes them: 0 unguaranteed, 1 guaranteed, 2 acknowledgements, and
// any other number the stream queue.
cList& cPacketEngine::queue(int q) {
    switch (q) {
        case 0:
            return m_unguaranteed;
        case 1:
            return m_guaranteed;
        case 2:
            return m_acks;
        default:
            return m_stream;
    }
}

// Begins a session, ending a running one first. A failed allocation still leaves the engine
// started, with m_outOfMemory set: a player without a block stays null, and without a send buffer
// update sends nothing but still reports the shortage.
void cPacketEngine::start(cNetGame* owner) {
    if (m_started) reset();
    m_owner = owner;
    m_outOfMemory = false;
    // The low two bits of a guaranteed number name its class: 1 in order, 2 endpoint, 0 unordered.
    // Every step is 4, so they stay as set here, and the receiver reads the class from them.
    m_nextSeq[eDeliveryInOrder] = 1;
    m_nextSeq[eDeliveryEndpoint] = 2;
    m_nextSeq[eDeliveryUnordered] = 4;
    m_nextSeq[eDeliveryUnguaranteed] = 1;
    m_nextSeq[eDeliveryStream] = 1;
    m_sendBuffer = static_cast<std::uint8_t*>(GetNetPool0()->Alloc(kSendBufferBytes));
    if (!m_sendBuffer) m_outOfMemory = true;
    auto now = static_cast<std::int32_t>(GetNetTimeMs());
    for (Player*& p : m_players) {
        void* block = GetNetPool0()->Alloc(sizeof(Player));
        p = block ? new (block) Player() : nullptr;
        if (!p) {
            m_outOfMemory = true;
            continue;
        }
        p->lastSend = now;
    }
    m_traffic = Traffic{};
    // Player 0 may get its first packet without waiting for the minimum gap.
    m_sendNow = PlayerBit(0);
    ++m_queueStamp;
    m_started = true;
    // A new epoch tells a receivePacket still on the stack that the session it was reading for is
    // gone.
    ++m_epoch;
}

// Ends the session and returns its memory; the destructor and a repeated start come through here.
// The records go first, while the player blocks that removePlayer updates still exist.
void cPacketEngine::reset() {
    if (m_started) removePlayer(kAllPlayersMask);
    // Stream records outlive removePlayer; they must not outlive the
    // session, or the next one would send a player the last one's voice.
    for (cList::Node* n = m_stream.Head(); n; n = n->next) {
        ValueOf<cStreamRecord>(n)->freeCopy();
        ValueOf<cStreamRecord>(n)->~cStreamRecord();
    }
    m_stream.Clear();
    // Zeroed outright, because the stream records freed above were not counted off one by one.
    for (std::uint32_t& n : m_queued) n = 0;
    for (std::uint32_t& n : m_guaranteedQueued) n = 0;
    m_overrun = 0;
    for (int q = 0; q < 4; ++q) queue(q).ReleaseSpare();
    GetNetPool0()->Free(m_sendBuffer);
    m_sendBuffer = nullptr;
    freePlayers();
    m_started = false;
    m_sendNow = 0;
    ++m_epoch;
}

void cPacketEngine::freePlayers() {
    for (Player*& p : m_players) {
        if (!p) continue;
        clearPlayer(*p);
        p->held.Reset();
        p->unordered.Reset();
        p->~Player();
        GetNetPool0()->Free(p);
        p = nullptr;
    }
}

void cPacketEngine::clearPlayer(Player& p) {
    // Each held copy is its own pool 3 block, reachable only through its entry, so the copies are
    // freed before the list is cleared.
    for (cList::Node* n = p.held.Head(); n; n = n->next) GetNetPool3()->Free(ValueOf<HeldEntry>(n)->copy);
    p.held.Clear();
    p.unordered.Clear();
    p.heldBytes = 0;
    p.inOrderMark = kNothingYet;
    p.unorderedMark = kNothingYet;
    p.unguaranteedSeen = SeqWindow{};
    p.streamSeen = SeqWindow{};
    p.lastInOrder = p.lastUnordered = p.lastStream = 0;
    // Lets stillThere notice that the player was cleared during an upcall, although the block is
    // still at the same address.
    ++p.generation;
}

std::uint32_t cPacketEngine::maxUnguaranteedBits() const {
    // An empty packet without a stream section: its header byte, the check
    // field and the two empty sections before the unguaranteed one. A
    // message that needs all of it waits for a packet that carries no
    // stream data, which comes between the voice rounds.
    bool check = m_owner ? m_owner->usesCheckField(0, 0) : true;
    // With the check field this is 8 + 72 + 2 = 82 bits, which makes the limit kMaxPacketBits -
    // 220.
    std::uint32_t header = 8 + (check ? kCheckFieldBytes * 8 : 0) + 2;
    return kMaxPacketBits - kUnguaranteedRoom - header;
}

// Queues one message for a set of players and returns its sequence number, or 0 when nothing was
// queued. Players whose guaranteed backlog is full are dropped from the set, so a message can be
// queued for some of them and still return its number.
std::uint32_t cPacketEngine::addPacket(std::uint16_t players, const void* data, std::uint32_t bits, std::int32_t now,
                                       int deliveryClass) {
    if (!players) return 0;
    if (!m_started || deliveryClass < 0 || deliveryClass >= kDeliveryClassCount) return 0;
    std::uint32_t limit = deliveryClass == eDeliveryUnguaranteed ? maxUnguaranteedBits() : kMaxGuaranteedBits;
    if (bits > limit) {
        // It could never be sent and would hold up every message behind it.
        NetWarn("a message of %u bits in delivery class %d is refused (at most %u)", bits, deliveryClass, limit);
        ++m_traffic.refused;
        return 0;
    }
    const bool guaranteed = deliveryClass != eDeliveryUnguaranteed && deliveryClass != eDeliveryStream;
    if (guaranteed) {
        std::uint16_t full = 0;
        // m & (m - 1) clears the lowest set bit, so the loop visits just the players in the mask:
        // 0x0A, then 0x08, then 0.
        for (std::uint16_t m = players; m; m = static_cast<std::uint16_t>(m & (m - 1))) {
            int i = LowestBitIndex16(m);
            if (m_guaranteedQueued[i] >= kMaxGuaranteedPerPlayer) full = static_cast<std::uint16_t>(full | PlayerBit(i));
        }
        if (full) {
            // m_overrun remembers who was already reported, so a lasting backlog logs one line per
            // player until removePlayer or reset clears the bit.
            if (full & ~m_overrun)
                NetWarn("players %04X: %u guaranteed messages wait for acknowledgement; no more are queued for them",
                        static_cast<unsigned>(full & ~m_overrun), kMaxGuaranteedPerPlayer);
            m_overrun = static_cast<std::uint16_t>(m_overrun | full);
            ++m_traffic.refused;
            players = static_cast<std::uint16_t>(players & ~full);
            if (!players) return 0;
        }
    }
    cList* list = deliveryClass == eDeliveryUnguaranteed ? &m_unguaranteed
                  : deliveryClass == eDeliveryStream     ? &m_stream
                                                         : &m_guaranteed;
    // The node first: a queue that fails leaves counters and chains as they were.
    void* slot = list->PushBack();
    if (!slot) {
        m_outOfMemory = true;
        return 0;
    }
    cPacketRecord* record = deliveryClass == eDeliveryUnguaranteed ? static_cast<cPacketRecord*>(new (slot) cUnguaranteedRecord())
                            : deliveryClass == eDeliveryStream     ? static_cast<cPacketRecord*>(new (slot) cStreamRecord())
                                                                   : static_cast<cPacketRecord*>(new (slot) cGuaranteedRecord());
    // If the copy fails, the record is still the tail and PopBack takes it off again. No number
    // has been used up and no chain or counter has moved.
    if (!record->copyIn(data, bits)) {
        record->~cPacketRecord();
        list->PopBack();
        m_outOfMemory = true;
        return 0;
    }
    record->queued = now;
    record->setPlayers(players);
    countQueued(players, 1);
    if (guaranteed) countGuaranteed(players, 1);

    if (deliveryClass == eDeliveryUnguaranteed) {
        record->seq = m_nextSeq[eDeliveryUnguaranteed]++;
    } else if (deliveryClass == eDeliveryStream) {
        auto* s = static_cast<cStreamRecord*>(record);
        s->seq = m_nextSeq[eDeliveryStream]++;
        // The previous number is kept per player, because a message may go to only some of them: a
        // player that gets 1 and 3 but not 2 sees 1 as the one before 3.
        for (int p = 0; p < kNetMaxPlayers; ++p) {
            if (!(players & PlayerBit(p)) || !m_players[p]) continue;
            s->prev[p] = m_players[p]->lastStream;
            m_players[p]->lastStream = s->seq;
        }
    } else {
        auto* g = static_cast<cGuaranteedRecord*>(record);
        g->seq = m_nextSeq[deliveryClass];
        // All three counters move whichever class was used, so numbers rise along the whole queue:
        // in-order 1, endpoint 6, unordered 12, in-order 13. receiveAck relies on that order for
        // its range test.
        for (int c : {eDeliveryInOrder, eDeliveryEndpoint, eDeliveryUnordered}) m_nextSeq[c] += 4;
        for (int p = 0; p < kNetMaxPlayers; ++p) {
            if (!(players & PlayerBit(p)) || !m_players[p]) continue;
            g->nextSend[p] = now;
            // In-order and endpoint messages share one chain and so arrive in one common order.
            // Unordered messages have a chain of their own that serves only to find duplicates.
            std::uint32_t& last = deliveryClass == eDeliveryUnordered ? m_players[p]->lastUnordered : m_players[p]->lastInOrder;
            g->prev[p] = last;
            last = g->seq;
        }
    }
    return record->seq;
}

// Refills the candidate tables for the players in due and empties everyone's counts first, so
// nothing from an earlier update is left in use. A record goes only when its last player is
// cleared, so the pointers hold for players served later in the same update.
void cPacketEngine::rebuildCandidates(std::uint16_t due) {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        Player* p = m_players[i];
        if (p) p->unguaranteedCount = p->guaranteedCount = p->ackCount = p->streamCount = 0;
        if (!p) due = static_cast<std::uint16_t>(due & ~PlayerBit(i));
    }
    // Each record of a queue becomes a candidate of every player it is for,
    // while that player's candidate table has room. Only the players that
    // may get a packet now are served, and the walk ends once all their
    // tables are full.
    auto scan = [this, due]<typename Record, std::uint32_t N>(cList& list, Record* (Player::*candidates)[N],
                                                               std::uint32_t Player::*count) {
        std::uint16_t open = due;
        for (cList::Node* n = list.Head(); n && open; n = n->next) {
            auto* r = ValueOf<Record>(n);
            // The players wanting it, lowest first.
            for (std::uint16_t wanted = static_cast<std::uint16_t>(r->players & open); wanted;
                 wanted = static_cast<std::uint16_t>(wanted & (wanted - 1))) {
                const int i = LowestBitIndex16(wanted);
                const std::uint16_t bit = PlayerBit(i);
                Player* p = m_players[i];
                (p->*candidates)[(p->*count)++] = r;
                // A full table closes this player's bit, which also keeps the next write inside
                // the array.
                if (p->*count == N) open = static_cast<std::uint16_t>(open & ~bit);
            }
        }
    };
    scan(m_unguaranteed, &Player::unguaranteedCandidates, &Player::unguaranteedCount);
    scan(m_guaranteed, &Player::guaranteedCandidates, &Player::guaranteedCount);
    scan(m_acks, &Player::ackCandidates, &Player::ackCount);
    scan(m_stream, &Player::streamCandidates, &Player::streamCount);
}

// A cheap first test that spares update from walking the queues. It may name a player for whom
// sendDue then finds nothing, but must not leave out one that has something due.
std::uint16_t cPacketEngine::mayBeDue(std::int32_t now) const {
    // Without stream data a player gets nothing within the minimum gap
    // unless its send-now bit is set: such players need no candidates.
    if (m_stream.Count()) return kAllPlayersMask;
    // Nor does a player nothing is queued for, or one whose candidates
    // were found not due and will not be for a while.
    std::uint16_t due = 0;
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        const Player* p = m_players[i];
        if (!p || !m_queued[i]) continue;
        // The finding holds only while the stamp is unchanged, since any queued or removed record
        // may alter what is due. The signed difference keeps the comparison right when the clock
        // wraps.
        if (p->quiet && p->quietStamp == m_queueStamp && now - p->quietUntil < 0) continue;
        if ((m_sendNow & PlayerBit(i)) || now - m_players[i]->lastSend >= kMinPacketGapMs)
            due = static_cast<std::uint16_t>(due | PlayerBit(i));
    }
    return due;
}

// Sends at most one packet to each player. A shortage of memory is reported to the owner at every
// call while the flag is set, after the sending is done.
void cPacketEngine::update(std::int32_t now) {
    if (!m_started) return;
    if (m_sendBuffer) {
        std::uint16_t due = mayBeDue(now);
        if (due) {
            rebuildCandidates(due);
            for (int p = 0; p < kNetMaxPlayers; ++p) {
                if (due & PlayerBit(p)) sendDue(p, now);
            }
        }
    }
    if (m_outOfMemory && m_owner) m_owner->packetEngineHasRunOutOfRam();
}

// Decides whether the player gets a packet now and which guaranteed messages go into it. Once
// there is a reason to send, other waiting data rides along instead of costing a datagram of its
// own.
void cPacketEngine::sendDue(int player, std::int32_t now) {
    Player* pp = m_players[player];
    if (!pp) return;
    Player& p = *pp;
    bool forced = (m_sendNow & PlayerBit(player)) != 0;
    // Only the newest candidate is looked at, and strictly: one queued at 500 is not due in an
    // update at 500, but is at 501. Stream data also overrides the minimum gap.
    bool streamDue = p.streamCount && p.streamCandidates[p.streamCount - 1]->queued < now;
    std::int32_t gap = now - p.lastSend;
    if (!forced && gap < kMinPacketGapMs && !streamDue) return;
    bool unguaranteedDue =
        p.unguaranteedCount && (p.unguaranteedCandidates[p.unguaranteedCount - 1]->queued < now || streamDue);
    // The selection is packed to the front of the guaranteed candidates.
    std::uint32_t selected = 0;
    for (std::uint32_t i = 0; i < p.guaranteedCount; ++i) {
        cGuaranteedRecord* g = p.guaranteedCandidates[i];
        // Stream data takes every guaranteed candidate along, even one whose resend time has not
        // come. Writing in place is fine because selected cannot pass i.
        if (streamDue || g->nextSend[player] < now) p.guaranteedCandidates[selected++] = g;
    }
    if (selected) unguaranteedDue = p.unguaranteedCount != 0;
    bool ackDue = false;
    if (p.ackCount) {
        // Acknowledgements join any packet that goes out anyway; on their own they need one whose
        // time has passed.
        ackDue = unguaranteedDue || selected || streamDue;
        for (std::uint32_t i = 0; !ackDue && i < p.ackCount; ++i) ackDue = p.ackCandidates[i]->due < now;
    }
    // Unguaranteed data alone waits for the longer of the gaps tested here. The player is not
    // marked quiet, so the next update looks again.
    if (!forced && unguaranteedDue && !selected && !ackDue && !streamDue && gap < kUnguaranteedOnlyGapMs) return;
    // A send-now bit skips the gaps but does not make an empty packet, and it stays set until a
    // packet is really built.
    if (!unguaranteedDue && !selected && !ackDue && !streamDue) {
        noteQuiet(p, player, now);
        return;
    }
    p.quiet = false;
    buildAndSend(p, player, now, streamDue, selected);
    p.lastSend = now;
    m_sendNow = static_cast<std::uint16_t>(m_sendNow & ~PlayerBit(player));
}

// Records how long mayBeDue can pass this player over. It must cover the same reasons sendDue
// tests; one left out would delay its packet until the stamp changes or the time runs out.
void cPacketEngine::noteQuiet(Player& p, int player, std::int32_t now) {
    // The first moment one of the reasons for a packet can hold: the newest
    // unguaranteed record, a guaranteed record or an acknowledgement
    // falling due (each is due once its time is before the update's).
    std::int32_t until = now + kResendMs;
    auto earlier = [&](std::int32_t t) {
        // Due means strictly before now, so a time of 1030 gives 1031, the first update at which
        // it holds.
        if (t + 1 - until < 0) until = t + 1;
    };
    if (p.unguaranteedCount) earlier(p.unguaranteedCandidates[p.unguaranteedCount - 1]->queued);
    for (std::uint32_t i = 0; i < p.guaranteedCount; ++i) earlier(p.guaranteedCandidates[i]->nextSend[player]);
    for (std::uint32_t i = 0; i < p.ackCount; ++i) earlier(p.ackCandidates[i]->due);
    p.quiet = true;
    p.quietStamp = m_queueStamp;
    p.quietUntil = until;
}

// Writes one packet and hands it to the owner. The sections are acknowledgements, guaranteed,
// unguaranteed and, with the flag set, stream; receivePacket reads them in this order, so both
// must change together. Entries that no longer fit stay queued.
void cPacketEngine::buildAndSend(Player& p, int player, std::int32_t now, bool streamDue, std::uint32_t selected) {
    // Eight of the nine check bytes are not written later and must be zero, since the receiver
    // compares them all.
    std::memset(m_sendBuffer, 0, kSendBufferBytes);
    cBitStream w(m_sendBuffer, kMaxPacketBytes);
    w.WriteBits(0, 1);
    w.WriteBool(streamDue);
    w.WriteBits(0, 6);
    // A placeholder for the stream offset, known only once the other sections are written. With it
    // the check field starts at byte 3 and the body at byte 12; without it, at bytes 1 and 10.
    if (streamDue) w.WriteBits(0, 16);
    bool check = m_owner->usesCheckField(0, 0);
    std::uint32_t checkByte = w.Position() / 8;
    if (check) w.SetPosition(w.Position() + kCheckFieldBytes * 8);
    std::uint32_t bodyStart = w.Position() / 8;

    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < p.ackCount; ++i) {
        cAckRecord* a = p.ackCandidates[i];
        if (w.Position() + kAckRoom > kMaxPacketBits) break;
        w.WriteBool(true);
        if (i == 0)
            w.WriteVarUInt(a->seq);
        else
            w.WriteVarInt(static_cast<std::int32_t>(a->seq - previous));
        // Numbers 21, 17 and 30 go out as 21, -4 and 13.
        previous = a->seq;
        // An acknowledgement is repeated until its lifetime ends, so a lost packet does not lose
        // it.
        if (now < a->expiry)
            a->due = now + kAckRepeatMs;
        else
            removeAck(a);  // it has still gone out in this packet
    }
    w.WriteBool(false);

    SequencedSection guaranteed(w);
    for (std::uint32_t i = 0; i < selected; ++i) {
        cGuaranteedRecord* g = p.guaranteedCandidates[i];
        if (!guaranteed.Write(*g, g->prev[player])) break;
        // Number 14 leaves 2 and counts as endpoint; 12 leaves 0, which is mapped to the unordered
        // row.
        m_traffic.bitsSent[player][(g->seq & 3) ? static_cast<int>(g->seq & 3) : static_cast<int>(eDeliveryUnordered)] += g->bits;
        // A resend keeps its rhythm; an early send starts a new one.
        g->nextSend[player] = now >= g->nextSend[player] ? g->nextSend[player] + kResendMs : now + kResendMs;
    }
    // Written even when nothing was selected, because the receiver looks for the end of every
    // section before the stream one.
    guaranteed.End();

    for (std::uint32_t i = 0; i < p.unguaranteedCount; ++i) {
        cUnguaranteedRecord* u = p.unguaranteedCandidates[i];
        if (w.Position() + u->bits + kUnguaranteedRoom > kMaxPacketBits) break;
        w.WriteBool(true);
        // Only the first message carries its number, and the receiver judges the whole section by
        // it. That works because a message goes to a player once, so two packets do not begin with
        // the same one.
        if (i == 0) w.WriteVarUInt(u->seq);
        w.WriteVarUInt(u->bits - 1);
        w.WriteBytes(u->copy, u->bits);
        m_traffic.bitsSent[player][eDeliveryUnguaranteed] += u->bits;
        // The record is shared, so it goes only after the last of its players was served.
        if (clearRecordPlayers(u, PlayerBit(player))) removeRecord(m_unguaranteed, u);
    }
    w.WriteBool(false);

    std::uint32_t streamOffset = 0;
    if (streamDue) {
        std::uint32_t at = w.Position();
        streamOffset = Bytes(at);
        w.WriteBits(0, at % 8);
        SequencedSection stream(w);
        for (std::uint32_t i = 0; i < p.streamCount; ++i) {
            cStreamRecord* s = p.streamCandidates[i];
            if (!stream.Write(*s, s->prev[player])) break;
            m_traffic.bitsSent[player][eDeliveryStream] += s->bits;
            if (clearRecordPlayers(s, PlayerBit(player))) removeRecord(m_stream, s);
        }
        stream.End();
    }

    std::uint32_t length = Bytes(w.Position());
    if (check) {
        // The checksum covers the body, so it has to wait until every section is written. The
        // stream offset filled in below lies in front of the body and does not change it.
        std::uint32_t crc = NetCrc32(m_sendBuffer + bodyStart, length - bodyStart);
        m_sendBuffer[checkByte] = static_cast<std::uint8_t>(crc & 0xFF);
    }
    if (streamDue) cBitStream::PutBits(m_sendBuffer, 8, streamOffset, 16);
    if (m_owner->monitorsPackets(player))
        m_owner->onPacketBuilt(m_sendBuffer + bodyStart, (streamDue ? streamOffset : length) - bodyStart);
    m_traffic.bytesSent += length + kDatagramOverheadBytes;
    ++m_traffic.packetsSent;
    m_owner->sendPacket(player, m_sendBuffer, length, 0, 0);
}

// Adjusts the number of records waiting for each player in the mask. Adding -1 to an unsigned
// counter wraps to one less. A non-empty mask also moves the stamp, which ends any quiet finding.
void cPacketEngine::countQueued(std::uint16_t mask, int step) {
    if (mask) ++m_queueStamp;
    for (; mask; mask = static_cast<std::uint16_t>(mask & (mask - 1))) m_queued[LowestBitIndex16(mask)] += step;
}

void cPacketEngine::countGuaranteed(std::uint16_t mask, int step) {
    for (; mask; mask = static_cast<std::uint16_t>(mask & (mask - 1)))
        m_guaranteedQueued[LowestBitIndex16(mask)] += step;
}

bool cPacketEngine::clearRecordPlayers(cPacketRecord* record, std::uint16_t mask) {
    // Counted before the bits are cleared, and only for players the record still had, so clearing
    // one twice does not count twice.
    countQueued(static_cast<std::uint16_t>(record->players & mask), -1);
    return record->clearPlayers(mask);
}

// Takes a record out with all its bookkeeping. Only players still in its mask are counted off, so
// a record already cleared by clearRecordPlayers changes no counter here. The node goes last
// because the record lives inside it.
void cPacketEngine::removeRecord(cList& list, cPacketRecord* record) {
    countQueued(record->players, -1);
    if (&list == &m_guaranteed) countGuaranteed(record->players, -1);
    record->freeCopy();
    record->~cPacketRecord();
    list.SetCursor(NodeOf(record));
    list.RemoveAtCursor();
}

void cPacketEngine::removeAck(cAckRecord* ack) {
    int player = ack->lowest;
    // highestAcked is left alone: it is an upper bound and may be higher than anything still
    // queued.
    if (IsPlayerIndex(player) && m_players[player] && m_players[player]->acks) --m_players[player]->acks;
    countQueued(ack->players, -1);
    m_acks.SetCursor(NodeOf(ack));
    m_acks.RemoveAtCursor();
}

// Counts a refused packet and returns the 0 that receivePacket passes on.
int cPacketEngine::dropBad(int player) {
    ++m_traffic.badPackets;
    if (m_owner && m_owner->getPeerCheckState(player) == 2) ++m_traffic.badPacketsChecked;
    return 0;
}

// The epoch is compared first, since after a reset the player block may be gone or be a new one.
// The generation catches a player removed within the same session.
bool cPacketEngine::stillThere(std::uint32_t epoch, int player, std::uint32_t generation) const {
    return m_epoch == epoch && m_players[player] && m_players[player]->generation == generation;
}

// Returns 1 for a packet read to its end or cut short by an upcall that removed the player,
// otherwise 0. Entries take effect as they are read, so a packet refused halfway keeps what its
// earlier entries did.
int cPacketEngine::receivePacket(int player, const std::uint8_t* bytes, std::uint32_t length, int a, int b) {
    if (!m_started || !IsPlayerIndex(player) || !m_players[player] || !m_owner) return 0;
    std::int32_t now = m_owner->now();
    // Taken before any check of the contents, so a datagram refused below still updates the time
    // and the byte count.
    m_players[player]->lastReceive = now;
    m_traffic.bytesReceived += length + kDatagramOverheadBytes;
    if (!bytes || length == 0 || length > kMaxPacketBytes) return dropBad(player);

    cBitStream r(const_cast<std::uint8_t*>(bytes), length);
    if (r.ReadBits(1) != 0) return dropBad(player);
    bool streamFlag = r.ReadBool();
    if (r.ReadBits(6) != 0) return dropBad(player);
    std::uint32_t streamOffset = streamFlag ? r.ReadBits(16) : 0;
    bool check = m_owner->usesCheckField(a, b);
    std::uint32_t checkByte = r.Position() / 8;
    if (check) r.SetPosition(r.Position() + kCheckFieldBytes * 8);
    // Must come before the subtraction below, which would wrap to a huge body length if the header
    // ran past the end.
    if (r.Overflowed() || r.Position() > length * 8) return dropBad(player);
    std::uint32_t bodyStart = r.Position() / 8;
    std::uint32_t bodyLength = length - bodyStart;
    bool matches = true;
    if (check) {
        std::uint8_t expected[kCheckFieldBytes] = {};
        expected[0] = static_cast<std::uint8_t>(NetCrc32(bytes + bodyStart, bodyLength) & 0xFF);
        // All nine bytes are compared: the low checksum byte and eight zeros. An empty body does
        // not match.
        matches = bodyLength > 0 && std::memcmp(expected, bytes + checkByte, kCheckFieldBytes) == 0;
    }
    if (check && !matches && m_owner->getPeerCheckState(player) == 1) m_owner->setPeerCheckState(player, 2);
    // The monitor sees the body even when the check failed, because the packet is dropped only
    // afterwards.
    if (m_owner->monitorsPackets(player)) m_owner->onPacketReceived(player, bytes + bodyStart, bodyLength);
    if (!matches) return dropBad(player);

    // Upcalls may remove the player or end the session: checked after each.
    const std::uint32_t epoch = m_epoch;
    const std::uint32_t generation = m_players[player]->generation;
    const std::uint32_t endBits = length * 8;

    std::uint32_t seq = 0;
    for (bool first = true; r.ReadBool(); first = false) {
        if (first)
            seq = r.ReadVarUInt();
        else
            seq += static_cast<std::uint32_t>(r.ReadVarInt());
        if (r.Overflowed()) return dropBad(player);
        receiveAck(seq, player);
    }
    if (r.Overflowed()) return dropBad(player);

    std::uint32_t prev = 0;
    for (bool first = true; r.ReadBool(); first = false) {
        ReadSequenceNumbers(r, first, seq, prev);
        std::uint32_t bits = r.ReadVarUInt() + 1;
        std::uint32_t start = r.Position();
        // Compared with the bits that are left rather than by adding to start, where a huge length
        // could wrap around and pass.
        if (r.Overflowed() || bits > endBits - start) return dropBad(player);
        // Numbers divisible by four are unordered; the others belong to the in-order chain.
        bool taken = (seq & 3) ? receiveInOrder(seq, prev, player, r, bits) : receiveUnordered(seq, prev, player, r, bits);
        if (!stillThere(epoch, player, generation)) return 1;
        // Duplicates count as taken and are acknowledged again, since the first answer may have
        // been lost. A refused message gets no answer, so the sender repeats it.
        if (taken) acknowledge(seq, player, now);
        // Set from start, so the next entry is found however much of the message was read.
        r.SetPosition(start + bits);
    }
    if (r.Overflowed()) return dropBad(player);

    std::uint32_t unguaranteedSeq = 0;
    bool freshPacket = true;
    for (bool first = true; r.ReadBool(); first = false) {
        if (first) unguaranteedSeq = r.ReadVarUInt();
        std::uint32_t bits = r.ReadVarUInt() + 1;
        std::uint32_t start = r.Position();
        if (r.Overflowed() || bits > endBits - start) return dropBad(player);
        // A repeated datagram hands nothing up twice.
        if (first) freshPacket = m_players[player]->unguaranteedSeen.fresh(unguaranteedSeq);
        if (freshPacket) {
            cBitStream message = MessageReader(r, bits);
            m_owner->passUnguaranteedGameMessage(unguaranteedSeq, player, message, bits);
            if (!stillThere(epoch, player, generation)) return 1;
        }
        r.SetPosition(start + bits);
    }
    if (r.Overflowed()) return dropBad(player);

    // Reading goes on from the current position; the offset serves here only as a sign that the
    // section exists.
    if (streamOffset != 0) {
        // The sender pads by the position modulo 8 as well, so both sides pass over the same
        // number of zero bits: five at position 13.
        std::uint32_t pad = r.Position() % 8;
        if (r.ReadBits(pad) != 0 || r.Overflowed()) return dropBad(player);
        for (bool first = true; r.ReadBool(); first = false) {
            // seq and prev still hold values from the guaranteed section, but the first entry sets
            // both afresh.
            ReadSequenceNumbers(r, first, seq, prev);
            std::uint32_t bits = r.ReadVarUInt() + 1;
            std::uint32_t start = r.Position();
            if (r.Overflowed() || bits > endBits - start) return dropBad(player);
            // Tested for each entry, unlike the unguaranteed section, because every stream entry
            // has its own number. Stream data is not acknowledged.
            if (m_players[player]->streamSeen.fresh(seq)) {
                cBitStream message = MessageReader(r, bits);
                m_owner->passStreamData(seq, prev, player, message, bits);
                if (!stillThere(epoch, player, generation)) return 1;
            }
            r.SetPosition(start + bits);
        }
        if (r.Overflowed()) return dropBad(player);
    }
    ++m_traffic.packetsReceived;
    return 1;
}

void cPacketEngine::deliverInOrder(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits) {
    // In-order numbers are odd (1, 5, 9) and endpoint numbers even (2, 6, 10), so one bit tells
    // the two apart.
    if (seq & 1)
        m_owner->passGameMessage(seq, player, stream, bits);
    else
        m_owner->receiveEndpointOrGameMessage(seq, player, stream, bits);
}

// Delivers messages strictly along the chain and holds early ones. With the mark at 1, message 9
// (previous 5) is held; when 5 (previous 1) arrives, it is delivered, the mark moves to 5, and 9
// follows at once. True means the message may be acknowledged.
bool cPacketEngine::receiveInOrder(std::uint32_t seq, std::uint32_t prev, int player, const cBitStream& stream,
                                   std::uint32_t bits) {
    Player* p = m_players[player];
    if (p->inOrderMark == kNothingYet) p->inOrderMark = static_cast<std::int32_t>(prev);
    if (seq <= static_cast<std::uint32_t>(p->inOrderMark)) return true;  // delivered before
    const std::uint32_t epoch = m_epoch;
    const std::uint32_t generation = p->generation;
    if (prev == static_cast<std::uint32_t>(p->inOrderMark)) {
        // The mark moves before the message is handed up, so a handler that
        // removes the player leaves it reset.
        p->inOrderMark = static_cast<std::int32_t>(seq);
        cBitStream message = MessageReader(stream, bits);
        deliverInOrder(seq, player, message, bits);
        // Every delivery may change the list or remove the player, so the player is checked and
        // the search restarts from the head each time.
        while (stillThere(epoch, player, generation)) {
            p = m_players[player];
            cList::Node* n = p->held.Head();
            for (; n && ValueOf<HeldEntry>(n)->prev != static_cast<std::uint32_t>(p->inOrderMark); n = n->next) {
            }
            if (!n) break;
            // Copied out and unlinked before the upcall. If the handler removes the player,
            // clearPlayer no longer finds this entry, and the free below remains the only one.
            HeldEntry e = *ValueOf<HeldEntry>(n);
            p->held.SetCursor(n);
            p->held.RemoveAtCursor();
            p->heldBytes -= Bytes(e.bits);
            p->inOrderMark = static_cast<std::int32_t>(e.seq);
            cBitStream held(e.copy, Bytes(e.bits));
            deliverInOrder(e.seq, player, held, e.bits);
            GetNetPool3()->Free(e.copy);
        }
        return true;
    }
    for (cList::Node* n = p->held.Head(); n; n = n->next) {
        if (ValueOf<HeldEntry>(n)->seq == seq) return true;  // held already
    }
    if (bits > kMaxGuaranteedBits || p->held.Count() >= kMaxHeldPerPlayer ||
        p->heldBytes + Bytes(bits) > kMaxHeldBytesPerPlayer) {
        // Not acknowledged: it comes again, and is taken once it is next in line.
        NetWarn("player %d: message %u of %u bits is not held (%u held)", player, seq, bits, p->held.Count());
        ++m_traffic.refused;
        return false;
    }
    auto* copy = static_cast<std::uint8_t*>(GetNetPool3()->Alloc(Bytes(bits)));
    void* slot = copy ? p->held.PushBack() : nullptr;
    if (!slot) {
        GetNetPool3()->Free(copy);
        m_outOfMemory = true;
        return false;
    }
    cBitStream reader = MessageReader(stream, bits);
    std::memset(copy, 0, Bytes(bits));
    // The copy starts at bit 0 whatever the message's place in the packet, which is why the later
    // delivery can read it from the beginning.
    reader.ReadBytes(copy, bits);
    new (slot) HeldEntry{prev, seq, copy, bits};
    p->heldBytes += Bytes(bits);
    // A held message is acknowledged before it is delivered. The sender then forgets it, so an
    // entry must not be dropped from held while the player stays.
    return true;
}

// Hands a new message up at once, whatever its place; the mark and the list only recognise
// duplicates. With the mark at 4, message 12 (previous 8) is delivered and noted; when 8 arrives,
// the mark moves to 8 and on to 12, and the note goes.
bool cPacketEngine::receiveUnordered(std::uint32_t seq, std::uint32_t prev, int player, const cBitStream& stream,
                                     std::uint32_t bits) {
    Player* p = m_players[player];
    if (p->unorderedMark == kNothingYet) p->unorderedMark = static_cast<std::int32_t>(prev);
    if (seq <= static_cast<std::uint32_t>(p->unorderedMark)) return true;  // a duplicate
    if (prev == static_cast<std::uint32_t>(p->unorderedMark)) {
        p->unorderedMark = static_cast<std::int32_t>(seq);
        // The notes are in order of arrival, not of number, so the search starts over after each
        // one that moved the mark.
        for (bool moved = true; moved;) {
            moved = false;
            for (cList::Node* n = p->unordered.Head(); n; n = n->next) {
                if (ValueOf<UnorderedEntry>(n)->prev != static_cast<std::uint32_t>(p->unorderedMark)) continue;
                p->unorderedMark = static_cast<std::int32_t>(ValueOf<UnorderedEntry>(n)->seq);
                p->unordered.SetCursor(n);
                p->unordered.RemoveAtCursor();
                moved = true;
                break;
            }
        }
    } else {
        for (cList::Node* n = p->unordered.Head(); n; n = n->next) {
            if (ValueOf<UnorderedEntry>(n)->seq == seq) return true;
        }
        // Without a note a repeat could not be recognised, so the message is neither delivered nor
        // acknowledged and comes again.
        if (p->unordered.Count() >= kMaxHeldPerPlayer) {
            NetWarn("player %d: unordered message %u is not taken (%u ahead)", player, seq, p->unordered.Count());
            ++m_traffic.refused;
            return false;
        }
        void* slot = p->unordered.PushBack();
        if (!slot) {
            m_outOfMemory = true;
            return false;
        }
        new (slot) UnorderedEntry{prev, seq};
    }
    // The upcall comes after the bookkeeping, so a handler that removes the player leaves a
    // cleared state that nothing here overwrites.
    cBitStream message = MessageReader(stream, bits);
    m_owner->passGameMessage(seq, player, message, bits);
    return true;
}

void cPacketEngine::acknowledge(std::uint32_t seq, int player, std::int32_t now) {
    Player* p = m_players[player];
    // Spares the walk over the queue shared by all players when the number is beyond anything
    // queued for this one, the usual case for new messages.
    bool mayBeQueued = p->acks > 0 && seq <= p->highestAcked;
    for (cList::Node* n = mayBeQueued ? m_acks.Head() : nullptr; n; n = n->next) {
        cAckRecord* a = ValueOf<cAckRecord>(n);
        if (a->seq == seq && a->players == PlayerBit(player)) {
            a->expiry = now + kAckLifeMs;
            a->due = now;
            // No count changes here, but the due time does, so a quiet finding made earlier would
            // be out of date.
            ++m_queueStamp;
            return;
        }
    }
    // Like a lost acknowledgement: the message comes again and is answered then.
    if (p->acks >= kMaxAcksPerPlayer) {
        ++m_traffic.refused;
        return;
    }
    void* slot = m_acks.PushBack();
    if (!slot) {
        m_outOfMemory = true;
        return;
    }
    auto index = static_cast<std::uint8_t>(player);
    // Due from now on, which by the strict test means it can go alone from the next millisecond,
    // or sooner with other data.
    new (slot) cAckRecord{seq, now, now + kAckLifeMs, PlayerBit(player), index, index};
    countQueued(PlayerBit(player), 1);
    if (p->acks == 0 || seq > p->highestAcked) p->highestAcked = seq;
    ++p->acks;
}

// Takes the player off the message it has received; the record stays for the others and goes with
// the last one. Numbers outside the queue's range, such as late repeats, are dismissed without a
// walk.
void cPacketEngine::receiveAck(std::uint32_t seq, int player) {
    if (!m_guaranteed.Count()) return;
    std::uint32_t oldest = ValueOf<cGuaranteedRecord>(m_guaranteed.Head())->seq;
    std::uint32_t newest = ValueOf<cGuaranteedRecord>(m_guaranteed.Tail())->seq;
    if (seq > newest || seq < oldest) return;
    for (cList::Node* n = m_guaranteed.Head(); n; n = n->next) {
        cGuaranteedRecord* g = ValueOf<cGuaranteedRecord>(n);
        if (g->seq != seq) continue;
        // For a player already taken off, the mask is empty and the counters stay as they are.
        countQueued(static_cast<std::uint16_t>(g->players & PlayerBit(player)), -1);
        countGuaranteed(static_cast<std::uint16_t>(g->players & PlayerBit(player)), -1);
        g->players = static_cast<std::uint16_t>(g->players & ~PlayerBit(player));
        if (!g->players) removeRecord(m_guaranteed, g);
        return;
    }
}

// Drops what is queued for these players and clears their receive state. Messages shared with
// others stay queued for them. The stream queue is not touched; reset empties it.
void cPacketEngine::removePlayer(std::uint16_t players) {
    if (!players) return;
    for (cList* list : {&m_unguaranteed, &m_guaranteed}) {
        for (cList::Node* n = list->Head(); n;) {
            // Fetched first, because the node may be gone by the end of the step.
            cList::Node* next = n->next;
            auto* r = ValueOf<cPacketRecord>(n);
            // Must come before clearRecordPlayers, which takes away the very bits counted here.
            if (list == &m_guaranteed) countGuaranteed(static_cast<std::uint16_t>(r->players & players), -1);
            if (clearRecordPlayers(r, players)) removeRecord(*list, r);
            n = next;
        }
    }
    for (cList::Node* n = m_acks.Head(); n;) {
        cList::Node* next = n->next;
        cAckRecord* a = ValueOf<cAckRecord>(n);
        if (a->players & players) removeAck(a);
        n = next;
    }
    // Lets a later backlog for these players be logged again.
    m_overrun = static_cast<std::uint16_t>(m_overrun & ~players);
    auto now = static_cast<std::int32_t>(GetNetTimeMs());
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (!(players & PlayerBit(i)) || !m_players[i]) continue;
        Player& p = *m_players[i];
        p.lastReceive = 0;
        p.lastSend = now;
        p.acks = 0;
        clearPlayer(p);
        for (auto& row : m_traffic.bitsSent[i]) row = 0;
    }
}

// The players that have not yet acknowledged the message; 0 when it is no longer queued or its
// number is unknown.
std::uint16_t cPacketEngine::pendingMaskOf(std::uint32_t seq) const {
    for (cList::Node* n = m_guaranteed.Head(); n; n = n->next) {
        if (ValueOf<cGuaranteedRecord>(n)->seq == seq) return ValueOf<cGuaranteedRecord>(n)->players;
    }
    return 0;
}

std::uint16_t cPacketEngine::withdrawGuaranteed(std::uint32_t seq) {
    for (cList::Node* n = m_guaranteed.Head(); n; n = n->next) {
        cGuaranteedRecord* g = ValueOf<cGuaranteedRecord>(n);
        if (g->seq != seq) continue;
        // Read before removeRecord destroys the record, and returned so the caller knows who had
        // not acknowledged it.
        std::uint16_t mask = g->players;
        removeRecord(m_guaranteed, g);
        return mask;
    }
    return 0;
}

std::int32_t cPacketEngine::lastReceiveTime(int player) const {
    return IsPlayerIndex(player) && m_players[player] ? m_players[player]->lastReceive : 0;
}

std::int32_t cPacketEngine::lastSendTime(int player) const {
    return IsPlayerIndex(player) && m_players[player] ? m_players[player]->lastSend : 0;
}

std::uint32_t cPacketEngine::queueLength(int q) const {
    // The cast is needed because queue() is not const; only the count is read.
    return const_cast<cPacketEngine*>(this)->queue(q).Count();
}

// Null when the queue is empty. The pointer leads into the queue and ends with the record, for
// instance at its last acknowledgement.
const cGuaranteedRecord* cPacketEngine::newestGuaranteed() const {
    return m_guaranteed.Tail() ? ValueOf<cGuaranteedRecord>(m_guaranteed.Tail()) : nullptr;
}

std::uint32_t cPacketEngine::guaranteedQueued(int player) const {
    return IsPlayerIndex(player) ? m_guaranteedQueued[player] : 0;
}

std::uint32_t cPacketEngine::heldCount(int player) const {
    return IsPlayerIndex(player) && m_players[player] ? m_players[player]->held.Count() : 0;
}
