// Game messages: framing, dispatch by id, who may send what, player
// states and replicated records.

#include "net_test_game.h"

#include "tnet/game_message_table.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_message.h"
#include "tnet/net_messenger.h"
#include "tnet/net_replicated_record.h"
#include "tnet/net_stream_relay.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"

#include <gtest/gtest.h>

namespace {

// A message with one 8-bit field.
template <int Id>
class ValueMessage : public cNetMessage {
public:
    // pack and unpack must use the same width: eight bits out, eight bits in, so a body read back
    // leaves the stream exactly at its end.
    void pack(cBitStream& s) override { s.WriteBits(value, 8); }
    void unpack(cBitStream& s) override { value = s.ReadBits(8); }
    int getId(std::uint16_t) override { return Id; }
    std::uint32_t value = 0;
};

// Values are copied out of the message, not kept by pointer, because the message object is reused
// for the next one of the same id.
struct Seen {
    std::uint32_t seq;
    int player;
    int id;
    std::uint32_t value;
};
std::vector<Seen> g_seen;
// Counted apart from g_seen, so that a test can tell a message refused before it was read from one
// read but not handled.
int g_factoryCalls = 0;

// One static object per Id, overwritten by each later message of that id: the pointer is good only
// until the next call. The stream already stands behind the six id bits, so only the body is read
// here.
template <int Id>
cNetMessage* Factory(cBitStream& s) {
    ++g_factoryCalls;
    static ValueMessage<Id> message;
    message.unpack(s);
    return &message;
}

// The downcast holds only if the row's factory is Factory with the same Id, so the two are
// registered as a pair.
template <int Id>
void Handler(std::uint32_t seq, int player, cNetMessage* m) {
    g_seen.push_back(Seen{seq, player, m->getId(0), static_cast<ValueMessage<Id>*>(m)->value});
}

// At namespace scope so that the host query, a lambda without captures, can read it; a test
// changes the answer by assigning to it.
bool g_host = true;

// Game a sends through sender and game b receives through messenger. Nothing passes between them
// by itself: a test moves the packets with Carry, or by hand for the way back.
class Messages : public testing::Test {
protected:
    void SetUp() override {
        NetWarnSetEnabled(false);
        g_seen.clear();
        g_factoryCalls = 0;
        g_host = true;
        SetNetIsHostQuery([] { return g_host; });
        SetGameMessageRow(31, Factory<31>, Handler<31>);
        SetGameMessageRow(26, Factory<26>, Handler<26>);
        a.reset();
        b.reset();
        b.setMessageReceiver(&messenger);
        AdvanceMs(100);
    }
    // The table rows, the host query and the warning switch are outside the fixture's objects and
    // outlive it, so each is put back for the tests that follow.
    void TearDown() override {
        SetGameMessageRow(31, nullptr, nullptr);
        SetGameMessageRow(26, nullptr, nullptr);
        SetNetIsHostQuery(nullptr);
        NetWarnSetEnabled(true);
    }
    // Everything a sent to player 1 arrives at b from player `from`.
    void Carry(int from) {
        // The packets taken are those a addressed to player 1, whatever from is. The index is only
        // what b is told about their sender, so one game can play client 3 or host 0.
        AdvanceMs(100);
        a.step();
        for (const SentPacket& p : a.take(1)) b.deliver(from, p.bytes);
    }

    // Games are declared before the messengers that hold their addresses, so the messengers are
    // destroyed first.
    TestNetGame a;
    TestNetGame b;
    cNetMessenger sender{&a};
    cNetMessenger messenger{&b};
};

}  // namespace

// Ids 0 to 34 without 4, 5, 6 and 7 make 31 rows. Id 27 stands between 13 and 14, so a row's index
// is not its id and cannot be worked out from it.
TEST(GameMessageTable, ThirtyOneRowsInTheirOrder) {
    const int ids[kGameMessageRowCount] = {0,  1,  2,  3,  8,  9,  10, 11, 12, 13, 27, 14, 15, 16, 17, 18,
                                           19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31, 32, 33, 34};
    const GameMessageRow* rows = GameMessageTable();
    for (int i = 0; i < kGameMessageRowCount; ++i) {
        EXPECT_EQ(rows[i].id, ids[i]) << i;
        // Row 0 alone is of kind 1 and goes to a direct function; the others use a factory and a
        // handler.
        EXPECT_EQ(rows[i].kind, i == 0 ? 1 : 0);
    }
    EXPECT_EQ(rows[0].direct, &ApplyPlayerStateMessage);
    // Both calls are refused and change no row, so there is nothing to restore afterwards.
    EXPECT_FALSE(SetGameMessageRow(0, Factory<31>, Handler<31>)) << "id 0 has its direct handler";
    EXPECT_FALSE(SetGameMessageRow(4, Factory<31>, Handler<31>)) << "no row";
}

