// Receiving: ordering, duplicates, bad packets, the per-player limits, and
// queueing that fails or is refused.

#include "net_test_game.h"

#include "core/allocator.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_pools.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"

#include <gtest/gtest.h>

namespace {

// At the sender the receiver is player 1; at the receiver the sender is player 2.
class PacketReceive : public testing::Test {
protected:
    void SetUp() override {
        NetWarnSetEnabled(false);
        a.reset();
        b.reset();
        AdvanceMs(100);
    }
    void TearDown() override { NetWarnSetEnabled(true); }

    // One packet with whatever is due 100 ms on.
    Bytes Packet() {
        // Returns just the last packet built for player 1, or an empty one when nothing was due,
        // and clears them from a. A test can keep such packets and hand them to b late, twice or
        // out of order.
        AdvanceMs(100);
        a.step();
        std::vector<SentPacket> out = a.take(1);
        return out.empty() ? Bytes{} : out.back().bytes;
    }
    std::vector<std::uint32_t> DeliveredSeqs(char what) const {
        std::vector<std::uint32_t> seqs;
        for (const Delivery& d : b.delivered) {
            if (d.what == what) seqs.push_back(d.seq);
        }
        return seqs;
    }
    // Both ways until nothing is left to send.
    void Settle(std::int32_t ms) {
        for (std::int32_t t = 0; t < ms; t += 10) {
            AdvanceMs(10);
            a.step();
            b.step();
            Exchange(a, 2, b, 1);
        }
    }

    TestNetGame a;
    TestNetGame b;
    std::uint8_t data[4] = {0xDE, 0xAD, 0xBE, 0xEF};
};

// A packet written by hand: guaranteed messages of any length, as no
// sender of ours would build them.
struct HandMessage {
    std::uint32_t seq;
    std::uint32_t prev;
    std::uint32_t bits;
};

// Builds the body in the order the receiver reads it: an empty acknowledgement section, the
// guaranteed messages, an empty unguaranteed section. The messages together must fit in
// kMaxPacketBytes, the size of the buffer.
Bytes HandPacket(const std::vector<HandMessage>& messages) {
    Bytes p(kMaxPacketBytes, 0);
    cBitStream w(p.data(), kMaxPacketBytes);
    w.SetPosition(8 + 72);  // header byte and check field, filled in by Reseal
    w.WriteBool(false);
    std::uint32_t lastSeq = 0;
    std::uint32_t lastPrev = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const HandMessage& m = messages[i];
        w.WriteBool(true);
        if (i == 0) {
            w.WriteVarUInt(m.seq);
            // The first message gives its sequence in full and prev relative to it; later ones
            // give both as steps from the message before. {12, 8} then {16, 12} are written as 12,
            // -4, then 4, 4. The unsigned subtraction may wrap, and the cast turns it into the
            // signed step: 0 - 1 becomes -1.
            w.WriteVarInt(static_cast<std::int32_t>(m.prev - m.seq));
        } else {
            w.WriteVarInt(static_cast<std::int32_t>(m.seq - lastSeq));
            w.WriteVarInt(static_cast<std::int32_t>(m.prev - lastPrev));
        }
        lastSeq = m.seq;
        lastPrev = m.prev;
        // The length is written less one, so bits must be at least 1; 0 would wrap to 0xFFFFFFFF.
        w.WriteVarUInt(m.bits - 1);
        for (std::uint32_t b = 0; b < m.bits; ++b) w.WriteBool(b % 3 == 0);
    }
    w.WriteBool(false);
    w.WriteBool(false);
    // Rounds up to whole bytes, the spare bits staying 0 from the cleared buffer. The cut must
    // come before Reseal(), whose CRC runs to the packet's last byte.
    p.resize((w.Position() + 7) / 8);
    Reseal(p);
    return p;
}

}  // namespace

