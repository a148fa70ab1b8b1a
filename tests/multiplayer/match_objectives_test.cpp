// The bomb sites and the flags: the host's moves, the clients' ordering by
// sequence, the fuse and the abandoned actions, returns and captures.

#include "session_fixture.h"

#include "multiplayer/rules/net_bomb_objectives.h"
#include "multiplayer/rules/net_bomb_state_table.h"
#include "multiplayer/rules/net_flag_state_table.h"
#include "multiplayer/rules/net_local_objectives.h"

#include <string>

namespace {

using Objectives = SessionTest;

// The session owns both tables and they are fetched anew on each call, so the tests read the same
// records that a delivered message or a direct request changes.
cNetBombStateTable& Bombs() { return GetNetGameSession().bombTable(); }
cNetFlagStateTable& Flags() { return GetNetGameSession().flagTable(); }

// Sequence 0 is enough for a message to the host, which numbers its changes itself. A message to a
// client needs a rising sequence, since the client orders by it. The place is left at the
// message's own initial value; a test that needs one sets it afterwards.
sNetBombState Bomb(int slot, int state, int player = 0, int sequence = 0) {
    sNetBombState m;
    m.slot = slot;
    m.state = state;
    m.player = player;
    m.sequence = sequence;
    return m;
}

sNetFlagState Flag(int flag, int state, int player, int sequence = 0, bool capture = false) {
    sNetFlagState m;
    m.flag = flag;
    m.state = state;
    m.player = player;
    m.sequence = sequence;
    m.capture = capture;
    return m;
}

// Seconds of the host's table updates.
void RunTables(float seconds) {
    // One update(1.0f) is a sixtieth of a second. The added 0.5 rounds to the nearest whole step,
    // so that 29.9 s gives 1794 steps even if the float product falls a hair short of it.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
        Bombs().update(1.0f);
        Flags().update(1.0f);
    }
}

}  // namespace

TEST_F(Objectives, TheHostTakesOnlyTheRulesMovesWithTheSenderAsActor) {
    // Bit n of the mask puts player n in the session, and the host is player 0. Players 0 to 3 are
    // present here, so sender 2 is a member, while the 9 named in the message is not.
    host(0b1111);
    flow().setState(NET_GAME_STATE_GAME);
    session().setGameType(eGameSearchAndDestroy);
    // The moves taken are 0 to 2, 2 to 3, 3 to 4, and from 4 either back to 3 or on to 0. Requests
    // for state 5 are refused from 0, 2 and 3; on a host the fuse brings a site there.
    struct Case {
        int from, to;
        bool taken;
    } const cases[] = {{0, 2, true}, {2, 3, true}, {3, 4, true}, {4, 3, true}, {4, 0, true}, {0, 3, false},
                       {0, 4, false}, {0, 5, false}, {2, 4, false}, {3, 5, false}, {3, 0, false}, {2, 5, false}};
    for (const Case& c : cases) {
        // Each case starts again from state 0. For a start of 4 the requests below run through 2,
        // 3 and 4, each a legal move from the one before; with one left out the next would be
        // refused.
        Bombs().reset();
        // Walk the site to the start state by the host's own moves.
        if (c.from == 2 || c.from == 3 || c.from == 4) Bombs().requestSiteState(1, 2, nullptr);
        if (c.from == 3 || c.from == 4) Bombs().requestSiteState(1, 3, nullptr);
        if (c.from == 4) Bombs().requestSiteState(1, 4, nullptr);
        // A walk that fell short would test some other move than the one the case names, so it
        // stops here.
        ASSERT_EQ(Bombs().record(1).state, c.from);
        sNetBombState m = Bomb(1, c.to, 9);
        Deliver(m, 2);
        EXPECT_EQ(Bombs().record(1).state, c.taken ? c.to : c.from) << c.from << "->" << c.to;
        if (c.taken) {
            EXPECT_EQ(Bombs().record(1).actor, 2) << "the sender acts, not the named player";
        }
    }
}

