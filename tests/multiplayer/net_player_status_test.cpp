// Team choice and player status: the automatic team, the join texts, the
// late joiner's puppets.

#include "session_fixture.h"

#include "core/bit_stream.h"
#include "core/language_mapping.h"
#include "core/loc_tables.h"
#include "core/loc_text.h"
#include "locwriter/loc_writer.h"
#include "support/temp_disc.h"

#include <algorithm>

namespace {

using Status = SessionTest;

int Messages() {
    const auto& log = RecordingShell().log;
    // rfind() with position 0 can match only at the start of the line, so this is a prefix test
    // and not a search through the whole text.
    return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("message", 0) == 0; }));
}

}  // namespace

TEST_F(Status, AutoTeamGoesToTheSideWithFewer) {
    host(0b11111);
    cNetPlayerStatus& s = session().status();
    struct Case {
        int team2;
        int team4;
        int expected;
    } cases[] = {{2, 2, 2}, {3, 2, 4}, {2, 3, 2}, {0, 0, 2}, {1, 0, 4}};
    // A tie goes to team 2, also when both are empty; team 4 is chosen only when it has strictly
    // fewer players.
    for (const Case& c : cases) {
        s.reset();
        // The slot runs on through both loops so that no player is set twice: for 3 and 2, slots 0
        // to 2 get team 2 and slots 3 and 4 get team 4.
        int slot = 0;
        for (int i = 0; i < c.team2; ++i) s.setTeam(slot++, 2);
        for (int i = 0; i < c.team4; ++i) s.setTeam(slot++, 4);
        EXPECT_EQ(s.autoTeam(), c.expected) << c.team2 << " and " << c.team4;
    }
}

TEST_F(Status, RespawningOnTheSameTeamShowsNoText) {
    host(0b11);
    cNetPlayerStatus& s = session().status();
    session().setGameType(eGameTeamDeathmatch);
    s.setDead(1, 4, 0);
    EXPECT_EQ(Messages(), 1) << "joined the red team";
    // The player dies and comes back on team 4. The text hangs on a change of team, not on coming
    // alive.
    s.setDead(1, 4, 1);
    s.setDead(1, 4, 0);
    EXPECT_EQ(Messages(), 1) << "the same team again";
    s.setDead(1, 2, 0);
    EXPECT_EQ(Messages(), 2);
    // Player 1 is now counted in team 2, so the move replaced the old team.
    EXPECT_EQ(s.countTeam(2), 1);
}

TEST_F(Status, ALateJoinerMakesPuppetsForTheLivingOnly) {
    host(0b1111);
    cNetPlayerStatus& s = session().status();
    s.setDead(0, 2, 0);
    s.setDead(2, 4, 1);
    s.setDead(3, 4, 0);
    std::uint8_t bytes[16] = {};
    cBitStream w(bytes, sizeof bytes);
    s.packAll(w);
    // 64 bits are 4 for each of the sixteen indices, so the size doesn't depend on how many are in
    // the session.
    EXPECT_EQ(w.Position(), 64u);

    client(0b1111, 1);
    // The same session object was the host a moment ago. Its records are wiped so that what is
    // found below can come only from the bytes.
    session().status().reset();
    cBitStream r(bytes, sizeof bytes);
    ASSERT_TRUE(session().status().unpackAll(r));
    EXPECT_NE(session().getPlayerAvatar(0, false), nullptr);
    EXPECT_EQ(session().getPlayerAvatar(2, false), nullptr) << "dead";
    EXPECT_NE(session().getPlayerAvatar(3, false), nullptr);
    // Players 0 and 3 get one each. Player 2 is dead, and index 1 is the joiner itself.
    EXPECT_EQ(NetCallsOf(eCallPuppetRequest), 2);
    EXPECT_EQ(session().status().get(3), 4);
    EXPECT_EQ(session().status().record(3).known, 0) << "taken, not known";

    std::uint8_t bad[16] = {};
    cBitStream b(bad, sizeof bad);
    // The teams in use are 2 and 4. A 3 in the first record makes unpackAll() return false, and
    // callers have to check that.
    b.WriteBits(3, 3);  // no such team
    cBitStream rb(bad, sizeof bad);
    EXPECT_FALSE(session().status().unpackAll(rb));
}

TEST_F(Status, NamesAreDataNotFormatsOrPadTokens) {
    TempDisc disc;
    LocWriter w;
    w.Add("MW_GEN_JOINRED", "%1 joins the reds");
    disc.Write("LOC/US/GLOBAL.loc", w.Build());
    LocSetLanguage(MapProfileLanguage(0).textLanguage);
    ASSERT_TRUE(LocLoadGroup(eLocGroupGlobal));
    // The name holds printf conversions and a pad token, the two things that later text steps
    // could act on.
    game.startHosting("%s%n $PAD_X$");
    game.setPlayers(0b1, 0);
    session().useNetGame(&game, true);
    session().setGameType(eGameTeamDeathmatch);
    session().status().setTeam(0, 4);
    // The conversions come through as written, and the token's dollar signs become question marks,
    // so it no longer reads as a token.
    EXPECT_EQ(RecordingShell().log.back(), "message 0 %s%n ?PAD_X? joins the reds");
    // The name goes in as an argument of %s. Used as the format itself, its %n would write through
    // an argument that was never passed.
    session().log("Player Joined: #%d, %s", 0, session().playerName(0));
    LocUnloadGroup(eLocGroupGlobal);
}
