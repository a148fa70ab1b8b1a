// The match's messages on the wire: their bit counts, the bytes of one,
// what each reader refuses, and mutated frames that must not break a rule.

#include "session_fixture.h"

#include "multiplayer/pickups/net_pickup_manager.h"
#include "multiplayer/rules/net_bomb_state_table.h"
#include "multiplayer/rules/net_flag_state_table.h"
#include "multiplayer/rules/net_scores.h"
#include "multiplayer/rules/net_vote_state.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

using MatchWire = SessionTest;

// The fixture's frame maker, for the helpers here.
struct Wire : SessionTest {
    using SessionTest::Frame;
};

// Frame() counts the whole frame, and the message id in front takes 6 bits, so the rest is the
// message's own size. A default-built message will do, as the tests compare sizes and not values.
template <class M>
std::uint32_t BitsAfterId(M m) {
    std::uint32_t bits = 0;
    Wire::Frame(m, &bits);
    return bits - 6;
}

// Reads a frame back into a fresh message; whether the reader took it.
template <class M>
bool ReadBack(std::vector<std::uint8_t> bytes, M& out) {
    // The stream takes a writable pointer, which is why the bytes come in as a copy.
    cBitStream s(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // The id has to be read off first; otherwise unpack() would start 6 bits too early and every
    // field would be shifted.
    s.ReadRanged(0, kGameMessageIdMax);
    out.unpack(s);
    // A read fails in two ways: the stream ran past its end, or the message refused one of its
    // values. Both are asked.
    return !s.Overflowed() && out.accepted();
}

}  // namespace

// Both ends of a connection must agree on these sizes to the bit. A field added, dropped or given
// another width changes a number here, even when packing and unpacking still agree with each
// other.
TEST_F(MatchWire, BitCountsAfterTheId) {
    EXPECT_EQ(BitsAfterId(sNetSpawnRequest{}), 3u);
    EXPECT_EQ(BitsAfterId(sNetSpawnGrant{}), 11u);
    EXPECT_EQ(BitsAfterId(cNetRoundScores{}), 272u);
    EXPECT_EQ(BitsAfterId(cNetGameScores{}), 272u);
    EXPECT_EQ(BitsAfterId(sNetPickupTaken{}), 6u);
    EXPECT_EQ(BitsAfterId(sNetPickupDropped{}), 129u);
    EXPECT_EQ(BitsAfterId(sNetPickupAmmo{}), 33u);
    EXPECT_EQ(BitsAfterId(sNetBombState{}), 128u);
    EXPECT_EQ(BitsAfterId(sNetFlagState{}), 129u);
    EXPECT_EQ(BitsAfterId(sNetVoteCall{}), 98u);
    EXPECT_EQ(BitsAfterId(sNetVoteResponse{}), 33u);
    EXPECT_EQ(BitsAfterId(sNetVoteEnd{}), 48u);
    EXPECT_EQ(BitsAfterId(sNetSoldierState{}), 5071u);
}