TEST_F(PacketReceive, AGuaranteedMessageOver8320BitsIsNotHeldButTakenInItsTurn) {
    // Sets where the chain starts, so that 5 is missing when 9 arrives. Without it 9 would be the
    // first message and taken whatever its prev, as in TheFirstMessageSetsTheWatermarkFromItsPrev.
    ASSERT_EQ(b.deliver(2, HandPacket({{1, 0, 8}})), 1);
    b.deliver(2, HandPacket({{9, 5, 8400}}));  // its predecessor 5 is missing
    EXPECT_EQ(b.packetEngine()->heldCount(2), 0u) << "no holding copy of 1040 bytes for it";
    EXPECT_EQ(b.packetEngine()->queueLength(2), 1u) << "and no acknowledgement: it comes again";
    b.deliver(2, HandPacket({{5, 1, 8}}));
    b.deliver(2, HandPacket({{9, 5, 8400}}));
    EXPECT_EQ(DeliveredSeqs('g'), (std::vector<std::uint32_t>{1, 5, 9}));
    EXPECT_EQ(b.delivered.back().bits, 8400u);
    EXPECT_FALSE(b.packetEngine()->outOfMemory());
}

TEST_F(PacketReceive, UnorderedMessagesAheadAndAcknowledgementsAreCappedPerPlayer) {
    b.deliver(2, HandPacket({{4, 0, 8}}));
    // 100 unordered messages whose predecessor (8) never comes.
    std::vector<HandMessage> ahead;
    // Multiples of 4 are the unordered class. These follow one another as 12, 16, 20 and so on,
    // but the first names 8, so the gap stays open and each one delivered has to be remembered to
    // catch copies.
    for (std::uint32_t i = 0; i < 100; ++i) ahead.push_back({12 + 4 * i, 8 + 4 * i, 8});
    b.deliver(2, HandPacket(ahead));
    EXPECT_EQ(DeliveredSeqs('g').size(), 1u + kMaxHeldPerPlayer) << "delivered at once, up to the limit";
    EXPECT_LE(b.packetEngine()->queueLength(2), kMaxAcksPerPlayer);
    EXPECT_FALSE(b.packetEngine()->outOfMemory());
    // 200 more in order: each delivered, the acknowledgements kept to the limit.
    std::vector<HandMessage> more;
    std::uint32_t seq = 1;
    for (std::uint32_t i = 0; i < 200; ++i, seq += 4) more.push_back({seq, seq - 4, 8});
    // For the first message seq - 4 is 1 - 4, which wraps to 0xFFFFFFFD; with nothing before it,
    // its prev has to be 0.
    more[0].prev = 0;
    TestNetGame c;
    c.reset();
    c.deliver(2, HandPacket(std::vector<HandMessage>(more.begin(), more.begin() + 100)));
    c.deliver(2, HandPacket(std::vector<HandMessage>(more.begin() + 100, more.end())));
    EXPECT_EQ(c.delivered.size(), 200u);
    // c is not stepped, so no acknowledgement leaves and the queue stays at its limit. Reaching
    // the limit does not hold up delivery: the 200 messages still arrived.
    EXPECT_EQ(c.packetEngine()->queueLength(2), kMaxAcksPerPlayer);
    EXPECT_FALSE(c.packetEngine()->outOfMemory()) << "a peer never brings on error 6";
}

TEST_F(PacketReceive, AnInOrderMessageWaitsForItsPredecessor) {
    // The 2 in a send is a player mask and means player 1; the 2 in deliver() is a player number.
    std::uint32_t s1 = a.sendGuaranteedInOrder(2, data, 8);
    Bytes p1 = Packet();
    std::uint32_t s2 = a.sendGuaranteedInOrder(2, data, 8);
    Bytes p2 = Packet();
    std::uint32_t s3 = a.sendGuaranteedInOrder(2, data, 8);
    Bytes p3 = Packet();
    b.deliver(2, p1);
    b.deliver(2, p3);
    EXPECT_EQ(DeliveredSeqs('g'), std::vector<std::uint32_t>{s1});
    EXPECT_EQ(b.packetEngine()->heldCount(2), 1u);
    b.deliver(2, p2);
    EXPECT_EQ(DeliveredSeqs('g'), (std::vector<std::uint32_t>{s1, s2, s3})) << "held, then right after it";
    EXPECT_EQ(b.packetEngine()->heldCount(2), 0u);
    b.deliver(2, p3);
    EXPECT_EQ(DeliveredSeqs('g').size(), 3u) << "a late copy is not delivered again";
}

