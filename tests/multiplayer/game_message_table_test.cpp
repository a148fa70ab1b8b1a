// The message table: which rows there are and in what order, who may send
// what, the in-play guard, and the wire forms of the messages.

#include "session_fixture.h"

#include "core/bit_stream.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_messages.h"
#include "tnet/net_game_session_management.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A frame of an id and zero fields.
void DeliverId(int id, int from, std::uint32_t seq = 1) {
    // The buffer starts zeroed and only the id is written, so whatever fields the handler unpacks
    // after it read as 0.
    std::uint8_t bytes[64] = {};
    cBitStream w(bytes, sizeof bytes);
    w.WriteRanged(id, 0, kGameMessageIdMax);
    // A second stream over the same bytes starts again at bit 0, so the dispatcher reads the id
    // itself rather than starting after it.
    cBitStream s(bytes, sizeof bytes);
    DispatchGameMessage(seq, from, s);
}

using Dispatch = SessionTest;

}  // namespace

TEST_F(Dispatch, TheThirtyOneRowsInOrder) {
    // Position in this list is the row index, and it is not the id. The gap at 4 to 7 puts id 8 in
    // row 4, and 27 sits between 13 and 14, so row 10 holds id 27. Code that indexed the table by
    // id would reach the wrong row.
    const int ids[] = {0,  1,  2,  3,  8,  9,  10, 11, 12, 13, 27, 14, 15, 16, 17, 18,
                       19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31, 32, 33, 34};
    // Ties the list to the table at compile time: a row added or removed without changing the list
    // stops the build, and the loop below cannot run past the end of ids.
    static_assert(std::size(ids) == kGameMessageRowCount);
    const GameMessageRow* rows = GameMessageTable();
    for (int i = 0; i < kGameMessageRowCount; ++i) {
        EXPECT_EQ(rows[i].id, ids[i]) << i;
        // Row 0 is the one row of kind 1. It is also left out of the check for a factory and a
        // handler.
        EXPECT_EQ(rows[i].kind, ids[i] == 0 ? 1 : 0) << ids[i];
        if (ids[i] != 0) {
            EXPECT_TRUE(rows[i].factory && rows[i].handler) << ids[i];
        }
    }
}

// Covers both kinds of id without a row: the gap from 4 to 7, and 35, which lies above the last
// row's id but still fits the range written on the wire.
TEST_F(Dispatch, UnusedIdsAreReadToTheIdAndDropped) {
    host();
    for (int id : {4, 5, 6, 7, 35}) {
        std::uint8_t bytes[4] = {};
        cBitStream w(bytes, sizeof bytes);
        w.WriteRanged(id, 0, kGameMessageIdMax);
        cBitStream s(bytes, sizeof bytes);
        DispatchGameMessage(1, 1, s);
        // The id takes six bits. A position still at 6 shows that no field was read for an id
        // without a row.
        EXPECT_EQ(s.Position(), 6u) << id;
    }
    EXPECT_EQ(NetReceivedGameMessageCount(), 0);
}

// Whether a message is handled depends on the receiver's role as well as on the sender. Id 17 is
// handled on a client when player 0 sends it but refused on the host when player 2 does. Ids 23,
// 24 and 29 go the other way, from a client to the host. Id 16 is taken by a client even from
// player 2.
TEST_F(Dispatch, WhoMaySendWhat) {
    struct Case {
        bool asHost;
        int from;
        int id;
        bool handled;
    } cases[] = {
        {false, 3, 15, false}, {false, 3, 22, false}, {false, 3, 9, false},  {false, 3, 13, false},
        {false, 3, 25, false}, {false, 3, 26, false}, {false, 3, 27, false}, {false, 3, 30, false},
        {false, 3, 34, false}, {true, 2, 17, false},  {false, 0, 23, false}, {false, 0, 24, false},
        {false, 0, 8, false},  {false, 0, 29, false}, {true, 1, 23, true},   {true, 1, 24, true},
        {true, 1, 29, true},   {false, 0, 25, true},  {false, 0, 17, true},  {false, 2, 16, true},
    };
    for (const Case& c : cases) {
        if (c.asHost)
            host(0b1111);
        else
            client(0b1111, 1);
        // The count adds up over deliveries, so it is cleared for each case; the 0 or 1 below then
        // belongs to this message alone.
        NetClearReceivedGameMessages();
        DeliverId(c.id, c.from);
        EXPECT_EQ(NetReceivedGameMessageCount(), c.handled ? 1 : 0) << "id " << c.id << " from " << c.from;
    }
}

