// Endpoint messages: their bits, the send checks and the read checks.

#include "net_test_game.h"

#include "tnet/net_game_ep.h"
#include "tnet/net_game_session_management.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using EP = sNetGameEP;

// The bytes start as zeros, and bits is the exact length. reader() can only cover whole bytes, so
// nine bits give a two-byte stream and the exact count has to travel beside it.
struct Built {
    std::uint8_t bytes[1040] = {};
    std::uint32_t bits = 0;
    cBitStream reader() { return cBitStream(bytes, (bits + 7) / 8); }
};

template <typename M>
Built Build(const M& m) {
    Built b;
    b.bits = EP::build(m, b.bytes, sizeof b.bytes);
    return b;
}

// The message's bits with n more bits (given) after it.
template <typename M>
Built BuildWithTrailing(const M& m, std::uint32_t n, std::uint32_t value) {
    // The writer starts at the message's last bit, so the extra bits follow it without a gap even
    // in the middle of a byte.
    Built b = Build(m);
    cBitStream w(b.bytes, sizeof b.bytes, b.bits);
    w.WriteBits(value, n);
    b.bits += n;
    return b;
}

// Takes the built message by value, so one Built can be read again from its first bit and a
// temporary can be passed. The result is the read's verdict: 1 for taken, 0 for refused.
template <typename M>
int Read(M& m, Built b) {
    cBitStream r = b.reader();
    return EP::read(m, r, b.bits);
}

}  // namespace

TEST(EndpointMessages, JoinBeginIsNineBitsAndReadsOnlyExactly) {
    Built b = Build(EP::JoinBegin{3});
    // Four bits of kind (0001), then five bits of index (00011 is 3).
    EXPECT_EQ(BitText(b.bytes, b.bits), "000100011");
    EP::JoinBegin m;
    EXPECT_EQ(Read(m, b), 1);
    EXPECT_EQ(m.index, 3);
    EXPECT_EQ(Read(m, BuildWithTrailing(EP::JoinBegin{3}, 1, 0)), 0) << "trailing bits";
    for (int index : {0, 16, 31}) {
        // The 7 is a marker: a refused read must leave the caller's message as it was.
        EP::JoinBegin out{7};
        EXPECT_EQ(Read(out, Build(EP::JoinBegin{index})), 0) << index << ": the host's index or none of the session's";
        EXPECT_EQ(out.index, 7);
    }
    EP::LeaveGame leave;
    EXPECT_EQ(Read(leave, BuildWithTrailing(EP::LeaveGame{}, 3, 5)), 0);
    EXPECT_EQ(Read(leave, Build(EP::LeaveGame{})), 1);
    EP::JoinBeginPleaseWait wait;
    EXPECT_EQ(Read(wait, Build(EP::JoinBeginPleaseWait{})), 1);
    EXPECT_EQ(Read(wait, Build(EP::LeaveGame{})), 0) << "another kind";
}

TEST(EndpointMessages, JoinPeerDetails) {
    EP::JoinPeerDetails empty;
    Built b = Build(empty);
    // Four bits of kind, five of count and one flag, the same three fields that the hand-written
    // message below starts with.
    EXPECT_EQ(b.bits, 10u);
    EP::JoinPeerDetails out;
    EXPECT_EQ(Read(out, b), 1);
    EXPECT_EQ(out.count, 0);

    EP::JoinPeerDetails two;
    two.count = 2;
    two.entries[0] = EP::PeerEntry{4, "Ann", 0x1234, {127, 0, 0, 1}, 0xCAFEBABE};
    two.entries[1] = EP::PeerEntry{15, "", 2000, {10, 1, 2, 3}, 1};
    b = Build(two);
    // An entry is index 5, name length 5, 8 per character, port 16, address 32 and cookie 32.
    // "Ann" makes 114 bits and the empty name 90, so the whole is 10 + 114 + 90 = 214.
    EXPECT_EQ(b.bits, 10u + (5 + 5 + 24 + 16 + 32 + 32) + (5 + 5 + 16 + 32 + 32));
    ASSERT_EQ(Read(out, b), 1);
    ASSERT_EQ(out.count, 2);
    EXPECT_STREQ(out.entries[0].name, "Ann");
    EXPECT_EQ(out.entries[0].port, 0x1234);
    EXPECT_EQ(out.entries[0].cookie, 0xCAFEBABEu);
    EXPECT_EQ(out.entries[1].address[3], 3);
    EXPECT_EQ(Read(out, BuildWithTrailing(two, 1, 1)), 0) << "length exact";

    // Sixteen entries, or an index of 16, are refused.
    Built sixteen;
    {
        // Written field by field in the layout counted above. A count of 16 still fits its field
        // (0 to 16), so it reaches the reader, which has to refuse it.
        cBitStream w(sixteen.bytes, sizeof sixteen.bytes);
        w.WriteRanged(3, 0, 15);
        w.WriteRanged(16, 0, 16);
        w.WriteBool(false);
        for (int i = 0; i < 16; ++i) {
            w.WriteRanged(i, 0, 16);
            w.WriteRanged(0, 0, 24);
            w.WriteBits(0, 16 + 32 + 32);
        }
        sixteen.bits = w.Position();
    }
    EXPECT_EQ(Read(out, sixteen), 0);
    EP::JoinPeerDetails bad = two;
    // The first entry is still good, so this shows that one bad index refuses the whole message.
    bad.entries[1].index = 16;
    EXPECT_EQ(Read(out, Build(bad)), 0);
}

