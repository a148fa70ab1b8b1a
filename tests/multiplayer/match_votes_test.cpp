// Votes: the caller counts as one for, one answer per player, the end on
// the last answer or after 60 s, a tie fails, the clients' ordering.

#include "session_fixture.h"

#include "multiplayer/rules/net_vote_state.h"

namespace {

using Votes = SessionTest;

// Goes through the global session, the same one the fixture's session() hands out, so a test may
// step the vote with session().vote().update() and read the outcome with Vote().
cNetVoteState& Vote() { return GetNetGameSession().vote(); }

// The id has to be that of the vote it opens. A fresh session's first vote is 0, hence the
// default; a second vote in the same test passes 1.
sNetVoteCall Call(int kind, int target, int caller = 0, std::uint32_t id = 0) {
    sNetVoteCall m;
    m.kind = kind;
    m.target = target;
    m.callerIndex = caller;
    m.voteId = id;
    return m;
}

// An answer carries its vote's id too: 0 for the first vote of a session, 1 for the second.
sNetVoteResponse Answer(bool yes, std::uint32_t id = 0) {
    sNetVoteResponse m;
    m.yes = yes;
    m.voteId = id;
    return m;
}

// Finds the text anywhere within a logged line. It scans the whole log, so a line left by an
// earlier step of the same test also counts as shown.
bool ShellShows(const std::string& text) {
    for (const std::string& line : RecordingShell().log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(Votes, TwoPlayersEndOnTheOthersAnswer) {
    // In the mask, bit n stands for player n: 0b11 is the host in slot 0 and one client in slot 1.
    host(0b11);
    EXPECT_GT(CallVote(0, 3), 0) << "the call's send result";
    EXPECT_EQ(Vote().kind(), 0);
    EXPECT_EQ(Vote().votesFor(), 1);
    EXPECT_EQ(CallVote(1, 2), 0) << "a call while one runs does nothing";
    EXPECT_FALSE(CanCastVote()) << "the host's call counts as its answer";
    sNetVoteResponse yes = Answer(true);
    Deliver(yes, 1);
    // Both players have now answered, one by calling and one by message, so a single step ends the
    // vote long before its 60 s.
    session().vote().update(1.0f);
    // A kind of -1 means that no vote is running; the tally is then read through lastFor() and
    // lastAgainst().
    EXPECT_EQ(Vote().kind(), -1);
    EXPECT_EQ(Vote().lastFor(), 2);
    EXPECT_TRUE(HasVoteResult()) << "passed: the host is offered the result";
}

TEST_F(Votes, ThreePlayersTwoOnePassesATieFails) {
    host(0b111);
    sNetVoteCall call = Call(0, 3, 1);
    Deliver(call, 1);
    EXPECT_EQ(Vote().votesFor(), 1) << "the caller is counted";
    sNetVoteResponse yes = Answer(true), no = Answer(false);
    // CastVote() is the local player's answer, here the host's, while Deliver() brings in a remote
    // one. With player 1 for by calling, the host against and player 2 for, the tally is 2 to 1.
    CastVote(false);
    Deliver(yes, 2);
    session().vote().update(1.0f);
    EXPECT_EQ(Vote().lastFor(), 2);
    EXPECT_EQ(Vote().lastAgainst(), 1);
    EXPECT_TRUE(HasVoteResult());
    EXPECT_TRUE(ShellShows("Voting complete - for: 2 against: 1"));
    // The first vote passed. Its result has to go, or the HasVoteResult() check after the tie
    // would still see it.
    ClearVoteResult();
    // A tie after 60 s: the caller for, one against, one silent.
    sNetVoteCall kick = Call(2, 2, 1, 1);
    Deliver(kick, 1);
    sNetVoteResponse against = Answer(false, 1);
    Deliver(against, 2);
    // A step of 1.0 is one frame at 60 a second, so 60 * 60 + 1 steps run just past 60 s. The host
    // stays silent, so only the time can end this vote.
    for (int i = 0; i < 60 * 60 + 1; ++i) session().vote().update(1.0f);
    EXPECT_EQ(Vote().kind(), -1);
    EXPECT_EQ(Vote().lastFor(), 1);
    EXPECT_EQ(Vote().lastAgainst(), 1);
    EXPECT_FALSE(HasVoteResult()) << "a tie fails";
}

TEST_F(Votes, OneAnswerPerPlayerAndTheCallerIsTheSender) {
    host(0b1111);
    // The message names player 3 as its caller but is delivered from player 1. The checks below
    // show that the vote is booked to the sender.
    sNetVoteCall call = Call(1, 4, /*callerIndex named*/ 3);
    Deliver(call, 1);
    EXPECT_EQ(Vote().votesFor(), 1);
    sNetVoteResponse yes = Answer(true);
    for (int i = 0; i < 5; ++i) Deliver(yes, 2);
    EXPECT_EQ(Vote().votesFor(), 2) << "five answers from one client count once";
    Deliver(yes, 1);
    EXPECT_EQ(Vote().votesFor(), 2) << "the caller (the sender, not callerIndex 3) has answered";
    Deliver(yes, 3);
    EXPECT_EQ(Vote().votesFor(), 3) << "player 3 never called and may answer";
}

TEST_F(Votes, CallsTheHostDrops) {
    host(0b111);
    // The mask 0b111 holds players 0 to 2, so target 5 is an empty slot, and target 0 is the host
    // itself.
    for (sNetVoteCall bad : {Call(2, 5, 1), Call(2, 0, 1)}) {
        Deliver(bad, 1);
        EXPECT_EQ(Vote().kind(), -1) << "a kick of a player not in the session or of the host";
    }
    // Same kind and sender as the dropped calls; only the target differs, a player who is present.
    sNetVoteCall good = Call(2, 2, 1);
    Deliver(good, 1);
    EXPECT_EQ(Vote().kind(), 2);
}

TEST_F(Votes, ClientsMirrorAndDropStaleOnes) {
    client(0b111, 1);
    sNetVoteCall call = Call(0, 4, 2, 3);
    Deliver(call, 0);
    EXPECT_EQ(Vote().kind(), 0);
    EXPECT_EQ(Vote().voteId(), 3u);
    EXPECT_TRUE(CanCastVote());
    // A client's own answer goes out as a message, so the growth of the send queue tells how many
    // answers it gave: one for two calls of CastVote().
    const std::uint32_t before = queued();
    CastVote(true);
    CastVote(true);
    EXPECT_EQ(queued(), before + 1) << "a client answers once";
    sNetVoteEnd stale;
    // The running vote is 3, so an end with id 2 belongs to an older one and must not stop it.
    stale.voteId = 2;
    Deliver(stale, 0);
    EXPECT_EQ(Vote().kind(), 0);
    sNetVoteEnd end;
    end.votesFor = 2;
    end.votesAgainst = 1;
    end.voteId = 3;
    Deliver(end, 0);
    EXPECT_EQ(Vote().kind(), -1);
    EXPECT_EQ(Vote().lastFor(), 2);
    // Ending a vote moves the id one past it, from 3 to 4.
    EXPECT_EQ(Vote().voteId(), 4u);
    // Id 9 is no older than the current 4, so this call is not stale. It differs from the accepted
    // one by its sender, player 2 instead of the host.
    sNetVoteCall fromPeer = Call(0, 1, 2, 9);
    Deliver(fromPeer, 2);
    EXPECT_EQ(Vote().kind(), -1) << "a client takes a call only from the host";
}

TEST_F(Votes, AfterResetNothingCanBeAnswered) {
    host(0b11);
    Vote().reset();
    EXPECT_FALSE(CanCastVote());
    EXPECT_TRUE(IsVoteIdle());
}

// The pages' reads of the running and the last vote, and its texts as
// console messages of level 1: the host's own call shows none, a client's
// call "Vote called", the end the tally.
TEST_F(Votes, ThePagesReadTheRunningAndTheLastVoteAndItsTextsAreLevelOne) {
    host(0b111);
    EXPECT_GT(CallVote(1, 8), 0) << "the send result";
    EXPECT_FALSE(ShellShows("Vote called")) << "the host's own call";
    EXPECT_EQ(GetVoteKind(), 1);
    EXPECT_EQ(GetVoteTarget(), 8);
    // The host answered by calling, so this adds nothing: the tally below is 1 to 0 and not 2 to
    // 0.
    CastVote(true);
    for (int i = 0; i < 60 * 60 + 1; ++i) session().vote().update(1.0f);
    EXPECT_EQ(GetVoteKind(), -1);
    EXPECT_EQ(GetLastVoteKind(), 1);
    EXPECT_EQ(GetLastVoteTarget(), 8);
    // Both start at -1, a count no vote can have, so a getter that left either untouched would
    // fail the checks.
    int votesFor = -1, against = -1;
    GetLastVoteCounts(&votesFor, &against);
    EXPECT_EQ(votesFor, 1);
    EXPECT_EQ(against, 0);
    EXPECT_TRUE(ShellShows("message 1 Voting complete - for: 1 against: 0"));
    // Player 2 asks to kick player 1 in the second vote, id 1. Player 1 and the host then answer
    // no, which makes three answers of three, and one step ends it.
    sNetVoteCall call = Call(2, 1, 2, 1);
    Deliver(call, 2);
    EXPECT_TRUE(ShellShows("message 1 Vote called"));
    sNetVoteResponse no = Answer(false, 1);
    Deliver(no, 1);
    CastVote(false);
    session().vote().update(1.0f);
    const std::string caller = session().playerName(2);
    ASSERT_GE(caller.size(), 2u);
    char name[32] = {};
    GetLastVoteCallerName(name, sizeof name);
    EXPECT_EQ(name, caller) << "the sender of the call";
    // Three bytes leave room for two characters and the closing zero.
    char cut[3] = {};
    GetLastVoteCallerName(cut, sizeof cut);
    EXPECT_EQ(std::string(cut), caller.substr(0, 2)) << "cut to the room given";
}