TEST_F(MatchWire, BombStateBytes) {
    sNetBombState m;
    m.slot = 2;
    m.state = 3;
    m.x = 100;
    m.y = 0;
    m.z = -50;
    m.player = 1;
    m.sequence = 1;
    const std::vector<std::uint8_t> bytes = Frame(m);
    // A round trip alone would still pass if pack() and unpack() changed together; fixed bytes do
    // not. The length follows from the sizes: 6 bits of id and 128 of body are 134 bits, which
    // fill 17 bytes.
    const std::uint8_t expected[] = {0x50, 0x08, 0x0D, 0x0B, 0x20, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x03, 0x09, 0x20, 0x00, 0x00, 0x04, 0x04};
    ASSERT_EQ(bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
    sNetBombState back;
    ASSERT_TRUE(ReadBack(bytes, back));
    EXPECT_EQ(back.slot, 2);
    EXPECT_EQ(back.z, -50.0f);
}

TEST_F(MatchWire, ScoresSaturateAndKeepTheirSign) {
    cNetRoundScores out;
    // The score is clamped before it is sent. Cut to its low seven bits, 130 would come out as 2.
    out.addPlayer(0, 130, 0, 0);
    // A negative score goes as a sign bit over its magnitude: 0x80 and 3 give 0x83, where two's
    // complement would be 0xFD.
    out.addPlayer(1, -3, 0, 0);
    // The clamp is the same on both sides of zero, so -200 becomes -127 and not -128.
    out.addPlayer(2, -200, 5, 0);
    out.addTeamScore(4, 9);
    const std::vector<std::uint8_t> bytes = Frame(out);
    // Player 1's score is the third value: byte 4 and 2 bits into byte 5 after the 6-bit id.
    EXPECT_EQ(cBitStream::GetBits(bytes.data(), 6 + 16, 8), 0x83u) << "-3 is 0x83";
    cNetRoundScores back;
    ASSERT_TRUE(ReadBack(bytes, back));
    EXPECT_EQ(back.getPlayerScore(0), 127) << "130 arrives as 127, not 2";
    EXPECT_EQ(back.getPlayerScore(1), -3);
    EXPECT_EQ(back.getPlayerScore(2), -127);
    EXPECT_EQ(back.getPlayerKills(2), 5);
    EXPECT_EQ(back.getTeamScore(4), 9);
    EXPECT_EQ(back.getPlayerDeaths(2), 0);
}

// Each case packs one message with a single bad value, the others being in range, so a refusal can
// come only from that value. The frame then takes the receiving path: the id is read, its row is
// looked up in the message table, and the row's factory must return null.
TEST_F(MatchWire, ReadersRefuseWhatIsOutOfRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int id;
    };
    std::vector<Case> cases;
    // These makers go through the message's own pack(), which does not refuse a bad value. The
    // frame is therefore well formed, and the reader has to do the refusing.
    auto taken = [](int slot) {
        sNetPickupTaken m;
        m.slot = slot;
        return Wire::Frame(m);
    };
    auto dropped = [](int slot, int type, float x) {
        sNetPickupDropped m;
        m.slot = slot;
        m.type = type;
        m.x = x;
        return Wire::Frame(m);
    };
    auto ammo = [](int slot, int type) {
        sNetPickupAmmo m;
        m.slot = slot;
        m.type = type;
        return Wire::Frame(m);
    };
    auto bomb = [](int slot, int state, int player, float z) {
        sNetBombState m;
        m.slot = slot;
        m.state = state;
        m.player = player;
        m.z = z;
        return Wire::Frame(m);
    };
    auto flag = [](int f, int state, int player, float y) {
        sNetFlagState m;
        m.flag = f;
        m.state = state;
        m.player = player;
        m.y = y;
        return Wire::Frame(m);
    };
    auto call = [](int kind, int target) {
        sNetVoteCall m;
        m.kind = kind;
        m.target = target;
        return Wire::Frame(m);
    };
    cases.push_back({"slot 32 (16)", taken(32), 16});
    cases.push_back({"slot 40 (17)", dropped(40, 2, 0), 17});
    cases.push_back({"type 110 (17)", dropped(1, 110, 0), 17});
    // NaN fails every ordered comparison, so a check written as "below the minimum or above the
    // maximum" lets it through. Positions need a test for finite values.
    cases.push_back({"NaN position (17)", dropped(1, 2, nan), 17});
    cases.push_back({"slot 33 (18)", ammo(33, 2), 18});
    cases.push_back({"type 120 (18)", ammo(3, 120), 18});
    cases.push_back({"site 5", bomb(5, 2, 1, 0), 20});
    cases.push_back({"site -1", bomb(-1, 2, 1, 0), 20});
    cases.push_back({"state 7", bomb(0, 7, 1, 0), 20});
    cases.push_back({"player 16 (20)", bomb(0, 2, 16, 0), 20});
    cases.push_back({"infinite bomb", bomb(0, 2, 1, inf), 20});
    cases.push_back({"flag 2", flag(2, 1, 1, 0), 21});
    cases.push_back({"flag -1", flag(-1, 1, 1, 0), 21});
    cases.push_back({"flag state 3", flag(0, 3, 1, 0), 21});
    cases.push_back({"player 17 (21)", flag(0, 1, 17, 0), 21});
    cases.push_back({"NaN flag", flag(0, 2, 1, nan), 21});
    // What a vote call's target may be depends on its kind: for kind 0 a map from 0 to 7, for kind
    // 1 a game type, for kind 2 a player other than 0 and below 16.
    cases.push_back({"vote kind 3", call(3, 0), 28});
    cases.push_back({"map 8", call(0, 8), 28});
    cases.push_back({"map -1", call(0, -1), 28});
    // Game types are no plain range: 3 is refused, while the vote tests call votes for 4 and 8.
    cases.push_back({"game type 3", call(1, 3), 28});
    cases.push_back({"game type 32", call(1, 32), 28});
    cases.push_back({"kick 0", call(2, 0), 28});
    cases.push_back({"kick 16", call(2, 16), 28});
    for (const Case& c : cases) {
        std::vector<std::uint8_t> b = c.bytes;
        cBitStream s(b.data(), static_cast<std::uint32_t>(b.size()));
        // Leaves the stream at the first bit of the body, where the factory starts to read.
        const int id = s.ReadRanged(0, kGameMessageIdMax);
        ASSERT_EQ(id, c.id) << c.what;
        const GameMessageRow* row = nullptr;
        // The row is searched by its id, since a row's place in the table need not equal it.
        for (int i = 0; i < kGameMessageRowCount; ++i)
            if (GameMessageTable()[i].id == id) row = &GameMessageTable()[i];
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->factory(s), nullptr) << c.what;
    }
    // A flag without a player is legal and travels as 16. That is why the refused flag case above
    // uses 17, while a bomb's player is refused at 16 already.
    sNetFlagState none;
    none.player = -1;
    sNetFlagState back;
    ASSERT_TRUE(ReadBack(Frame(none), back));
    EXPECT_EQ(back.player, -1) << "-1 goes as 16 and comes back";
}

