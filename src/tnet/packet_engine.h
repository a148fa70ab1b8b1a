#pragma once
// The transport layer of the network library. For each of up to 16 players
// it queues outgoing messages in five delivery classes, decides once per
// update whether a packet is due, packs acknowledgements, guaranteed,
// unguaranteed and stream messages into one packet of at most 1152 bytes
// behind a check field, and on reception acknowledges, orders,
// de-duplicates and hands the messages up to its owner. All memory comes
// from the network pools.

#include "core/clist.h"
#include "tnet/net_pools.h"
#include "tnet/packet_record.h"
#include "tnet/player_mask.h"

#include <cstdint>

class cBitStream;
class cNetGame;

constexpr std::uint32_t kMaxPacketBytes = 1152;
constexpr std::uint32_t kMaxPacketBits = kMaxPacketBytes * 8;
constexpr std::uint32_t kSendBufferBytes = 1216;
// The holding copy of a guaranteed message that arrived early.
constexpr std::uint32_t kMaxGuaranteedBits = 8320;
constexpr std::uint32_t kDatagramOverheadBytes = 28;

constexpr std::int32_t kMinPacketGapMs = 50;
constexpr std::int32_t kUnguaranteedOnlyGapMs = 83;
constexpr std::int32_t kResendMs = 250;
constexpr std::int32_t kAckRepeatMs = 100;
constexpr std::int32_t kAckLifeMs = 166;

// What one player may leave with this console at a time: acknowledgements
// waiting to go out, and messages held for a missing predecessor. The
// limits keep a peer from running the pools dry; what is over them is not
// acknowledged, so its sender sends it again later.
constexpr std::uint32_t kMaxAcksPerPlayer = 128;
constexpr std::uint32_t kMaxHeldPerPlayer = 64;
// Half of a player's share of pool 3 for copies, the rest for list nodes.
constexpr std::uint32_t kMaxHeldBytesPerPlayer = 102400 * kNetPoolHostFactor / kNetMaxPlayers / 2;
// Guaranteed messages queued for one player that it has not acknowledged:
// a player that lets more pile up (one that makes this console answer
// each of a flood of its requests, or one gone quiet) is overrun; nothing
// more is queued for it and the session drops it, so no one player can
// run pool 2 dry for the others. Far above what a session queues for a
// player that acknowledges (as many as acknowledgements waiting).
constexpr std::uint32_t kMaxGuaranteedPerPlayer = 128;

class cPacketEngine {
public:
    struct Traffic {
        std::uint64_t bytesSent = 0;
        std::uint64_t bytesReceived = 0;
        std::uint32_t packetsSent = 0;
        std::uint32_t packetsReceived = 0;
        std::uint32_t badPackets = 0;
        std::uint32_t badPacketsChecked = 0;  // bad while the peer's check state is 2
        std::uint32_t refused = 0;            // messages not taken (limits, sizes)
        std::uint64_t bitsSent[kNetMaxPlayers][kDeliveryClassCount] = {};
    };

    cPacketEngine();
    virtual ~cPacketEngine();
    cPacketEngine(const cPacketEngine&) = delete;
    cPacketEngine& operator=(const cPacketEngine&) = delete;

    // Begins a session for the owner; ends one still running first.
    void start(cNetGame* owner);
    // Ends the session; start must run before the engine is used again.
    void reset();
    bool isStarted() const { return m_started; }

    // Queues bits (most significant bit first) for the players of the mask
    // in a delivery class. The sequence number, or 0: empty mask, a message
    // too long for its class (refused, logged), or no pool memory (the
    // out-of-memory flag is set).
    std::uint32_t addPacket(std::uint16_t players, const void* data, std::uint32_t bits, std::int32_t now,
                            int deliveryClass);
    void update(std::int32_t now);
    // 1 when the packet was taken, 0 when it was dropped as bad.
    int receivePacket(int player, const std::uint8_t* bytes, std::uint32_t length, int a, int b);
    void removePlayer(std::uint16_t players);
    // The players that have not acknowledged guaranteed message seq; 0 when
    // it is not queued.
    std::uint16_t pendingMaskOf(std::uint32_t seq) const;
    std::uint16_t withdrawGuaranteed(std::uint32_t seq);