TEST_F(Objectives, TwoPlantsInOneFrameTheSecondIsIgnored) {
    host(0b111);
    flow().setState(NET_GAME_STATE_GAME);
    sNetBombState a = Bomb(0, 2, 1), b = Bomb(0, 2, 2);
    Deliver(a, 1);
    // A change gives the record a new sequence. Finding the old one after the second request shows
    // that nothing was changed at all, not merely that the first actor was kept.
    const int sequence = Bombs().record(0).sequence;
    Deliver(b, 2);
    EXPECT_EQ(Bombs().record(0).actor, 1);
    EXPECT_EQ(Bombs().record(0).sequence, sequence);
    EXPECT_TRUE(Bombs().isPlayerPlanting(1));
    EXPECT_FALSE(Bombs().isPlayerPlanting(2));
}

TEST_F(Objectives, OneExplosionThirtySecondsAfterThePlantWhateverTheScript) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    sNetBombState plant = Bomb(3, 2, 1), planted = Bomb(3, 3, 1);
    Deliver(plant, 1);
    Deliver(planted, 1);
    // 10 s and then 19.9 s make 29.9 s since the plant, or 1794 steps; the last 0.2 s brings them
    // to 1806, past the 1800 of the fuse. Had the script's declaration restarted the fuse, the
    // blast would come only at 40 s.
    RunTables(10.0f);
    Bombs().declareBombPlanted(3);  // the script's own fuse changes nothing
    RunTables(19.9f);
    EXPECT_EQ(Bombs().explosions(), 0);
    RunTables(0.2f);
    EXPECT_EQ(Bombs().explosions(), 1);
    EXPECT_EQ(Bombs().record(3).state, 5);
    EXPECT_STREQ(Bombs().lastText(), "MW_OBJ_COMPLETE_D");
    EXPECT_EQ(session().roundScores().getPlayerScore(1), 10) << "5 planted, 5 exploded";
    // This is longer than another whole fuse: a site in state 5 must not count down and go off
    // again.
    RunTables(40.0f);
    EXPECT_EQ(Bombs().explosions(), 1);
}

TEST_F(Objectives, AbandonedActionsGoBack) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    Bombs().requestSiteState(0, 2, nullptr);
    RunTables(30.1f);
    EXPECT_EQ(Bombs().record(0).state, 0) << "a half plant left 30 s goes idle";
    Bombs().requestSiteState(1, 2, nullptr);
    Bombs().requestSiteState(1, 3, nullptr);
    Bombs().requestSiteState(1, 4, nullptr);
    // Plant and defuse begin in the same frame, so at the end 30.2 s have passed since the plant
    // and the site still reads 3, not 5: the time spent in state 4 has not set the bomb off.
    RunTables(29.0f);
    EXPECT_EQ(Bombs().record(1).state, 4);
    RunTables(1.2f);
    EXPECT_EQ(Bombs().record(1).state, 3) << "a half defuse goes back to planted";
}