TEST_F(PacketReceive, TheFirstMessageSetsTheWatermarkFromItsPrev) {
    a.sendGuaranteedInOrder(2, data, 8);
    Bytes p1 = Packet();
    std::uint32_t s2 = a.sendGuaranteedInOrder(2, data, 8);
    Bytes p2 = Packet();
    // b has had nothing from this player, so it takes 5 with its prev of 1 and counts the numbers
    // up to 1 as past. When p1 brings 1 later, it is dropped as old.
    b.deliver(2, p2);
    EXPECT_EQ(DeliveredSeqs('g'), std::vector<std::uint32_t>{s2}) << "delivered without its predecessor";
    b.deliver(2, p1);
    EXPECT_EQ(DeliveredSeqs('g'), std::vector<std::uint32_t>{s2});
}

TEST_F(PacketReceive, UnorderedMessagesAreDeliveredOnArrivalAndOnce) {
    std::uint32_t u1 = a.sendGuaranteedUnordered(2, data, 8);
    Bytes p1 = Packet();
    std::uint32_t u2 = a.sendGuaranteedUnordered(2, data, 8);
    Bytes p2 = Packet();
    std::uint32_t u3 = a.sendGuaranteedUnordered(2, data, 8);
    Bytes p3 = Packet();
    b.deliver(2, p1);
    // The sequences are 4, 8 and 12. 12 goes up ahead of 8 but has to be remembered, or the copy
    // right after it would go up too. Copies of 4 and 12 are still refused once 8 has filled the
    // gap.
    b.deliver(2, p3);
    b.deliver(2, p3);
    b.deliver(2, p2);
    b.deliver(2, p3);
    b.deliver(2, p1);
    EXPECT_EQ(DeliveredSeqs('g'), (std::vector<std::uint32_t>{u1, u3, u2}));
}

TEST_F(PacketReceive, AllUnguaranteedMessagesOfAPacketCarryTheFirstsSequence) {
    a.sendUnguaranteed(2, data, 8);
    // Uses up sequence 1 in a packet b does not get, so the next packet starts at 2. Its three
    // messages were numbered 2, 3 and 4 when sent, but the packet carries one number for them.
    Packet();
    a.sendUnguaranteed(2, data, 8);
    a.sendUnguaranteed(2, data, 16);
    a.sendUnguaranteed(2, data, 32);
    Bytes p = Packet();
    b.deliver(2, p);
    EXPECT_EQ(DeliveredSeqs('u'), (std::vector<std::uint32_t>{2, 2, 2}));
    ASSERT_EQ(b.delivered.size(), 3u);
    EXPECT_EQ(b.delivered[2].bits, 32u);
    EXPECT_EQ(Hex(b.delivered[2].data), "DE AD BE EF");
}

TEST_F(PacketReceive, ARepeatedDatagramHandsNothingUpTwice) {
    a.sendUnguaranteed(2, data, 8);
    a.sendStream(2, data, 8);
    Bytes first = Packet();
    a.sendUnguaranteed(2, data, 8);
    a.sendStream(2, data, 8);
    Bytes second = Packet();
    // The newer packet arrives first. Keeping just the highest sequence seen would refuse 1 as
    // old; the receiver has to tell an unseen number from a repeated one.
    b.deliver(2, second);
    b.deliver(2, second);
    b.deliver(2, first);  // late, but new
    b.deliver(2, first);
    EXPECT_EQ(DeliveredSeqs('u'), (std::vector<std::uint32_t>{2, 1}));
    EXPECT_EQ(DeliveredSeqs('s'), (std::vector<std::uint32_t>{2, 1}));
}