TEST(EndpointMessages, NamesEndAtByte23AndLoseControlBytes) {
    EP::JoinPeerDetails d;
    d.count = 1;
    d.entries[0].index = 2;
    // With no terminator in the 24 bytes, the name has to be cut at 23 to leave room for one on
    // the reading side.
    std::memset(d.entries[0].name, 'x', sizeof d.entries[0].name);  // 24 bytes, no end
    d.entries[0].name[3] = '\n';
    d.entries[0].name[4] = '%';
    EP::JoinPeerDetails out;
    ASSERT_EQ(Read(out, Build(d)), 1);
    EXPECT_EQ(std::strlen(out.entries[0].name), 23u);
    EXPECT_EQ(std::string(out.entries[0].name, 6), "xxx?%x") << "control bytes become '?', the rest stays text";

    EP::AddPlayer a;
    a.index = 3;
    std::memset(a.name, 'y', sizeof a.name);
    // 0x7F lies above the printable characters, not below them like the newline, and must be
    // replaced too.
    a.name[0] = 0x7F;
    EP::AddPlayer aOut;
    ASSERT_EQ(Read(aOut, Build(a)), 1);
    EXPECT_EQ(std::strlen(aOut.name), 23u);
    EXPECT_EQ(aOut.name[0], '?');
}

TEST(EndpointMessages, IndicesOfTheSessionOnly) {
    for (int index : {0, 15, 16, 31}) {
        SCOPED_TRACE(index);
        // The host's index 0 is valid in these four messages, unlike in JoinBegin. 16 is the first
        // index past the session.
        bool valid = index < 16;
        EP::AddPlayer a;
        a.index = index;
        EP::AddPlayer aOut;
        EXPECT_EQ(Read(aOut, Build(a)), valid);
        EP::PlayerKickNotification k;
        k.index = index;
        EP::PlayerKickNotification kOut;
        EXPECT_EQ(Read(kOut, Build(k)), valid);
        EP::PeerConnectionCompleted p{index, true};
        EP::PeerConnectionCompleted pOut;
        EXPECT_EQ(Read(pOut, Build(p)), valid);
        EP::PlayerName n;
        n.index = index;
        EP::PlayerName nOut;
        EXPECT_EQ(Read(nOut, Build(n)), valid);
    }
}

TEST(EndpointMessages, TrailingBitsAreTakenWhereNoLengthIsChecked) {
    EP::AddPlayer a;
    a.index = 4;
    std::strcpy(a.name, "Cy");
    a.port = 999;
    a.cookie = 0x01020304;
    EP::AddPlayer aOut;
    // The same kind of surplus that makes JoinBegin fail is ignored here, and the fields before it
    // must come out unchanged.
    ASSERT_EQ(Read(aOut, BuildWithTrailing(a, 7, 0x55)), 1);
    EXPECT_EQ(aOut.cookie, 0x01020304u);
    EXPECT_EQ(aOut.port, 999);
    EP::PeerConnectionCompleted p{5, true};
    EP::PeerConnectionCompleted pOut;
    ASSERT_EQ(Read(pOut, BuildWithTrailing(p, 3, 1)), 1);
    EXPECT_EQ(pOut.peer, 5);
    EXPECT_TRUE(pOut.success);
    // Cut short, a message's fields would come from what follows it.
    Built cut = Build(a);
    // The cookie is the last field, so this takes away its last byte. The byte is still in the
    // buffer, but neither the bit count nor the reader covers it now.
    cut.bits -= 8;
    EXPECT_EQ(Read(aOut, cut), 0);
}

TEST(EndpointMessages, PlayerDetailsCarryTheCookieLeastSignificantByteFirst) {
    EP::JoinPlayerDetails d;
    d.set("Ann", 0x11223344);
    Built b = Build(d);
    // After the kind come 24 name bytes (192 bits) and 4 cookie bytes (32 bits). The name keeps
    // its full width however short it is.
    EXPECT_EQ(b.bits, 4u + 224u);
    // The cookie starts at bit 4 + 192 = 196, and its first byte is the low one of 0x11223344.
    EXPECT_EQ(cBitStream::GetBits(b.bytes, 4 + 192, 8), 0x44u);
    EP::JoinPlayerDetails out;
    ASSERT_EQ(Read(out, b), 1);
    char name[kNetNameBytes];
    out.name(name);
    EXPECT_STREQ(name, "Ann");
    EXPECT_EQ(out.cookie(), 0x11223344u);

    EP::AddPlayer a;
    a.cookie = 0x11223344;
    Built ab = Build(a);
    EXPECT_EQ(cBitStream::GetBits(ab.bytes, ab.bits - 32, 8), 0x11u) << "most significant first here";
}