TEST_F(Dispatch, FlowMessagesFromAClientChangeNothing) {
    client(0b1111, 1);
    flow().setWaitingForLoadDirective(true);
    sNetFlowLoadLevel load;
    // A map index other than the default 0, so that settings taken from this message would show.
    load.settings.mapIndex = 5;
    Deliver(load, 3);
    EXPECT_TRUE(flow().isWaitingForLoadDirective()) << "22 from player 3";
    flow().setState(NET_GAME_STATE_GAME);
    sNetFlowSynchronise sync;
    Deliver(sync, 3);
    EXPECT_EQ(flow().settings().mapIndex, 0) << "15 from player 3";
    // The very message refused from player 3 is now sent by player 0, so the sender is what
    // decides. It ends the wait and its settings land in nextSettings(), to be read there.
    Deliver(load, 0);
    EXPECT_FALSE(flow().isWaitingForLoadDirective()) << "from the host";
    EXPECT_EQ(flow().nextSettings().mapIndex, 5);
}

TEST_F(Dispatch, TheInPlayGuardHoldsWhileALevelLoads) {
    host(0b111);
    // The puppet has to exist first. Its survival shows that the first message was dropped, and
    // its removal shows that the second was handled.
    session().requestPuppet(2, 2);
    sNetSpectate spectate;
    spectate.spectating = true;
    flow().setState(NET_GAME_STATE_LOADING_LEVEL);
    Deliver(spectate, 2);
    EXPECT_NE(session().getPlayerAvatar(2, false), nullptr) << "dropped while loading";
    // The flow state is the one thing that changes between the two deliveries, so the different
    // outcome comes from the guard.
    flow().setState(NET_GAME_STATE_GAME);
    Deliver(spectate, 2);
    EXPECT_EQ(session().getPlayerAvatar(2, false), nullptr) << "in play the puppet goes";
}

TEST_F(Dispatch, AClientDropsGameMessagesBeforeItHasJoined) {
    client(0b11, 1);
    // An assertion rather than an expectation, because the messenger is dereferenced below.
    ASSERT_NE(session().messenger(), nullptr);
    std::uint8_t bytes[4] = {};
    cBitStream w(bytes, sizeof bytes);
    // WhoMaySendWhat shows id 25 from player 0 being handled on a client when it is dispatched
    // directly. Here it goes through the messenger's receive, so the refusal comes from the join
    // stage and not from the sender rule.
    w.WriteRanged(25, 0, kGameMessageIdMax);
    cBitStream s(bytes, sizeof bytes);
    EXPECT_EQ(session().messenger()->receive(1, 0, s, 6, 1, 1), 0) << "join stage below 7";
    EXPECT_EQ(NetReceivedGameMessageCount(), 0);
}