    std::int32_t lastReceiveTime(int player) const;
    std::int32_t lastSendTime(int player) const;
    bool outOfMemory() const { return m_outOfMemory; }
    // Players a guaranteed message was not queued for: kMaxGuaranteedPerPlayer
    // of theirs wait for acknowledgement. A player's bit clears when it is
    // removed.
    std::uint16_t overrun() const { return m_overrun; }
    std::uint32_t guaranteedQueued(int player) const;
    const Traffic& traffic() const { return m_traffic; }
    // Queue lengths: 0 unguaranteed, 1 guaranteed, 2 acknowledgements, 3 stream.
    std::uint32_t queueLength(int queue) const;
    // The newest queued guaranteed message, none when there is none.
    const cGuaranteedRecord* newestGuaranteed() const;
    std::uint32_t heldCount(int player) const;
    // The largest unguaranteed message an empty packet holds.
    std::uint32_t maxUnguaranteedBits() const;

private:
    struct HeldEntry {
        std::uint32_t prev;
        std::uint32_t seq;
        std::uint8_t* copy;
        std::uint32_t bits;
    };
    struct UnorderedEntry {
        std::uint32_t prev;
        std::uint32_t seq;
    };
    // Tells repeated sequence numbers from new ones over the last 64.
    struct SeqWindow {
        bool any = false;
        std::uint32_t highest = 0;
        std::uint64_t seen = 0;
        bool fresh(std::uint32_t seq);
    };
    struct Player;

    cList& queue(int queue);
    // The players that may get a packet at now: the rest need no candidates.
    std::uint16_t mayBeDue(std::int32_t now) const;
    void rebuildCandidates(std::uint16_t due);
    // Records when the player's candidates, found not due, can next be.
    void noteQuiet(Player& p, int player, std::int32_t now);
    void sendDue(int player, std::int32_t now);
    void buildAndSend(Player& p, int player, std::int32_t now, bool streamDue, std::uint32_t selected);
    void removeRecord(cList& list, cPacketRecord* record);
    // Every change to a queued record's players goes through these, so the
    // per-player counts of queued records stay true.
    void countQueued(std::uint16_t mask, int step);
    void countGuaranteed(std::uint16_t mask, int step);
    bool clearRecordPlayers(cPacketRecord* record, std::uint16_t mask);
    void removeAck(cAckRecord* ack);
    bool receiveInOrder(std::uint32_t seq, std::uint32_t prev, int player, const cBitStream& stream,
                        std::uint32_t bits);
    bool receiveUnordered(std::uint32_t seq, std::uint32_t prev, int player, const cBitStream& stream,
                          std::uint32_t bits);
    void deliverInOrder(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits);
    void acknowledge(std::uint32_t seq, int player, std::int32_t now);
    void receiveAck(std::uint32_t seq, int player);
    void clearPlayer(Player& p);
    void freePlayers();
    int dropBad(int player);
    // Whether an upcall ended the session or removed the player.
    bool stillThere(std::uint32_t epoch, int player, std::uint32_t generation) const;

    cList m_unguaranteed;
    cList m_guaranteed;
    cList m_acks;
    cList m_stream;
    Player* m_players[kNetMaxPlayers] = {};
    std::uint8_t* m_sendBuffer = nullptr;
    std::uint32_t m_nextSeq[kDeliveryClassCount] = {};
    // Records in the four queues addressed to each player.
    std::uint32_t m_queued[kNetMaxPlayers] = {};
    // Guaranteed records each player has not acknowledged.
    std::uint32_t m_guaranteedQueued[kNetMaxPlayers] = {};
    std::uint16_t m_overrun = 0;
    // Changes with every change to the queues' records and their players.
    std::uint32_t m_queueStamp = 0;
    Traffic m_traffic;
    bool m_outOfMemory = false;
    bool m_started = false;
    std::uint16_t m_sendNow = 0;
    std::uint32_t m_epoch = 0;
    cNetGame* m_owner = nullptr;
};