// A defender on a client holds the action by a planted bomb: his record
// shows the bomb planted until the host's answer, and the defuse goes on
// meanwhile; four seconds in all defuse it, and the host's answer tells
// the defuse here too. A change of someone else's while he waits (the
// blast) still stops him.
TEST_F(Objectives, AClientsDefuseGoesOnUntilTheHostAnswers) {
    cNetLocalObjectives& local = GetNetLocalObjectives();
    for (const bool blast : {false, true}) {
        // The second pass starts clean: its planted message has sequence 1, which is older than
        // the 3 that the first pass ends with, and his action time must start from nothing.
        local.reset();
        Bombs().reset();
        client(0b11, 1);
        session().setGameType(eGameSearchAndDestroy);
        flow().setState(NET_GAME_STATE_GAME);
        sNetBombState planted = Bomb(0, 3, 0, 1);
        Deliver(planted, 0);
        ASSERT_EQ(Bombs().record(0).state, 3);
        const RwV3d feet{0.0f, 0.0f, 0.0f};
        // Runs only the local player's update, in sixtieths of a second and standing still. The
        // tables' own update is not run, so no fuse or time-out comes into it.
        const auto hold = [&](float seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) local.update(1.0f, feet, 4, true, false);
        };
        hold(1.0f);
        EXPECT_EQ(local.action(), cNetLocalObjectives::eDefusing) << "the record still reads 3: no answer yet";
        // Either answer has sequence 2, one above the planted message, so the client applies it.
        // The 4 names player 1, himself; the 5 is a change he did not ask for.
        sNetBombState answer = blast ? Bomb(0, 5, 0, 2) : Bomb(0, 4, 1, 2);
        Deliver(answer, 0);
        hold(0.5f);
        if (blast) {
            EXPECT_EQ(local.action(), cNetLocalObjectives::eOnFoot) << "the bomb went off under him";
            continue;
        }
        EXPECT_EQ(Bombs().record(0).state, 4);
        EXPECT_EQ(local.action(), cNetLocalObjectives::eDefusing);
        // 1.0, 0.5 and 2.6 make 4.1 s of holding. If the host's answer had restarted the action,
        // only 3.1 s would count and he would still be defusing.
        hold(2.6f);
        EXPECT_EQ(local.action(), cNetLocalObjectives::eOnFoot) << "defused after four seconds";
        // The time is not cleared when the action ends, so the full count can still be read here.
        EXPECT_GE(local.actionTime(), cNetLocalObjectives::kActionSeconds);
        // The host's answer to his own defuse tells it on his console too.
        sNetBombState defused = Bomb(0, 0, 1, 3);
        Deliver(defused, 0);
        EXPECT_EQ(Bombs().record(0).state, 0);
        EXPECT_STREQ(Bombs().lastText(), "MW_OBJ_BOMBDIFF_A");
    }
    local.reset();
}

// The bomb lies where the plant finished; a defuse, which names no place,
// and its abandon leave it there, so that the defuser still finds it.
TEST_F(Objectives, ADefuseLeavesTheBombWhereThePlantPutIt) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    session().setGameType(eGameSearchAndDestroy);
    // Away from the origin on both axes, so that a place overwritten by the zeros of the defuse
    // request would show.
    const RwV3d at{100.0f, 0.0f, -50.0f};
    sNetBombState plant = Bomb(0, 2, 1), planted = Bomb(0, 3, 1);
    planted.x = at.x;
    planted.z = at.z;
    Deliver(plant, 1);
    Deliver(planted, 1);
    ASSERT_EQ(Bombs().record(0).state, 3);
    sNetBombState defuse = Bomb(0, 4, 1);  // zero: a client's request with no place
    Deliver(defuse, 1);
    ASSERT_EQ(Bombs().record(0).state, 4);
    EXPECT_EQ(Bombs().record(0).position.x, at.x);
    EXPECT_EQ(Bombs().record(0).position.z, at.z);
    EXPECT_EQ(Bombs().findSiteNear(at, true), 0) << "the defuser still stands by the bomb";
    // Half a second past the 30 s time-out. Only the state goes back; the place is kept, and the
    // search finds slot 0 by it once more.
    RunTables(30.5f);
    ASSERT_EQ(Bombs().record(0).state, 3) << "the defuse left alone goes back to planted";
    EXPECT_EQ(Bombs().findSiteNear(at, false), 0);
}