TEST(EndpointMessages, Pings) {
    EP::Ping request{-5, false, 0};
    Built b = Build(request);
    // A request carries no delta: kind, time and the answer flag are all of it. The time -5 takes
    // 8 bits.
    EXPECT_EQ(b.bits, 4u + 8u + 1u);
    EP::Ping out;
    ASSERT_EQ(Read(out, b), 1);
    EXPECT_EQ(out.time, -5);
    EXPECT_FALSE(out.answer);
    EP::Ping answer{100000, true, -3};
    b = Build(answer);
    // The time's width grows with its value: 100000 takes 1 + 3 + 20 = 24 bits, while the delta -3
    // takes 8. The delta follows the flag only in an answer.
    EXPECT_EQ(b.bits, 4u + 1 + 3 + 20 + 1 + 8);
    ASSERT_EQ(Read(out, b), 1);
    EXPECT_EQ(out.delta, -3);
    EXPECT_EQ(Read(out, BuildWithTrailing(answer, 1, 0)), 0);
}

// Each send names the message, the sending game and a mask with one bit per receiver. The result
// tells whether the checks passed. The host is player 0 and the client is player 2, which decides
// what counts as "itself" below.
TEST(EndpointMessages, SendChecks) {
    TestNetGame host;
    host.reset();
    host.session()->becomeHost();
    TestNetGame client;
    client.reset();
    client.session()->setLocalIndex(2);
    std::uint32_t seq = 99;
    EXPECT_EQ(EP::send(EP::JoinBegin{3}, host, PlayerBit(3), &seq), 1);
    EXPECT_NE(seq, 0u);
    // The mask 0b1100 names players 2 and 3.
    EXPECT_EQ(EP::send(EP::JoinBegin{3}, host, 0b1100, nullptr), 0) << "one player only";
    EXPECT_EQ(EP::send(EP::JoinBegin{3}, host, PlayerBit(0), nullptr), 0) << "not the local one";
    EXPECT_EQ(EP::send(EP::JoinBegin{16}, host, PlayerBit(3), nullptr), 0);
    EXPECT_EQ(EP::send(EP::JoinBegin{3}, client, PlayerBit(3), nullptr), 0) << "the host's message";
    EXPECT_EQ(EP::send(EP::LeaveGame{}, client, PlayerBit(0), nullptr), 0);

    EP::JoinPlayerDetails details;
    details.set("Bo", 7);
    EXPECT_EQ(EP::send(details, client, PlayerBit(0), nullptr), 1);
    EXPECT_EQ(EP::send(details, host, PlayerBit(1), nullptr), 0) << "a client's message";
    // Player 2 is the sender and player 0 the receiver, so neither may be the peer reported on.
    // Player 5 is a third party and passes.
    EXPECT_EQ(EP::send(EP::PeerConnectionCompleted{2, true}, client, PlayerBit(0), nullptr), 0) << "about itself";
    EXPECT_EQ(EP::send(EP::PeerConnectionCompleted{0, true}, client, PlayerBit(0), nullptr), 0) << "about the receiver";
    EXPECT_EQ(EP::send(EP::PeerConnectionCompleted{5, false}, client, PlayerBit(0), nullptr), 1);

    EP::PlayerKickNotification kick;
    kick.index = 4;
    EXPECT_EQ(EP::send(kick, client, 0b11, nullptr), 0) << "a client tells one player, the host";
    EXPECT_EQ(EP::send(kick, client, PlayerBit(0), nullptr), 1);
    EXPECT_EQ(EP::send(kick, host, 0b1110, nullptr), 1) << "the host tells several";
    // Bit 0 is the host's own, so the mask is refused although it also names player 1.
    EXPECT_EQ(EP::send(kick, host, 0b0011, nullptr), 0) << "not itself";

    EP::JoinPeerDetails many;
    many.count = 16;
    EXPECT_EQ(EP::send(many, host, PlayerBit(1), nullptr), 0);
}

TEST(EndpointMessages, AQueueThatFailsStillPassedTheChecks) {
    TestNetGame host;
    host.reset();
    host.session()->becomeHost();
    host.packetEngine()->reset();  // nothing can be queued now
    // Starts away from 0, so the 0 expected below shows that send wrote it. A caller has to look
    // at this number to learn that nothing was queued, since the result is still 1.
    std::uint32_t seq = 99;
    EXPECT_EQ(EP::send(EP::JoinBegin{3}, host, PlayerBit(3), &seq), 1);
    EXPECT_EQ(seq, 0u);
}