TEST_F(Messages, FramedBehindASixBitIdAndDispatched) {
    ValueMessage<31> chat;
    chat.value = 0xAB;
    std::uint32_t seq = sender.sendGuaranteedInOrder(&chat, PlayerBit(1));
    ASSERT_NE(seq, 0u);
    const cGuaranteedRecord* r = a.packetEngine()->newestGuaranteed();
    ASSERT_EQ(r->bits, 14u);
    // Six bits of id, 31 as 011111, then the eight bits of 0xAB, highest bit first: 14 bits in
    // all.
    EXPECT_EQ(BitText(r->copy, 14), "011111" "10101011");
    Carry(2);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].seq, seq);
    EXPECT_EQ(g_seen[0].player, 2);
    EXPECT_EQ(g_seen[0].value, 0xABu);
}

// Both ids fit in six bits and so can be framed: 4 falls in the table's gap and 35 lies past its
// last id. Each carries a body that no factory reads, so the right value in the third message
// shows that an unread body does not shift what follows.
TEST_F(Messages, IdsWithoutARowAreDroppedAndTheNextIsRead) {
    ValueMessage<4> four;
    ValueMessage<35> thirtyFive;
    ValueMessage<31> chat;
    chat.value = 7;
    sender.sendUnguaranteed(&four, PlayerBit(1));
    sender.sendUnguaranteed(&thirtyFive, PlayerBit(1));
    sender.sendUnguaranteed(&chat, PlayerBit(1));
    Carry(2);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, 31);
    EXPECT_EQ(g_seen[0].value, 7u);
}

TEST_F(Messages, TwoOfOneIdShareTheFactorysObjectEachSeenInTurn) {
    ValueMessage<31> chat;
    chat.value = 1;
    sender.sendGuaranteedInOrder(&chat, PlayerBit(1));
    // Changing the same object after the first send is allowed because the message is packed
    // during the send call. Both then arrive in one Carry, and the handler must run between the
    // two factory calls for the value 1 to be seen.
    chat.value = 2;
    sender.sendGuaranteedInOrder(&chat, PlayerBit(1));
    Carry(2);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].value, 1u);
    EXPECT_EQ(g_seen[1].value, 2u);
}

TEST_F(Messages, HostOnlyRowsAreCheckedBeforeTheFactory) {
    ValueMessage<26> gameOver;
    sender.sendGuaranteedInOrder(&gameOver, PlayerBit(1));
    // The sender is judged by the index given to deliver: 3 is a client, while 0 below is the
    // host. The factory count shows that the refusal comes before any parsing, not just before the
    // handler.
    Carry(3);
    EXPECT_TRUE(g_seen.empty()) << "a client does not end the game";
    EXPECT_EQ(g_factoryCalls, 0) << "nothing of it was read";
    sender.sendGuaranteedInOrder(&gameOver, PlayerBit(1));
    b.packetEngine()->removePlayer(PlayerBit(0));
    Carry(0);
    ASSERT_EQ(g_seen.size(), 1u) << "the host may";
    EXPECT_EQ(g_seen[0].player, 0);
}

TEST_F(Messages, AJoiningClientActsOnNoGameMessageButAcknowledgesIt) {
    // Only the host query's answer differs from the framing test, where the same kind of message
    // from player 2 is handled.
    g_host = false;
    ValueMessage<31> chat;
    std::uint32_t seq = sender.sendGuaranteedInOrder(&chat, PlayerBit(1));
    Carry(2);
    EXPECT_TRUE(g_seen.empty());
    AdvanceMs(1);
    b.step();
    // b knows a as player 2, so its acknowledgement is addressed there, and a must receive it as
    // coming from player 1, the one it sent to. An empty pending mask means that no receiver is
    // still owed the message.
    for (const SentPacket& p : b.take(2)) a.deliver(1, p.bytes);
    EXPECT_EQ(a.packetEngine()->pendingMaskOf(seq), 0) << "acknowledged all the same, not sent again";
}

TEST_F(Messages, AMessageTooLongIsNotSent) {
    class Long : public cNetMessage {
    public:
        void pack(cBitStream& s) override {
            // 300 times 28 is 8400 bits, or 1050 bytes, before the id is counted. The send reports
            // the refusal as sequence 0 and leaves the queue empty.
            for (int i = 0; i < 300; ++i) s.WriteBits(0, 28);
        }
        void unpack(cBitStream&) override {}
        int getId(std::uint16_t) override { return 31; }
    } longOne;
    EXPECT_EQ(sender.sendGuaranteedInOrder(&longOne, PlayerBit(1)), 0u);
    EXPECT_EQ(a.packetEngine()->queueLength(1), 0u);
}

namespace {

// Each record owns its message and ignores the index it is asked with, so the test can see which
// table entry was written.
class StateRecord : public cNetReplicatedRecord {
public:
    cNetMessage* message(int) override { return &msg; }
    void onReceived() override { ++received; }
    ValueMessage<0> msg;
    int received = 0;
};

}  // namespace