TEST_F(Objectives, ClientsOrderBySequenceModulo256) {
    client(0b11, 1);
    flow().setState(NET_GAME_STATE_GAME);
    sNetBombState first = Bomb(0, 2, 0, 200);
    Deliver(first, 0);
    EXPECT_EQ(Bombs().record(0).state, 2) << "a record unheard since reset takes any";
    // 150 is 206 ahead of 200 modulo 256, so far that it is taken as 50 behind.
    sNetBombState stale = Bomb(0, 0, 0, 150);
    Deliver(stale, 0);
    EXPECT_EQ(Bombs().record(0).state, 2);
    sNetBombState wrapped = Bomb(0, 3, 0, 10);  // 66 ahead of 200 modulo 256
    Deliver(wrapped, 0);
    EXPECT_EQ(Bombs().record(0).state, 3);
    // 11 follows 10, so the sequence alone would let this one in; the sender, player 2, is what
    // keeps it out.
    sNetBombState fromPeer = Bomb(0, 0, 0, 11);
    Deliver(fromPeer, 2);
    EXPECT_EQ(Bombs().record(0).state, 3) << "a client takes 20 only from the host";
}

TEST_F(Objectives, HostSequencesWrapAndTheChangeAfter255StillApplies) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    // Two changes a pass make 600, more than twice the 255 numbers allowed, so the count has to
    // wrap inside the loop. Going back to 0 each time keeps the next request for 2 a legal move.
    for (int i = 0; i < 300; ++i) {
        Bombs().requestSiteState(2, 2, nullptr);
        Bombs().requestSiteState(2, 0, nullptr);
        const int seq = Bombs().record(2).sequence;
        ASSERT_GE(seq, 1);
        ASSERT_LE(seq, 255);
        EXPECT_TRUE(IsNewerSequence(NextObjectiveSequence(seq), seq)) << seq;
    }
}

TEST_F(Objectives, FlagsTakeDropReturnAndCapture) {
    host(0b111);
    flow().setState(NET_GAME_STATE_GAME);
    session().setGameType(eGameCaptureTheFlag);
    // Player 1 is on team 2, whose own flag is 0; player 2 is on team 4, whose own flag is 1. So
    // player 1 steals flag 1 and returns flag 0, and the homes at 10 and -10 tell the two apart.
    session().status().setTeam(1, 2);
    session().status().setTeam(2, 4);
    Flags().setHome(0, RwV3d{10, 0, 0});
    Flags().setHome(1, RwV3d{-10, 0, 0});
    sNetFlagState take = Flag(1, 1, 7);
    Deliver(take, 1);
    EXPECT_EQ(Flags().record(1).state, 1);
    EXPECT_EQ(Flags().record(1).carrier, 1);
    sNetFlagState steal = Flag(1, 1, 2);
    Deliver(steal, 2);
    EXPECT_EQ(Flags().record(1).carrier, 1) << "a carried flag is not taken again";
    sNetFlagState notCarrier = Flag(1, 2, 2);
    Deliver(notCarrier, 2);
    EXPECT_EQ(Flags().record(1).state, 1) << "only the carrier drops";
    // Own flag away: no capture.
    Flags().setFlagState(0, 1, 2, nullptr, false);
    // This message is delivered twice: it is refused now, while flag 0 is away, and taken at the
    // end, once flag 0 has been returned. The steps between must keep their order for that.
    sNetFlagState capture = Flag(1, 0, 1, 0, true);
    Deliver(capture, 1);
    EXPECT_EQ(Flags().record(1).state, 1) << "a capture needs the own flag home";
    sNetFlagState drop = Flag(0, 2, 2);
    // Not quite zero, yet near enough to count as the origin, so the flag is put at its home x of
    // 10. Its state is 2 all the same, and it still has to be returned.
    drop.x = 0.0005f;
    Deliver(drop, 2);
    EXPECT_EQ(Flags().record(0).state, 2);
    EXPECT_EQ(Flags().flagPosition(0).x, 10.0f) << "a drop at the origin goes home";
    sNetFlagState enemyReturn = Flag(0, 0, 2);
    Deliver(enemyReturn, 2);
    EXPECT_EQ(Flags().record(0).state, 2) << "only the flag's team returns it";
    sNetFlagState ownReturn = Flag(0, 0, 1);
    Deliver(ownReturn, 1);
    EXPECT_EQ(Flags().record(0).state, 0);
    EXPECT_STREQ(Flags().lastText(), "MW_CTF_RETURNBLUE");
    Deliver(capture, 1);
    EXPECT_EQ(Flags().record(1).state, 0);
    EXPECT_STREQ(Flags().lastText(), "MW_CTF_CAPRED");
    EXPECT_EQ(session().roundScores().getTeamScore(2), 1);
}