TEST_F(MatchWire, ASynchroniseIs1616BitsAnd129MorePerPickup) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    // Counts from an empty stream with no id written first, so the 1616 bits are the body alone.
    auto bits = [] {
        std::vector<std::uint8_t> bytes(1100);
        cBitStream s(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        GetNetGameFlow().writeSynchronise(s);
        return s.Position();
    };
    EXPECT_EQ(bits(), 1616u);
    // The slots are not adjacent, yet the total grows by exactly 2 * 129 = 258 bits: empty slots
    // between them cost nothing extra. 129 is also the size of a dropped pickup's message.
    GetNetPickupManager().createAtSlot(3, 2, 10, RwV3d{1, 2, 3});
    GetNetPickupManager().createAtSlot(9, 75, 50, RwV3d{4, 5, 6});
    EXPECT_EQ(bits(), 1616u + 2 * 129u);
}

// Random frames of the match's ids, as a hostile peer might send them,
// never crash and never leave a table outside its rules.
TEST_F(MatchWire, MutatedFramesBreakNoRule) {
    // A fixed seed gives the same frames on every run, so a failure can be repeated.
    std::mt19937 random(67);
    for (bool asHost : {true, false}) {
        if (asHost)
            host(0b1111);
        else
            client(0b1111, 1);
        flow().setState(NET_GAME_STATE_GAME);
        for (int gameType : {eGameDeathmatch, eGameCaptureTheFlag, eGameSearchAndDestroy}) {
            session().setGameType(gameType);
            // Nothing is reset between frames, so each one meets whatever state the frames before
            // it left. Two roles, three game types and 3000 rounds make 18000 frames.
            for (int n = 0; n < 3000; ++n) {
                // Only ids listed here are tried; a new match message needs its id added to be
                // covered.
                const int ids[] = {8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 27, 28, 29, 30};
                std::uint8_t bytes[48];
                for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
                const int length = 1 + static_cast<int>(random() % sizeof bytes);
                cBitStream w(bytes, sizeof bytes);
                // The id goes over the first 6 random bits, so the frame reaches a real reader
                // while the body stays random.
                w.WriteRanged(ids[random() % std::size(ids)], 0, kGameMessageIdMax);
                // The reader gets only the first 1 to 48 bytes, so many messages break off midway.
                // With a length of 1, two bits of body are left after the id.
                cBitStream s(bytes, static_cast<std::uint32_t>(length));
                // The sender is drawn from all four players, the local one included, so messages
                // also come from players who have no right to send them.
                DispatchGameMessage(static_cast<std::uint32_t>(n + 1), static_cast<int>(random() % 4), s);
                for (int i = 0; i < cNetBombStateTable::kSites; ++i) {
                    const int st = session().bombTable().record(i).state;
                    // State 1 is not allowed to stand in a record, and neither is anything above
                    // 5.
                    ASSERT_TRUE(st == 0 || (st >= 2 && st <= 5)) << st;
                }
                for (int f = 0; f < 2; ++f) ASSERT_LE(session().flagTable().record(f).state, 2);
                ASSERT_LE(GetNetPickupManager().count(), kNetPickupSlots);
                ASSERT_GE(GetNetPickupManager().count(), 0);
            }
        }
    }
}