TEST_F(Dispatch, AStateWithAnEqualStampIsDroppedAndTheAverageStays) {
    host(0b111);
    cNetPlayerState& r = GetNetPlayerState(2);
    r.position = {1, 2, 3};
    cNetPlayerStateMessage& m = *static_cast<cNetPlayerStateMessage*>(r.message(1));
    // The message packs the fields of the player record it belongs to, so the frame must be built
    // while the record still holds the position.
    std::vector<std::uint8_t> bytes = Frame(m);
    // The same record serves as sender and receiver. Without the reset, the receiving side would
    // start from the sender's values.
    r.reset();
    // Each call opens a new stream over the same bytes, so one frame can be delivered again and
    // again with just the stamp changing.
    auto deliver = [&](std::uint32_t stamp) {
        cBitStream s(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        DispatchGameMessage(stamp, 2, s);
    };
    deliver(10);
    AdvanceMs(100);
    deliver(11);
    // Stamps 10 and 11, 100 ms apart, have been taken and give an interval to average. The repeat
    // of 11 comes 300 ms later, a different spacing, so counting it would move the average.
    const float average = r.averageInterval;
    const std::uint32_t count = r.updateCount;
    AdvanceMs(300);
    deliver(11);
    EXPECT_EQ(r.updateCount, count);
    EXPECT_EQ(r.averageInterval, average);
    EXPECT_EQ(PlayerStateSequence(2), 11u);
    // Stamps must rise: 9 is below the last one taken, 11, and is dropped just as the repeated 11
    // was.
    deliver(9);
    EXPECT_EQ(r.updateCount, count) << "older still";
}

TEST_F(Dispatch, AFloodOfSpawnRequestsDropsThePlayerNotTheSession) {
    host(0b111);
    flow().setState(NET_GAME_STATE_GAME);
    sNetSpawnPointInfo points[2];
    for (sNetSpawnPointInfo& p : points) GetNetSpawnPoints().addSpawnPoint(&p, eGameDeathmatch, 1);
    const cPacketEngine& engine = *game.packetEngine();
    // Setting up the session may already have queued guaranteed messages, so the checks compare
    // with this starting count and not with 0.
    const std::uint32_t before = engine.guaranteedQueued(1);
    // Player 1 sends packet after packet of requests and acknowledges no grant.
    sNetSpawnRequest request;
    request.team = 2;
    std::uint32_t most = before;
    // Stops as soon as player 1's bit leaves the session mask. The 300 is a ceiling that keeps the
    // test from running on if the player is never dropped.
    for (int i = 0; i < 300 && (game.session()->players() & PlayerBit(1)); ++i) {
        Deliver(request, 1, 100 + i);
        // The peak has to be followed inside the loop, because the queue is empty again once the
        // player has been dropped.
        most = std::max(most, engine.guaranteedQueued(1));
    }
    EXPECT_EQ(most, before + 1) << "one grant queued";
    // 0b101 is players 0 and 2; bit 1, the flooding player, is cleared.
    EXPECT_EQ(game.session()->players(), 0b101) << "the flooding player is dropped";
    EXPECT_EQ(engine.guaranteedQueued(1), 0u);
    EXPECT_EQ(game.error(), 0) << "the session goes on";
    EXPECT_FALSE(engine.outOfMemory());
    // Another player's request is granted, once.
    const std::uint32_t other = engine.guaranteedQueued(2);
    Deliver(request, 2, 1000);
    EXPECT_EQ(engine.guaranteedQueued(2), other + 1);
    // The count alone would not tell which message was queued, so the newest one's id is compared
    // as well.
    EXPECT_EQ(newestId(), sNetSpawnGrant::kId);
    Deliver(request, 2, 1001);
    EXPECT_EQ(engine.guaranteedQueued(2), other + 1) << "not again while its grant waits";
    EXPECT_EQ(game.session()->players(), 0b101);
}

// --- Wire forms ---

using WireForm = SessionTest;

TEST_F(WireForm, SettingsAndLoadLevelBits) {
    sNetSessionSettings t;
    std::uint8_t bytes[32] = {};
    cBitStream s(bytes, sizeof bytes);
    PackNetSettings(s, t);
    // The size of the packed settings by themselves. The load message below has 134 bits: 6 for
    // the id, these 116, and 12 for the round number and the two flags.
    EXPECT_EQ(s.Position(), 116u);

    sNetFlowLoadLevel m;
    m.settings.gameType = 4;
    m.settings.swapSides = 1;
    m.settings.friendlyFire = 1;
    m.settings.timeLimit = 600.0f;
    m.settings.scoreLimit = 25;
    m.settings.mapRotation = 1;
    m.settings.mapIndex = 3;
    m.settings.respawnTime = 5.0f;
    m.roundNumber = 2;
    m.settingsChanged = true;
    std::uint32_t bits = 0;
    std::vector<std::uint8_t> wire = Frame(m, &bits);
    EXPECT_EQ(bits, 134u);
    // Fields go in with the highest bit first and are not aligned to bytes. 0x58 is 01011000: its
    // first six bits, 010110, are id 22, and the other two begin the game type. The time limit
    // 600.0f, 0x44160000, starts at bit 15, which is why it shows up as the last bit of 0x8A
    // followed by 0x88, 0x2C. The final 12 bits are 000000001010: round 2, then settingsChanged
    // set and sidesSwapped clear.
    const std::uint8_t expected[] = {0x58, 0x8A, 0x88, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x19,
                                     0x00, 0x04, 0xD0, 0x28, 0x00, 0x00, 0x00, 0x28};
    // Must stop the test on a mismatch, since memcmp would read past the end of a shorter frame.
    ASSERT_EQ(wire.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(wire.data(), expected, sizeof expected), 0);

    cBitStream back(wire.data(), static_cast<std::uint32_t>(wire.size()));
    // unpack starts at the first field, so the id has to be taken off the stream before it.
    EXPECT_EQ(back.ReadRanged(0, kGameMessageIdMax), 22);
    sNetFlowLoadLevel read;
    read.unpack(back);
    EXPECT_TRUE(read.accepted());
    EXPECT_EQ(read.settings, m.settings);
    EXPECT_EQ(read.roundNumber, 2);
    EXPECT_TRUE(read.settingsChanged);
    EXPECT_FALSE(read.sidesSwapped);
}

TEST_F(WireForm, MessageSizesWithoutTheirId) {
    sNetFlowWaitForHost wait;
    sNetBulletHitLocal hitLocal;
    sNetBulletHitRemote hitRemote;
    sNetGrenadeHitRemote grenadeHit;
    sNetDeathByBullet deathBullet;
    sNetDeathByGrenade deathGrenade;
    sNetRespawned respawned;
    sNetGrenadeThrown thrown;
    // The state message has no fields to set here; it is reached through a player's record, whose
    // values it packs.
    cNetPlayerStateMessage& state = *static_cast<cNetPlayerStateMessage*>(GetNetPlayerState(0).message(1));
    struct Case {
        cNetMessage* m;
        std::uint32_t bits;
    } cases[] = {{&wait, 1},        {&state, 299},       {&hitLocal, 22},  {&hitRemote, 26}, {&grenadeHit, 136},
                 {&deathBullet, 32}, {&deathGrenade, 151}, {&respawned, 8}, {&thrown, 201}};
    for (const Case& c : cases) {
        // Large enough for the longest message listed: 299 bits need 38 bytes.
        std::uint8_t bytes[64] = {};
        cBitStream s(bytes, sizeof bytes);
        // pack writes the fields alone. A frame sent to the dispatcher is six bits longer, for the
        // id.
        c.m->pack(s);
        EXPECT_EQ(s.Position(), c.bits) << "id " << c.m->getId(0);
    }
}

TEST_F(WireForm, DamageIsClampedAndQuantisedByTruncation) {
    struct Case {
        float damage;
        std::uint32_t code;
        float back;
    } cases[] = {{600, 255, 500}, {500, 255, 500}, {0, 0, 0}, {1.9f, 0, 0}, {2.0f, 1, 500.0f / 255}, {250, 127, 249.0196f}};
    for (const Case& c : cases) {
        sNetBulletHitLocal m;
        m.setDamage(c.damage);
        std::uint8_t bytes[8] = {};
        cBitStream s(bytes, sizeof bytes);
        m.pack(s);
        // Damage is the first field of this message, so its code is the first eight bits.
        EXPECT_EQ(cBitStream::GetBits(bytes, 0, 8), c.code) << c.damage;
        cBitStream back(bytes, sizeof bytes);
        sNetBulletHitLocal read;
        read.unpack(back);
        EXPECT_NEAR(read.damage, c.back, 1e-3) << c.damage;
    }
    sNetBulletHitRemote remote;
    remote.setDamage(600);
    // Read straight after setDamage, without packing: the limit is applied by the setter.
    EXPECT_EQ(remote.damage, 500);
}

TEST_F(WireForm, AWeaponTypeOfThirtyFiveLosesItsTopBitInADeath) {
    sNetDeathByBullet m;
    // 35 is 100011 in binary. The field keeps the low five bits, 00011, so the reader gets 3.
    m.weaponType = 35;
    std::uint8_t bytes[8] = {};
    cBitStream s(bytes, sizeof bytes);
    m.pack(s);
    cBitStream back(bytes, sizeof bytes);
    sNetDeathByBullet read;
    read.unpack(back);
    EXPECT_EQ(read.weaponType, 3);
}

TEST_F(WireForm, TheWeaponIndexMap) {
    const int index[] = {0, 1, 8, 26, 31, 38, -1, 37};
    // Paired by position with the list above. The result -1 stands both for index 26 and for
    // indices with no counterpart, so the map does not always lead back: 38 gives -1, and -1 gives
    // 26.
    const int npc[] = {26, 2, 0, -1, 29, -1, -1, -1};
    for (std::size_t i = 0; i < std::size(index); ++i) EXPECT_EQ(WeaponIndexToNpcWeapon(index[i]), npc[i]) << index[i];
    EXPECT_EQ(NpcWeaponToWeaponIndex(-1), 26);
    EXPECT_EQ(NpcWeaponToWeaponIndex(29), 31);
    EXPECT_EQ(NpcWeaponToWeaponIndex(99), -1);
}

// Fields out of range drop the message; a rotation above 3 keeps the map.
TEST_F(WireForm, FieldsOutOfRangeAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Packs and unpacks one set of settings and returns the verdict of the reading side. The
    // values read are handed out whatever the verdict, so callers must check it first.
    auto settingsOk = [](const sNetSessionSettings& t, sNetSessionSettings* out = nullptr) {
        std::uint8_t bytes[32] = {};
        cBitStream s(bytes, sizeof bytes);
        PackNetSettings(s, t);
        cBitStream back(bytes, sizeof bytes);
        sNetSessionSettings read;
        const bool ok = UnpackNetSettings(back, read);
        if (out) *out = read;
        return ok;
    };
    // A game type must be exactly one of the bits 1 to 16. 0 has none, 3 and 5 have two, 31 has
    // all five, and 32 lies above them.
    for (int type : {0, 3, 5, 32, 31}) {
        sNetSessionSettings t;
        t.gameType = type;
        EXPECT_FALSE(settingsOk(t)) << "game type " << type;
    }
    for (int type : {1, 2, 4, 8, 16}) {
        sNetSessionSettings t;
        t.gameType = type;
        EXPECT_TRUE(settingsOk(t)) << "game type " << type;
    }
    {
        sNetSessionSettings t;
        t.mapIndex = 9;
        EXPECT_FALSE(settingsOk(t));
        // 8 is the last map index accepted and 9 the first refused.
        t.mapIndex = 8;
        EXPECT_TRUE(settingsOk(t));
    }
    for (float bad : {nan, inf, -inf}) {
        sNetSessionSettings t;
        t.timeLimit = bad;
        EXPECT_FALSE(settingsOk(t));
        // Made valid again, so that the second refusal is due to the respawn time alone.
        t.timeLimit = 0;
        t.respawnTime = bad;
        EXPECT_FALSE(settingsOk(t));
    }
    {
        sNetSessionSettings t, read;
        // Finite times out of range are brought to the nearest limit instead of being refused,
        // unlike the NaN and infinities above.
        t.timeLimit = 1e9f;
        t.respawnTime = -5;
        t.mapRotation = 5;
        ASSERT_TRUE(settingsOk(t, &read));
        EXPECT_EQ(read.timeLimit, kNetTimeMaxSeconds);
        EXPECT_EQ(read.respawnTime, 0);
        EXPECT_EQ(read.mapRotation, 0) << "keeps the map";
    }
    // Unpacks the message into the object it was packed from, so accepted() judges the values that
    // crossed the wire. The verdict is renewed by each unpack, which lets the checks below correct
    // a field and try the same object again.
    auto accepted = [](cNetMessage& m) {
        std::uint8_t bytes[64] = {};
        cBitStream s(bytes, sizeof bytes);
        m.pack(s);
        cBitStream back(bytes, sizeof bytes);
        m.unpack(back);
        return m.accepted();
    };
    for (int team : {0, 3, 5, 7}) {
        sNetSpawnRequest request;
        request.team = team;
        EXPECT_FALSE(accepted(request)) << team;
        sNetRespawned respawned;
        respawned.team = team;
        EXPECT_FALSE(accepted(respawned)) << team;
    }
    sNetRespawned none;
    none.team = 1;
    EXPECT_FALSE(accepted(none)) << "a respawn is on a side";
    sNetSpawnRequest automatic;
    // Team 1 is valid when asking for a spawn but not in the respawn that follows.
    automatic.team = 1;
    EXPECT_TRUE(accepted(automatic));
    sNetBulletHitLocal hit;
    // From here the limits are tried as pairs, first the lowest refused value and then the highest
    // accepted one: 9 and 8, 111 and 110, 16 and 15.
    hit.hitLocation = 9;
    EXPECT_FALSE(accepted(hit));
    hit.hitLocation = 8;
    EXPECT_TRUE(accepted(hit));
    sNetDeathByBullet death;
    death.dropType = 111;
    EXPECT_FALSE(accepted(death));
    death.dropType = 110;
    EXPECT_TRUE(accepted(death));
    sNetDeathByGrenade grenadeDeath;
    grenadeDeath.killerIndex = 16;
    EXPECT_FALSE(accepted(grenadeDeath));
    grenadeDeath.killerIndex = 15;
    EXPECT_TRUE(accepted(grenadeDeath));
    // The killer index is still the valid 15, so the NaN coordinate alone causes the refusal.
    grenadeDeath.y = nan;
    EXPECT_FALSE(accepted(grenadeDeath));
    sNetGrenadeThrown thrown;
    thrown.vz = inf;
    EXPECT_FALSE(accepted(thrown));
    sNetGrenadeHitRemote grenadeHit;
    grenadeHit.blast = nan;
    EXPECT_FALSE(accepted(grenadeHit));
}

TEST_F(WireForm, AStateOutsideTheLevelChangesNothing) {
    host(0b111);
    cNetPlayerState& r = GetNetPlayerState(2);
    cNetPlayerStateMessage& m = *static_cast<cNetPlayerStateMessage*>(r.message(1));
    // Just below the largest float. It passes a finiteness test, yet adding or scaling such values
    // can overflow to infinity, so a range check is needed as well.
    const float huge = 3.4e38f;
    struct Case {
        const char* what;
        RwV3d position, velocity;
        float pitch;
        bool taken;
    } cases[] = {
        {"in the level", {100, 20, -300}, {5, 0, 1}, 10, true},
        {"finite but huge", {huge, huge, -huge}, {0, 0, 0}, 0, false},
        {"past the level's box", {600000, 0, 0}, {0, 0, 0}, 0, false},
        {"faster than across the level in a second", {0, 0, 0}, {0, huge, 0}, 0, false},
        {"pitched past a turn", {0, 0, 0}, {0, 0, 0}, -huge, false},
    };
    // Uses the live record as the sender: writes the case into it, then frames it. The caller must
    // reset the record before delivering.
    auto frame = [&](const Case& c) {
        r.position = c.position;
        r.velocity = c.velocity;
        r.pitch = c.pitch;
        return Frame(m);
    };
    const std::vector<std::uint8_t> first = frame(cases[0]);
    std::uint32_t stamp = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = frame(c);
        r.reset();
        ClearPlayerStateSequence(2);
        // A state in the level, then the case's, as a puppet moving there.
        for (const std::vector<std::uint8_t>* state : {&first, &bytes}) {
            cBitStream s(const_cast<std::uint8_t*>(state->data()), static_cast<std::uint32_t>(state->size()));
            DispatchGameMessage(++stamp, 2, s);
            AdvanceMs(200);
        }
        // The first state is taken in each case, so a refused second one leaves the count at 1 and
        // not at 0.
        EXPECT_EQ(r.updateCount, c.taken ? 2u : 1u);
        // What the puppet is shown stays a place.
        for (int i = 0; i < 40; ++i) {
            // Runs the shown position on for two seconds, 40 steps of 50 ms, since a bad value
            // could surface later than the first update.
            AdvanceMs(50);
            r.update(static_cast<std::int32_t>(GetNetTimeMs()));
            ASSERT_TRUE(std::isfinite(r.shownPosition.x) && std::isfinite(r.shownPosition.y) &&
                        std::isfinite(r.shownPosition.z) && std::isfinite(r.shownPitch));
        }
    }
}

TEST_F(WireForm, AStateWithANonFiniteFieldChangesNothing) {
    host(0b111);
    cNetPlayerState& r = GetNetPlayerState(2);
    r.position = {1, std::numeric_limits<float>::quiet_NaN(), 3};
    cNetPlayerStateMessage& m = *static_cast<cNetPlayerStateMessage*>(r.message(1));
    std::vector<std::uint8_t> bytes = Frame(m);
    r.reset();
    cBitStream s(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    DispatchGameMessage(5, 2, s);
    EXPECT_FALSE(r.hasData);
    EXPECT_EQ(r.updateCount, 0u);
    // A refused state must not use up its stamp, or it would hold back good states that follow.
    EXPECT_EQ(PlayerStateSequence(2), 0u) << "the stamp is not taken";
}