TEST_F(Objectives, ADroppedFlagReturnsByItselfAfterThirtySeconds) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    session().setGameType(eGameCaptureTheFlag);
    session().status().setTeam(1, 4);
    // The flag has to be carried first, since only its carrier can drop it. The place given for
    // the drop is well away from the origin, which would send the flag home.
    Flags().setFlagState(0, 1, 1, nullptr, false);
    RwV3d at{50, 0, 50};
    Flags().setFlagState(0, 2, 1, &at, false);
    RunTables(29.9f);
    EXPECT_EQ(Flags().record(0).state, 2);
    RunTables(0.2f);
    EXPECT_EQ(Flags().record(0).state, 0);
    EXPECT_EQ(Flags().record(0).carrier, -1);
    EXPECT_STREQ(Flags().lastText(), "MW_CTF_RETURNBLUE_AUTO");
}

TEST_F(Objectives, ALeavingCarrierDropsTheFlag) {
    host(0b111);
    flow().setState(NET_GAME_STATE_GAME);
    session().setGameType(eGameCaptureTheFlag);
    session().status().setTeam(2, 2);
    Flags().setFlagState(1, 1, 2, nullptr, false);
    // Only the carrier drops a flag, so without this step it would stay with a player who is no
    // longer there.
    session().onPlayerRemoved(2);
    EXPECT_EQ(Flags().record(1).state, 2);
}

TEST_F(Objectives, TheSynchroniseAppliesOnlyNewerRecords) {
    cNetBombStateTable::Record in[cNetBombStateTable::kSites] = {};
    in[0].sequence = 5;
    in[0].state = 3;
    in[1].sequence = 2;
    in[1].state = 2;
    client(0b11, 1);
    flow().setState(NET_GAME_STATE_GAME);
    // Sequence 3 is heard before the synchronise brings its 2 for the same site. The records are
    // judged one by one: site 0, which has heard nothing, takes its 5 while site 1 keeps what it
    // has.
    sNetBombState held = Bomb(1, 4, 0, 3);
    Deliver(held, 0);
    Bombs().applyUnpacked(in);
    EXPECT_EQ(Bombs().record(0).state, 3);
    EXPECT_EQ(Bombs().record(1).state, 4) << "2 is not newer than 3";
}

TEST_F(Objectives, TheSiteNativesIgnoreSlotsOutside0To4) {
    cNetBombObjectives& sites = GetNetBombObjectives();
    sites.reset();
    for (int slot : {-1, 5, 99}) {
        sites.declareBombSite(slot, nullptr, eGameSearchAndDestroy);
        sites.declareBombPlanted(7, slot, 12.0f);
        EXPECT_EQ(sites.bomb(slot), 0u) << slot;
    }
    // Slot 4 is the last valid one. The declaration also reaches the session's table, where the
    // script's 12 s give way to the rules' own fuse.
    sites.declareBombPlanted(7, 4, 12.0f);
    EXPECT_EQ(sites.bomb(4), 7u);
    EXPECT_EQ(Bombs().record(4).fuse, 30.0f) << "the fuse is the rules' 30 s";
    sites.reset();
}

TEST_F(Objectives, AClientTakesFlagChangesOnlyFromTheHost) {
    client(0b111, 1);
    flow().setState(NET_GAME_STATE_GAME);
    // The same message is delivered twice. Its sequence 1 is still new the second time, so a
    // refused sender must leave the record's sequence alone.
    sNetFlagState m = Flag(0, 1, 2, 1);
    Deliver(m, 2);
    EXPECT_EQ(Flags().record(0).state, 0);
    Deliver(m, 0);
    EXPECT_EQ(Flags().record(0).state, 1);
    EXPECT_EQ(Flags().record(0).carrier, 2);
}