TEST_F(PacketReceive, BadHeadersAndCheckFieldsAreDroppedAfterTheReceiveTime) {
    a.sendGuaranteedInOrder(2, data, 8);
    Bytes good = Packet();
    ASSERT_FALSE(good.empty());
    struct Bad {
        const char* what;
        std::size_t at;
        std::uint8_t xorWith;
    };
    // The CRC covers the bytes from 10 on, as in Reseal(), so the changes in bytes 2, 5 and 9 can
    // only be found by comparing the whole check field. The one in byte 10 shows up as a CRC that
    // no longer fits byte 1.
    const Bad cases[] = {{"first bit", 0, 0x80}, {"reserved bit", 0, 0x01}, {"reserved bit", 0, 0x20},
                         {"check byte 0", 1, 0x01}, {"check byte 1", 2, 0x01}, {"check byte 4", 5, 0x80},
                         {"check byte 8", 9, 0x10}, {"body", 10, 0x04}};
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        bad[c.at] ^= c.xorWith;
        // The clock moves in every case, so a receive time equal to NowMs() can only have come
        // from this delivery.
        AdvanceMs(5);
        std::uint32_t before = b.packetEngine()->traffic().badPackets;
        EXPECT_EQ(b.deliver(2, bad), 0);
        EXPECT_EQ(b.packetEngine()->traffic().badPackets, before + 1);
        EXPECT_EQ(b.packetEngine()->lastReceiveTime(2), NowMs()) << "taken before any test";
    }
    EXPECT_TRUE(b.delivered.empty());
    for (std::size_t length : {std::size_t{0}, std::size_t{1153}}) {
        Bytes odd(length, 0);
        EXPECT_EQ(b.deliver(2, odd), 0) << length << " bytes";
    }
    Bytes bodyless(good.begin(), good.begin() + 10);
    EXPECT_EQ(b.deliver(2, bodyless), 0) << "an empty body does not pass the check";
    EXPECT_EQ(b.deliver(2, good), 1);
    EXPECT_EQ(b.delivered.size(), 1u);
}

TEST_F(PacketReceive, ALengthRunningPastTheEndDropsTheRest) {
    std::uint32_t seq = a.sendGuaranteedInOrder(2, data, 8);
    a.sendUnguaranteed(2, data, 8);
    Bytes p = Packet();
    ASSERT_FALSE(p.empty());
    // After the header and check field (80 bits), the empty acknowledgement
    // section, the start bit, varuint(seq) and varint(prev - seq) comes the
    // message's varuint(bits - 1).
    Bytes bad = p;
    // The sum is 97. The field there is 000 and 0111, one hex digit of value 7. Seven ones turn it
    // into eight digits starting with F, a length of at least 0xF0000000 bits, far past the end.
    std::uint32_t at = 80 + 1 + 1 + 7 + 8;
    ASSERT_EQ(cBitStream::GetBits(bad.data(), at, 7), 0b0000111u) << "an 8-bit message";
    cBitStream::PutBits(bad.data(), at, 0b1111111, 7);
    Reseal(bad);
    std::uint32_t badBefore = b.packetEngine()->traffic().badPackets;
    EXPECT_EQ(b.deliver(2, bad), 0);
    EXPECT_EQ(b.packetEngine()->traffic().badPackets, badBefore + 1);
    EXPECT_TRUE(b.delivered.empty()) << "neither the message nor the unguaranteed one after it";
    EXPECT_EQ(b.deliver(2, p), 1);
    EXPECT_EQ(DeliveredSeqs('g'), std::vector<std::uint32_t>{seq});
    EXPECT_EQ(DeliveredSeqs('u').size(), 1u);
}

