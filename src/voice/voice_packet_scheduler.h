#pragma once
// Carries voice chat's encoded speech between consoles. Outgoing: a few
// packets, each addressed to a set of players, go on to one more addressee
// every 200 ms through the stream relay and are given up after 1000 ms.
// Incoming: each talker's packets are put back in that talker's order; one
// that arrives early waits for its predecessor at most 800 ms, then the
// bytes go to the receiver in order.
//
// Voice messages come from peers and are checked before anything is
// copied: a talker index outside the session's sixteen or other than the
// sending player (no console forwards voice), a voice part longer than a
// packet holds or not made of whole codec frames, and a message shorter
// than its header are dropped and counted.

#include "tnet/net_receivers.h"

#include <cstdint>

class cNetStreamRelay;

// What takes the delivered bytes, in each talker's order (voice chat).
class cVoiceStreamSink {
public:
    virtual ~cVoiceStreamSink() = default;
    virtual void receiveStream(int talker, const std::uint8_t* bytes, std::int32_t length) = 0;
};

struct VoiceInPacket {
    std::uint8_t data[256];
    std::int32_t prevSequence;  // the talker's packet to this console before this one, -1 none
    std::int32_t sequence;
    std::int32_t length;
    std::int32_t arrival;
    VoiceInPacket* prev;
    VoiceInPacket* next;
};

struct VoiceOutPacket {
    std::uint8_t data[256];
    std::uint8_t talker;
    std::uint16_t talkerMask;
    std::uint16_t addressees;  // still to be sent to
    std::int32_t prevSequence[16];
    std::int32_t sequence;
    std::int32_t length;
    std::int32_t created;
    VoiceOutPacket* prev;
    VoiceOutPacket* next;
};

class cVoicePacketScheduler : public cNetStreamReceiver {
public:
    static constexpr int kIncoming = 24;
    static constexpr int kOutgoing = 5;
    static constexpr int kTalkers = 16;
    static constexpr std::int32_t kHoldMs = 800;
    static constexpr std::int32_t kRoundMs = 200;
    static constexpr std::int32_t kExpiryMs = 1000;
    static constexpr std::uint32_t kMessageBits = 2752;
    static constexpr std::int32_t kFrameBytes = 8;

    struct Counts {
        std::uint32_t queued = 0;
        std::uint32_t sent = 0;
        std::uint32_t pushedOut = 0;  // an outgoing packet dropped for a newer one
        std::uint32_t expired = 0;
        std::uint32_t received = 0;
        std::uint32_t delivered = 0;
        std::uint32_t stale = 0;      // duplicates and packets older than the last delivered
        std::uint32_t badTalker = 0;  // talker 16 or more, or not the sender
        std::uint32_t malformed = 0;  // short header, voice too long or not whole frames
    };

    explicit cVoicePacketScheduler(cNetStreamRelay* relay);

    void setReceiver(cVoiceStreamSink* receiver) { m_receiver = receiver; }
    cVoiceStreamSink* receiver() const { return m_receiver; }
    void reset();
    void stop() {}
    void queueOutgoing(std::uint16_t addressees, const std::uint8_t* bytes, std::int32_t length);
    int receive(std::uint32_t seq, std::uint32_t prev, int player, cBitStream& stream, std::uint32_t bits) override;
    void update(std::int32_t now);
    void removePlayer(int player);
    // The player index of the next hop from one player to another in the
    // session; a player outside the session is reached directly.
    int nextHop(int from, int to) const;

    // Writes one voice message into buffer (kMessageBits / 8 bytes): the
    // talker, the route and direct masks, the sequence, the gap to each
    // route-mask player's previous sequence, the voice bytes. Its bits; 0
    // when it does not fit.
    static std::uint32_t WriteMessage(std::uint8_t talker, std::uint16_t route, std::uint16_t direct,
                                      std::int32_t sequence, const std::int32_t (&prevSequence)[kTalkers],
                                      const std::uint8_t* voice, std::int32_t length, std::uint8_t* buffer);

    const Counts& counts() const { return m_counts; }
    int waitingPackets(int talker) const;
    int activePackets() const;
    std::int32_t lastDelivered(int talker) const { return m_lastDelivered[talker & 15]; }

private:
    void deliverDue(std::int32_t now);
    void sendDue(std::int32_t now);
    void sendTo(VoiceOutPacket& packet, int addressee);
    // Delivers the talker's first waiting packet and those that follow it in order.
    void deliverFrom(int talker);
    void deliverOne(int talker, VoiceInPacket* packet);
    void releaseOut(VoiceOutPacket* packet);
    std::int32_t now() const;
    int ownIndex() const;
    std::uint16_t sessionPlayers() const;

    cNetStreamRelay* m_relay;
    std::int32_t m_unused = 0;
    cVoiceStreamSink* m_receiver = nullptr;
    VoiceInPacket m_in[kIncoming];
    VoiceInPacket* m_inFree = nullptr;
    VoiceInPacket* m_waiting[kTalkers] = {};
    std::int32_t m_lastDelivered[kTalkers] = {};
    VoiceOutPacket m_out[kOutgoing];
    VoiceOutPacket* m_outFree = nullptr;
    VoiceOutPacket* m_active = nullptr;
    std::int32_t m_lastSend = 0;
    std::int32_t m_lastAddressed[kTalkers] = {};
    std::int32_t m_nextSequence = 0;
    Counts m_counts;
};