TEST_F(Objectives, AClientShowsItsOwnFlagMovesWhenTheHostAnswers) {
    client(0b11, 1);
    flow().setState(NET_GAME_STATE_GAME);
    session().setGameType(eGameCaptureTheFlag);
    session().status().setTeam(1, 4);
    // His request changes nothing until the host's answer names him.
    Flags().setFlagState(0, 1, 1, nullptr, false);
    EXPECT_EQ(Flags().record(0).state, 0);
    struct Step {
        int state, sequence;
        const char* text;
    } const steps[] = {{1, 1, "MW_CTF_GOTBLUE"}, {2, 2, "MW_CTF_DROPBLUE"}, {1, 3, "MW_CTF_GOTBLUE"}};
    for (const Step& step : steps) {
        sNetFlagState m = Flag(0, step.state, 1, step.sequence);
        Deliver(m, 0);
        EXPECT_EQ(Flags().record(0).state, step.state);
        EXPECT_STREQ(Flags().lastText(), step.text) << step.sequence;
    }
    // Each flag has a sequence of its own: 1 is new to flag 1 although flag 0 has already reached
    // 3.
    sNetFlagState returned = Flag(1, 2, 0, 1);
    Deliver(returned, 0);
    sNetFlagState back = Flag(1, 0, 1, 2);
    Deliver(back, 0);
    EXPECT_STREQ(Flags().lastText(), "MW_CTF_RETURNRED") << "his own team's flag, returned by him";
}

TEST_F(Objectives, ABadSynchroniseChangesNothing) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    // One process plays both ends: the host's state is packed first, then the pickups and sites
    // are cleared and the same bytes are read back as a client.
    GetNetPickupManager().createAtSlot(2, 16, 9, RwV3d{1, 2, 3});
    Bombs().requestSiteState(0, 2, nullptr);
    std::uint8_t bytes[256] = {};
    cBitStream w(bytes, sizeof bytes);
    w.WriteRanged(15, 0, kGameMessageIdMax);
    sNetFlowSynchronise sync;
    sync.pack(w);
    const std::uint32_t end = w.Position();
    // The first flag's state (after settings, round, time, two flags, the
    // pickups, the sites and the status table) becomes 7.
    const std::uint32_t flagAt = 6 + 116 + 10 + 32 + 2 + (6 + 129) + cNetBombStateTable::kSyncBits + 64;
    // The offset is a plain sum, 365 bits plus kSyncBits, and its 6 + 129 allows for the one
    // pickup made above. Another pickup or a new width in an earlier field moves the flag, and the
    // 7 would land on something else.
    cBitStream::PutBits(bytes, flagAt + 8, 7, 8);
    client(0b11, 1);
    flow().setState(NET_GAME_STATE_GAME);
    GetNetPickupManager().clearAll();
    Bombs().reset();
    // Rounds the bits up to whole bytes so that a partly filled last byte is included: 17 bits
    // take 3 bytes.
    cBitStream r(bytes, (end + 7) / 8);
    DispatchGameMessage(1, 0, r);
    EXPECT_EQ(GetNetPickupManager().count(), 0) << "nothing of a bad synchronise is applied";
    EXPECT_EQ(Bombs().record(0).state, 0);
    // With only these eight bits put back the same bytes are accepted, so the 7 alone had the
    // whole message refused.
    cBitStream::PutBits(bytes, flagAt + 8, 0, 8);
    cBitStream good(bytes, (end + 7) / 8);
    DispatchGameMessage(2, 0, good);
    EXPECT_TRUE(GetNetPickupManager().slot(2).used) << "the late joiner gets the host's slots";
    EXPECT_EQ(Bombs().record(0).state, 2);
}