TEST_F(PacketReceive, HeldMessagesAreCappedPerPlayerAndComeAgain) {
    std::vector<std::uint32_t> sent;
    sent.push_back(a.sendGuaranteedInOrder(2, data, 8));
    Bytes p1 = Packet();
    sent.push_back(a.sendGuaranteedInOrder(2, data, 8));
    Bytes p2 = Packet();
    for (int i = 0; i < 90; ++i) sent.push_back(a.sendGuaranteedInOrder(2, data, 8));
    Bytes p3 = Packet();
    b.deliver(2, p1);
    b.deliver(2, p3);
    EXPECT_EQ(b.packetEngine()->heldCount(2), kMaxHeldPerPlayer);
    EXPECT_FALSE(b.packetEngine()->outOfMemory()) << "a peer never brings on error 6";
    // p2 closes the gap and lets the held messages go up. Those past the limit were not
    // acknowledged, so a sends them again during Settle(); without that the list could not match
    // sent.
    b.deliver(2, p2);
    Settle(2000);
    EXPECT_EQ(DeliveredSeqs('g'), sent) << "everything, once, in order";
    EXPECT_EQ(a.error(), 0);
    EXPECT_EQ(b.error(), 0);
    EXPECT_EQ(a.packetEngine()->queueLength(1), 0u) << "all acknowledged";
}

TEST_F(PacketReceive, MessagesTooLongForTheirClassAreRefusedWithoutTheMemoryFlag) {
    std::uint8_t big[1200] = {};
    std::uint32_t most = a.packetEngine()->maxUnguaranteedBits();
    EXPECT_EQ(most, 8996u) << "what an empty packet without a stream section holds";
    // 8320 bits are 1040 bytes, and one bit more makes a send return 0. The buffer of 1200 bytes
    // covers the longest message here, 8996 bits or 1125 bytes.
    EXPECT_NE(a.sendGuaranteedInOrder(2, big, 8320), 0u);
    EXPECT_EQ(a.sendGuaranteedInOrder(2, big, 8321), 0u);
    EXPECT_EQ(a.sendGuaranteedUnordered(2, big, 8321), 0u);
    EXPECT_EQ(a.sendEndpointMessage(2, big, 8321), 0u);
    EXPECT_EQ(a.sendStream(2, big, 8321), 0u);
    EXPECT_NE(a.sendStream(2, big, 8320), 0u);
    EXPECT_EQ(a.sendUnguaranteed(2, big, most + 1), 0u);
    EXPECT_NE(a.sendUnguaranteed(2, big, most), 0u);
    EXPECT_FALSE(a.packetEngine()->outOfMemory());
    Settle(1000);
    int unguaranteed = 0;
    int guaranteed = 0;
    int stream = 0;
    for (const Delivery& d : b.delivered) {
        unguaranteed += d.what == 'u' && d.bits == most;
        guaranteed += d.what == 'g' && d.bits == 8320;
        stream += d.what == 's' && d.bits == 8320;
    }
    EXPECT_EQ(unguaranteed, 1) << "the longest accepted ones still go out";
    EXPECT_EQ(guaranteed, 1);
    EXPECT_EQ(stream, 1);
}