TEST_F(Messages, PlayerStatesAreAppliedOnlyWhenNewer) {
    StateRecord records[16];
    cNetReplicatedRecord* table[16];
    for (int i = 0; i < 16; ++i) table[i] = &records[i];
    SetPlayerStateRecords(table);
    ClearPlayerStateSequences();
    auto apply = [](std::uint32_t seq, int player, std::uint32_t value) {
        // The direct function gets the body without an id: the value fills the first byte, which
        // is what unpack reads.
        std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), 0};
        cBitStream s(bytes, 2);
        ApplyPlayerStateMessage(seq, player, s);
    };
    apply(5, 3, 11);
    EXPECT_EQ(records[3].msg.value, 11u);
    EXPECT_EQ(records[3].received, 1);
    EXPECT_EQ(PlayerStateSequence(3), 5u);
    apply(5, 3, 12);
    apply(4, 3, 13);
    EXPECT_EQ(records[3].msg.value, 11u) << "as old or older: stale";
    EXPECT_EQ(records[3].received, 1);
    apply(6, 3, 14);
    EXPECT_EQ(records[3].msg.value, 14u);
    // The table has entries 0 to 15, so index 16 must be turned away before it is used.
    apply(1, 16, 0);  // no such player: nothing
    // Without clearing, sequence 1 would be stale against the 6 applied last.
    ClearPlayerStateSequences();
    apply(1, 3, 15);
    EXPECT_EQ(records[3].msg.value, 15u);
    // The table and its records are locals, so the pointer to them must be withdrawn before they
    // go.
    SetPlayerStateRecords(nullptr);
}

TEST_F(Messages, ReplicatedRecordsGoWhenDirtyAndDueAndSomeoneIsThere) {
    StateRecord others;
    others.interval = 100;
    others.dirty = 1;
    others.target = eTargetOthers;
    StateRecord toHost;
    toHost.interval = 0;
    toHost.dirty = 1;
    toHost.target = eTargetHost;
    toHost.mode = eModeGuaranteedInOrder;
    StateRecord clean;
    clean.target = eTargetMask;
    clean.mask = 0b100;
    sender.addReplicatedRecord(&others);
    sender.addReplicatedRecord(&toHost);
    sender.addReplicatedRecord(&clean);
    EXPECT_EQ(sender.recordCount(), 3u);
    a.session()->setLocalIndex(2);  // alone in its session
    // The network clock runs from the program's start: past the interval
    // here whatever ran before, so that the record is due.
    AdvanceMs(others.interval + 1);
    std::int32_t now = NowMs();
    sender.update(now);
    EXPECT_EQ(others.dirty, 1) << "target 0 with nobody else stays dirty";
    EXPECT_EQ(toHost.dirty, 0);
    EXPECT_EQ(toHost.lastSent, now);
    EXPECT_EQ(a.packetEngine()->queueLength(1), 1u) << "the host's, guaranteed";
    a.session()->setLocalIndex(5);
    // Going by way of index 5 leaves a player other than 2 in the session, so target others now
    // has someone to reach.
    a.session()->setLocalIndex(2);
    sender.update(now);
    EXPECT_EQ(others.dirty, 0) << "sent as soon as a player is there";
    EXPECT_EQ(a.packetEngine()->queueLength(0), 1u);
    EXPECT_EQ(a.packetEngine()->queueLength(0), 1u);
    others.dirty = 1;
    // The time passed must exceed the interval, not just equal it: with an interval of 100 the
    // record waits at 100 ms and goes at 101.
    sender.update(now + 100);
    EXPECT_EQ(others.dirty, 1) << "not before its interval has passed";
    sender.update(now + 101);
    EXPECT_EQ(others.dirty, 0);
    EXPECT_EQ(clean.lastSent, 0) << "a clean record is not sent";
}

TEST_F(Messages, TheStreamRelayPassesVoiceBothWays) {
    struct Voice : cNetStreamReceiver {
        int receive(std::uint32_t seq, std::uint32_t prev, int player, cBitStream&, std::uint32_t bits) override {
            got.push_back({seq, prev, static_cast<std::uint32_t>(player), bits});
            return 1;
        }
        std::vector<std::vector<std::uint32_t>> got;
    } voice;
    cNetStreamRelay out(&a);
    cNetStreamRelay in(&b);
    b.setStreamReceiver(&in);
    std::uint8_t frame[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(out.send(frame, 64, PlayerBit(1)), 1u);
    Carry(2);
    EXPECT_TRUE(voice.got.empty()) << "no receiver yet: dropped";
    in.setReceiver(&voice);
    EXPECT_EQ(out.send(frame, 64, PlayerBit(1)), 2u);
    Carry(2);
    ASSERT_EQ(voice.got.size(), 1u);
    // Sequence 2, previous 1, player 2, 64 bits. The frame dropped for want of a receiver still
    // counts as the previous one.
    EXPECT_EQ(voice.got[0], (std::vector<std::uint32_t>{2, 1, 2, 64}));
}
