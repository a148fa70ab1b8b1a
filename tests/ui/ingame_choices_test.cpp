// What the in-game pages list and say, apart from their layouts: the
// scoreboards' order, ranks, sides and pages, the winner lines, the vote
// texts and who may be voted on, the weapon classes and the countdown.

#include <gtest/gtest.h>

#include <string>

#include "cmdstream/command_stream_writer.h"
#include "core/loc_text.h"
#include "core/settings_record.h"
#include "framework/attribute_packet.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/spawning/net_level_params.h"
#include "ui/ingame/end_round_countdown.h"
#include "ui/ingame/nation_images.h"
#include "ui/ingame/score_board_fill.h"
#include "ui/ingame/team_choice_state.h"
#include "ui/ingame/vote_texts.h"
#include "ui/ingame/weapon_choice.h"
#include "ui/online/net_settings.h"

namespace {

using Players = sScoreBoardPlayer[kScoreBoardPlayers];

// Names that live as long as the test.
const char* const kNames[kScoreBoardPlayers] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7",
                                                "p8", "p9", "p10", "p11", "p12", "p13", "p14", "p15"};

// Fills one slot. A slot that no test fills has no name and no side and is not listed, so tests
// set just the players they need.
void Put(Players& players, int i, int team, int score, int kills) {
    players[i] = sScoreBoardPlayer{kNames[i], team, score, kills, 0};
}

// Joins the indices with spaces, so that a failure shows the whole order in one line. A count of 0
// gives an empty text.
std::string Listed(const int* list, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? " " : "") + std::to_string(list[i]);
    return out;
}

}  // namespace

TEST(ScoreBoardFill, EqualScoreAndKillsShareARankAndTheNextSkips) {
    Players players;
    Put(players, 0, 2, 5, 3);
    Put(players, 1, 2, 5, 3);
    // Nine kills do not make up for the lower score: kills are compared only between equal scores.
    Put(players, 2, 2, 4, 9);
    Put(players, 3, 2, 5, 2);
    // Ranks: 0 and 1 share 1, 3 is third, 2 fourth.
    const int ranks[][2] = {{0, 1}, {1, 1}, {3, 3}, {2, 4}};
    for (const auto& [local, rank] : ranks) {
        // After the players come the local player's index, whether it is a team game, whether the
        // second page is wanted, and the side for the left. The list must come out the same
        // whoever is local; the rank alone changes.
        const sScoreBoardFill fill = FillScoreBoard(players, local, true, false, 2);
        EXPECT_EQ(fill.localRank, rank) << "player " << local;
        EXPECT_EQ(Listed(fill.left, fill.leftCount), "0 1 3 2") << "equals keep their index order";
    }
}

TEST(ScoreBoardFill, PlayersWithoutANameOrASideAreNotListed) {
    Players players;
    Put(players, 0, 2, 1, 0);
    Put(players, 1, 1, 9, 9);  // no side yet
    Put(players, 2, 4, 3, 0);
    // A side and the best score of his team do not help a player whose name is null; he needs both
    // a name and a side.
    players[3] = sScoreBoardPlayer{nullptr, 4, 7, 7, 0};
    const sScoreBoardFill fill = FillScoreBoard(players, 1, true, false, 2);
    EXPECT_EQ(Listed(fill.left, fill.leftCount), "0");
    EXPECT_EQ(Listed(fill.right, fill.rightCount), "2");
    EXPECT_EQ(fill.localRank, 1) << "an unlisted local player keeps rank 1";
}

// The local player's side stands on the left.
TEST(ScoreBoardFill, TheLocalSideIsLeft) {
    Players players;
    Put(players, 0, 2, 1, 0);
    Put(players, 1, 4, 2, 0);
    const sScoreBoardFill allies = FillScoreBoard(players, 0, true, false, 2);
    EXPECT_EQ(allies.leftTeam, 2);
    EXPECT_EQ(Listed(allies.left, allies.leftCount), "0");
    // Same players, but now seen by player 1: with 4 as the local side the two lists change
    // places.
    const sScoreBoardFill axis = FillScoreBoard(players, 1, true, false, 4);
    EXPECT_EQ(axis.leftTeam, 4);
    EXPECT_EQ(axis.rightTeam, 2);
    EXPECT_EQ(Listed(axis.left, axis.leftCount), "1");
    EXPECT_EQ(Listed(axis.right, axis.rightCount), "0");
}