TEST_F(PacketReceive, AFailedQueueLeavesTheChainWhole) {
    // Long messages for every player but this one, round and round (no one
    // player may have more than its share waiting).
    std::uint8_t message[1040] = {};
    std::uint32_t last = 0;
    std::uint32_t lastOf[kNetMaxPlayers] = {};
    int lastPlayer = 0;
    int failed = 0;
    for (int i = 0; i < 100000; ++i) {
        // Goes round players 1 to kNetMaxPlayers - 1 with messages of the longest kind, so that
        // the pool runs out before a player's share does. The 100000 only ends the loop if no send
        // fails.
        const int player = 1 + i % (kNetMaxPlayers - 1);
        std::uint32_t seq = a.sendGuaranteedInOrder(PlayerBit(player), message, 8320);
        if (!seq) {
            failed = player;
            break;
        }
        last = lastOf[player] = seq;
        lastPlayer = player;
    }
    ASSERT_NE(last, 0u);
    ASSERT_NE(failed, 0);
    ASSERT_TRUE(a.packetEngine()->outOfMemory()) << "pool 2 ran dry";
    EXPECT_EQ(a.packetEngine()->overrun(), 0) << "before any player had its most";
    // Frees the newest record, making room for the shorter message that follows. The mask returned
    // names the player that had not acknowledged it.
    EXPECT_EQ(a.packetEngine()->withdrawGuaranteed(last), PlayerBit(lastPlayer));
    std::uint32_t next = a.sendGuaranteedInOrder(PlayerBit(failed), message, 1000);
    EXPECT_EQ(next, last + 4) << "the failed one took no number";
    const cGuaranteedRecord* r = a.packetEngine()->newestGuaranteed();
    ASSERT_NE(r, nullptr);
    // A prev naming a message that was not sent would leave that player waiting for it and holding
    // back what follows.
    EXPECT_EQ(r->prev[failed], lastOf[failed]) << "nor a place in the chain";
    // Running out ends the session at the end of the update.
    AdvanceMs(1);
    a.step();
    EXPECT_EQ(a.error(), 6);
    EXPECT_EQ(a.reason(), 10);
    EXPECT_EQ(a.session()->clientStage(), cNetGameSessionManagement::eClosed);
    a.reset();
    EXPECT_EQ(a.packetEngine()->queueLength(1), 0u);
}

TEST_F(PacketReceive, ResetEmptiesTheStreamQueueAndThePoolsGetEverythingBack) {
    std::uint32_t live[kNetPoolCount];
    {
        TestNetGame g;
        g.reset();
        // Counted after reset(), so blocks a freshly reset game keeps for itself are in the
        // figure. The last loop compares after another reset(), in the same state, so a higher
        // count is a block not given back.
        for (int i = 0; i < kNetPoolCount; ++i) live[i] = GetNetPool(i)->LiveBlocks();
        g.sendStream(0x20, data, 32);
        g.sendGuaranteedInOrder(0x20, data, 32);
        g.sendUnguaranteed(0x20, data, 32);
        g.packetEngine()->removePlayer(0x20);
        EXPECT_EQ(g.packetEngine()->queueLength(3), 1u) << "removing a player leaves the stream queue";
        g.close();
        EXPECT_EQ(g.packetEngine()->queueLength(3), 0u) << "the next session gets none of it";
        g.reset();
        for (int i = 0; i < kNetPoolCount; ++i) EXPECT_EQ(GetNetPool(i)->LiveBlocks(), live[i]) << "pool " << i;
    }
}

TEST_F(PacketReceive, AHandlerThatEndsTheSessionOrRemovesThePlayerStopsThePacket) {
    for (int i = 0; i < 4; ++i) a.sendGuaranteedInOrder(2, data, 8);
    a.sendUnguaranteed(2, data, 8);
    Bytes p = Packet();
    b.onDelivery = [](TestNetGame& game, const Delivery&) { game.packetEngine()->removePlayer(PlayerBit(2)); };
    b.deliver(2, p);
    EXPECT_EQ(b.delivered.size(), 1u);
    b.onDelivery = [](TestNetGame& game, const Delivery&) { game.closeAndReset(); };
    // Removing player 2 also dropped the record of what had come from it, so the same packet
    // counts as new and its first message goes up again.
    b.deliver(2, p);
    EXPECT_EQ(b.delivered.size(), 2u) << "the first delivery ended the session";
    b.onDelivery = nullptr;
    // Four guaranteed messages and one unguaranteed make five, on top of the two already
    // delivered: 7.
    b.deliver(2, p);
    EXPECT_EQ(b.delivered.size(), 7u) << "a fresh session takes the packet whole";
}