// Ten on a side: the first page shows its best eight and offers the next;
// the second its last two, and the other side its last two too.
TEST(ScoreBoardFill, TenOnASideTurnToASecondPage) {
    Players players;
    // Scores run from 20 down to 11 here and from 10 down to 7 for the other side. All ten Allies
    // are thus ahead of the Axis, and the index order is the board's order.
    for (int i = 0; i < 10; ++i) Put(players, i, 2, 20 - i, 0);
    for (int i = 10; i < 14; ++i) Put(players, i, 4, 20 - i, 0);
    const sScoreBoardFill first = FillScoreBoard(players, 9, true, false, 2);
    EXPECT_EQ(Listed(first.left, first.leftCount), "0 1 2 3 4 5 6 7");
    EXPECT_EQ(Listed(first.right, first.rightCount), "10 11 12 13");
    EXPECT_STREQ(first.leftTotalKey, "NEXT_SCOREBOARD_PAGE");
    EXPECT_STREQ(first.rightTotalKey, "");
    EXPECT_EQ(first.localRank, 10) << "ranks count both sides";
    const sScoreBoardFill second = FillScoreBoard(players, 9, true, true, 2);
    EXPECT_EQ(Listed(second.left, second.leftCount), "8 9");
    // Four players fit on the first page, yet this side is not blank on the second. Of 10 to 13 it
    // repeats the last two, as many as the other side has left after its first eight.
    EXPECT_EQ(Listed(second.right, second.rightCount), "12 13");
    EXPECT_STREQ(second.leftTotalKey, "PREV_SCOREBOARD_PAGE");
    // The larger side on the right takes the right total.
    const sScoreBoardFill axis = FillScoreBoard(players, 10, true, false, 4);
    // The page-turn key follows the side that is too long, not the local one: the Axis with four
    // stands left and has no key.
    EXPECT_STREQ(axis.leftTotalKey, "");
    EXPECT_STREQ(axis.rightTotalKey, "NEXT_SCOREBOARD_PAGE");
}

TEST(ScoreBoardFill, ADeathmatchPutsTheNinthToTheSixteenthRight) {
    Players players;
    // The score equals the index, so the order is reversed and the local player 0 comes last of
    // 16.
    for (int i = 0; i < 16; ++i) Put(players, i, 2, i, 0);
    // The second page is asked for on purpose; a deathmatch uses both columns for its 16 players
    // and ignores the request.
    const sScoreBoardFill fill = FillScoreBoard(players, 0, false, true, 2);
    EXPECT_EQ(Listed(fill.left, fill.leftCount), "15 14 13 12 11 10 9 8");
    EXPECT_EQ(Listed(fill.right, fill.rightCount), "7 6 5 4 3 2 1 0") << "no second page in a deathmatch";
    EXPECT_STREQ(fill.leftTotalKey, "");
    EXPECT_EQ(fill.localRank, 16);
}

TEST(ScoreBoardFill, WinnerLinesByGameType) {
    Players players;
    Put(players, 3, 2, 7, 0);
    // Equal to player 3 in score but on the other side. A deathmatch does not look at sides, so
    // the tie goes by index.
    Put(players, 5, 4, 7, 0);
    Put(players, 6, 4, 2, 0);
    const sScoreWinner dm = ScoreWinnerOf(players, eGameDeathmatch, false, false, 0, 0);
    // The key keeps its placeholder and the name is returned beside it; putting them together is
    // left to the caller.
    EXPECT_STREQ(dm.key, "score_%1_wins");
    EXPECT_EQ(dm.name, "p3") << "the lowest index among equal scores";
    Players nobody;
    // With no player listed there is no winner, and the key is empty rather than null.
    EXPECT_STREQ(ScoreWinnerOf(nobody, eGameDeathmatch, false, false, 0, 0).key, "");
    struct {
        int type;
        // Both flags matter for search and destroy alone, where the Allies win if exactly one of
        // them is set. The team scores are ignored there: complete without swapped at 0:9 is still
        // an Allied win, and both flags at 9:0 give it to the Axis.
        bool complete;
        bool swapped;
        int allies;
        int axis;
        // Empty where nobody wins, as with the equal team scores of 4:4.
        const char* key;
    } const cases[] = {
        {eGameTeamDeathmatch, false, false, 5, 3, "score_allieswin"},
        {eGameTeamDeathmatch, false, false, 3, 5, "score_axiswin"},
        {eGameCaptureTheFlag, false, false, 4, 4, ""},
        {eGameSearchAndDestroy, true, false, 0, 9, "score_allieswin"},
        {eGameSearchAndDestroy, false, true, 0, 0, "score_allieswin"},
        {eGameSearchAndDestroy, true, true, 9, 0, "score_axiswin"},
        {eGameSearchAndDestroy, false, false, 9, 0, "score_axiswin"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ScoreWinnerOf(players, c.type, c.complete, c.swapped, c.allies, c.axis).key, c.key)
            << c.type << " " << c.complete << c.swapped << " " << c.allies << ":" << c.axis;
    // The gap is six spaces whatever the length of name or number; it does not align columns.
    EXPECT_EQ(ScoreTeamName(2, 5), "Allies      5");
    EXPECT_EQ(ScoreTeamName(4, 12), "Axis      12");
}

TEST(VoteTexts, WhoMayBeVotedOnAndWhen) {
    // 0x8007 is players 0, 1, 2 and 15; clearing the host's bit 0 leaves 0x8006.
    EXPECT_EQ(ChoosablePlayersMask(0x8007), 0x8006) << "the host is never listed";
    EXPECT_EQ(ChoosablePlayersMask(0x0001), 0);
    EXPECT_FALSE(PlayerVoteAllowed(2, false)) << "a client with only the host";
    EXPECT_TRUE(PlayerVoteAllowed(2, true));
    EXPECT_TRUE(PlayerVoteAllowed(3, false));
    // Being the host is not enough: alone he has nobody to vote on.
    EXPECT_FALSE(PlayerVoteAllowed(1, true));
}

// Names and counts are substituted: a '%' of a name or a pattern's other
// sequences stand as written, nothing reads past the two numbers.
TEST(VoteTexts, NamesAndCountsAreSubstitutedNeverFormatted) {
    // Each %u takes the next number from left to right, the first the yes count and the second the
    // no count.
    EXPECT_EQ(SubstituteCounts("%uyes%uno", 2, 1), "2yes1no");
    // The other sequences are left in place and use up no number, and a third %u stays because
    // there is no third number.
    EXPECT_EQ(SubstituteCounts("%s %u %d %u %u", 7, 8), "%s 7 %d 8 %u");
    // A '%' as the last character has nothing after it to look at and must simply be copied.
    EXPECT_EQ(SubstituteCounts("100%", 1, 2), "100%");
    EXPECT_EQ(VoteResultText(0, "Bob", "MP_1", 2, 1), "voteBobmapMP_1\n\n2yes1no") << "keys stand for untranslated texts";
    // The caller's name holds %1 and the subject is %2. A second pass over the finished text would
    // replace them again.
    EXPECT_EQ(VoteResultText(2, "a%1b", "%2", 0, 0), "votea%1bkick%2\n\n0yes0no") << "a name is never read again";
    // The count of -3 is shown as 0.
    EXPECT_EQ(VoteResultText(7, "Bob", "x", 0, -3), "\n\n0yes0no") << "another kind has no line";
}

TEST(VoteTexts, ALineNamesTheCallerAndTheSubject) {
    std::string line;
    LocFormat2(line, "%1 wants %2", "Bob%s", "MP_4");
    EXPECT_EQ(line, "Bob%s wants MP_4");
    ProfileDefaults();
    // Map names are looked up in the net settings, so these must be set up before a map's text is
    // asked for and are freed after the last one.
    InitNetSettings();
    EXPECT_EQ(VoteSubjectText(0, 2), "MP_4") << "the folder name's text";
    // An index past the maps gives an empty text, as do a missing player and an unknown kind
    // below.
    EXPECT_EQ(VoteSubjectText(0, 8), "") << "no such map";
    FreeNetSettings();
    EXPECT_EQ(VoteSubjectText(1, eGameCaptureTheFlag), GetGameTypeNameOfSetting(eGameCaptureTheFlag));
    EXPECT_EQ(VoteSubjectText(2, 40), "") << "no such player";
    EXPECT_EQ(VoteSubjectText(5, 0), "");
}

TEST(WeaponChoice, ClassesGrenadesAndHints) {
    const int grenades[] = {2, 3, 0, 0, 0};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(WeaponGrenades(c), grenades[c]) << c;
    // An index outside the classes counts as no grenades instead of reading before the table.
    EXPECT_EQ(WeaponGrenades(-1), 0);
    cUiOptionList<int> list(1, nullptr);
    AddWeaponClassOptions(list);
    ASSERT_EQ(list.entries().size(), 4u);
    EXPECT_EQ(list.entries().at(0), "Machine Gun");
    EXPECT_EQ(list.entries().at(1), "Rifle");
    EXPECT_EQ(list.entries().at(2), "Sniper Rifle");
    EXPECT_EQ(list.entries().at(3), "Heavy MG");
    // The first class is the current one once the options are added.
    EXPECT_EQ(list.currentKey(), 0);

    // The hint function takes no level parameters, so it depends on the ones set up here; the
    // object must live until the hints have been read.
    cNetLevelParams params;
    const CmdBytes bytes = AttributePacketWriter()
                               .Section(cNetLevelParams::kClassName)
                               .InstanceId({0, 0, 0, 1})
                               .U32(0, 3)
                               .U32(1, 1)
                               .Bytes();
    params.HandleAttributes(AttributePacket{bytes.data(), static_cast<std::uint32_t>(bytes.size())});
    // Side 2 gives the u and side 4 the g; class 0 gives m with 2 grenades and class 2 gives s
    // with none.
    EXPECT_EQ(WeaponHintText(2, 0), "winfo_u_m\n\nGrenades: 2");
    EXPECT_EQ(WeaponHintText(4, 2), "winfo_g_s\n\nGrenades: 0");
}

TEST(NationImages, FourNationsAndNoneBeyond) {
    EXPECT_STREQ(FlagImagesOf(0), "w_flagsGB");
    EXPECT_STREQ(FlagImagesOf(3), "w_flagsDE");
    EXPECT_STREQ(WeaponImagesOf(1), "w_weaponsUS");
    EXPECT_STREQ(WeaponImagesOf(2), "w_weaponsRU");
    // One below, the first past the end and one far out. The result is a null pointer, not an
    // empty name, so callers have to check it.
    for (const int bad : {-1, 4, 1000}) {
        EXPECT_EQ(FlagImagesOf(bad), nullptr) << bad;
        EXPECT_EQ(WeaponImagesOf(bad), nullptr) << bad;
    }
}

TEST(TeamChoiceState, TheFirstChoiceIsAChangeAndTheSameSideIsNot) {
    cTeamChoiceState choice;
    // The state starts at 1, the automatic choice, which is also a value that can be chosen later.
    EXPECT_EQ(choice.chosenTeam(), 1);
    EXPECT_TRUE(choice.setChosenTeam(2));
    EXPECT_FALSE(choice.setChosenTeam(2));
    EXPECT_TRUE(choice.setChosenTeam(4));
    EXPECT_EQ(choice.previousTeam(), 2);
    EXPECT_TRUE(choice.setChosenTeam(1)) << "automatic";
    EXPECT_EQ(choice.previousTeam(), 4);
    // The blank flag belongs to 1 and counts as shown from the start, so there is nothing to
    // change.
    EXPECT_FALSE(choice.setShownFlag(1));
    EXPECT_TRUE(choice.setShownFlag(4));
    EXPECT_EQ(cTeamChoiceState::FlagPictureOf(2), 0);
    EXPECT_EQ(cTeamChoiceState::FlagPictureOf(4), 1);
    EXPECT_EQ(cTeamChoiceState::FlagPictureOf(1), 2);
    // Any value besides 2 and 4 tried here falls to the blank picture, which has index 2.
    EXPECT_EQ(cTeamChoiceState::FlagPictureOf(7), 2);
}

TEST(EndRoundCountdown, TenSecondsHeldWhileTheSettingsAreOpenThenBelowZero) {
    cEndRoundCountdown countdown;
    std::string text;
    // The step reports true when it counted. It writes the whole seconds left plus one, so 9.5
    // reads 10.
    ASSERT_TRUE(countdown.step(0.5f, false, &text));
    EXPECT_EQ(text, "Continue in 10");
    EXPECT_FALSE(countdown.step(3.0f, true, &text)) << "held";
    EXPECT_FALSE(countdown.step(0.0f, false, &text)) << "no time passed";
    EXPECT_FLOAT_EQ(countdown.left(), 9.5f);
    // 19 steps of 0.5 take the remaining 9.5 to exactly 0, as halves have no rounding error in a
    // float. The text then still reads 1.
    for (int i = 0; i < 19; ++i) countdown.step(0.5f, false, &text);
    EXPECT_EQ(text, "Continue in 1");
    EXPECT_FALSE(countdown.expired()) << "exactly 0 is not below";
    // Now -0.5 is left, which is the first value that counts as expired and reads 0.
    countdown.step(0.5f, false, &text);
    EXPECT_EQ(text, "Continue in 0");
    EXPECT_TRUE(countdown.expired());
    countdown.step(0.5f, false, &text);
    EXPECT_EQ(text, "Continue in 0") << "never a negative count";
    countdown.reset();
    EXPECT_FLOAT_EQ(countdown.left(), 10.0f);
}
