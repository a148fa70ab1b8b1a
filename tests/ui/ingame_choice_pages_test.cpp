// The in-game choice pages on a test disc: scoreboards and their options,
// team and weapon selection, the vote and kick pages and the error screen,
// each built from our page files with the names its page binds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame_choice_fixture.h"
#include "layouttool/layout_page_text.h"
#include "multiplayer/net_game_calls.h"
#include "multiplayer/rules/net_vote_state.h"
#include "tnet/net_game_session_management.h"
#include "ui/ingame/error_screen_page.h"
#include "ui/ingame/initial_team_select_page.h"
#include "ui/ingame/player_choice_page.h"
#include "ui/ingame/score_overlay_page.h"
#include "ui/ingame/vote_confirm_page.h"
#include "ui/ingame/vote_options_page.h"
#include "ui/ingame/weapon_select_page.h"
#include "ui/list_box_widget.h"
#include "ui/ui_event_queue.h"

// Drives the choice pages much as a running level would and reads back their texts, counts and the
// session state they change. A typical test fills the session with Players, gives sides and scores
// with Side, sets Nations where flags or pictures matter, and then calls Level, so that the
// overlays are made for that state. Open shows an overlay slot, Overlay returns its page, and
// Frame moves time and input along. Pages of the pause menu are built directly, with a
// RecordingMenu in the menu's place that notes where they want to go. What a page decides ends up
// in the session, the net game flow or that record.
TEST(IngameChoicePageFiles, EveryPageCompilesAndEveryPictureHasItsImages) {
    std::vector<std::string> names;
    for (const layouttool::PageText& page : layouttool::IngameChoicePageTexts()) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        // An EXPECT with the page's name and the compiler's error lets one run report all broken
        // pages instead of stopping at the first.
        EXPECT_TRUE(layouttool::CompilePageText(page.text, bytes, error)) << page.name << ": " << error;
        names.push_back(page.name);
    }
    // The fixed count guards the loop above: an empty or shortened table would otherwise pass
    // without a word. Adding or dropping a page means changing this number.
    EXPECT_EQ(names.size(), 31u);
    const std::vector<layouttool::PictureFile> pictures = layouttool::NationPictureFiles();
    EXPECT_EQ(pictures.size(), 9u);
    for (const layouttool::PictureFile& file : pictures) {
        EXPECT_FALSE(file.txd.empty()) << file.name;
        EXPECT_FALSE(file.index.empty()) << file.name;
    }
}

namespace {

// A pause menu that records the sub-pages it is asked to show.
class RecordingMenu : public cIngameSubPage {
public:
    // No layout name and no menu above it: the object is a target for calls and has nothing to
    // load.
    RecordingMenu() : cIngameSubPage("", nullptr) {}
    // Notes the request and answers 1 as if the page had been shown. No sub-page opens, so
    // whatever that page would have done to the session does not happen in these tests.
    int showSubPage(int index, int returnIndex) override {
        shown.emplace_back(index, returnIndex);
        return 1;
    }
    // Pairs of page index and return index in call order. They pile up over a test, so a second
    // step on the same menu clears them or counts them in.
    std::vector<std::pair<int, int>> shown;
};

using Shown = std::vector<std::pair<int, int>>;

}  // namespace

// Ten on the local side: the held board lists eight and offers the next
// page; a press of the page-turn input turns it once, however long held.
TEST_F(IngameChoiceTest, TheHeldBoardTurnsItsPageOncePerPress) {
    // The mask has one bit per player index: 0x0FFF makes players 0 to 11.
    Players(0x0FFF);
    // Scores fall from 20 to 11 with the index, so the board's order is the index order and row 0
    // is player 0, the local one.
    for (int i = 0; i < 10; ++i) Side(i, 2, 20 - i, 1);
    Side(10, 4, 3, 0);
    Side(11, 4, 2, 0);
    session().gameScores().setTeamScore(2, 5);
    Nations(1, 3);
    Level(eGameTeamDeathmatch);
    Open(kOverlayScoreboard);
    auto& board = Overlay<cScoreOverlayPage>(kOverlayScoreboard);
    EXPECT_EQ(board.kind(), 0);
    EXPECT_EQ(board.optionsPage(), nullptr);
    EXPECT_EQ(board.legendFlags(), 0);
    EXPECT_EQ(board.leftNames().count(), 8);
    EXPECT_EQ(board.rightNames().count(), 2);
    EXPECT_EQ(board.leftNames().row(0).name(), "Host");
    EXPECT_EQ(board.leftNames().selectedRow(), 0) << "the local player's row";
    // The field of the round total carries the page-turn key while the side has more than eight
    // players.
    EXPECT_EQ(board.leftRoundTotal().text(), "NEXT_SCOREBOARD_PAGE");
    EXPECT_EQ(board.leftTeamName().text(), "Allies      5");
    EXPECT_EQ(board.rightTeamName().text(), "Axis      0");
    EXPECT_EQ(board.flagCount(), 2);
    Press(ePE_MENUSAVE, true);
    // Five frames with the input down: a toggle on each frame would be back on the first page at
    // the second frame.
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
        EXPECT_TRUE(board.secondPage()) << "held " << frame;
    }
    EXPECT_EQ(board.leftNames().count(), 2);
    // Player 8 with score 20 - 8 = 12 is the ninth of the side, so he heads the second page;
    // player 9 follows him.
    EXPECT_EQ(board.leftNames().row(0).name(), "hal");
    EXPECT_EQ(board.leftRoundTotal().text(), "PREV_SCOREBOARD_PAGE");
    // The release gets a frame of its own. Without it the board would see one long press and the
    // next press would turn nothing.
    Press(ePE_MENUSAVE, false);
    Frame();
    Press(ePE_MENUSAVE, true);
    Frame();
    EXPECT_FALSE(board.secondPage());
    EXPECT_EQ(board.leftNames().count(), 8);
    stack->setOverlayOpen(false);
    EXPECT_FALSE(board.secondPage()) << "a closed board opens on its first page";
}

TEST_F(IngameChoiceTest, ADeathmatchBoardNamesTheGameAndItsWinner) {
    Players(0b111);
    Side(0, 2, 1, 0);
    Side(1, 2, 4, 0);
    // Players 1 and 2 tie at the best score of 4, so the winner line has to choose between them.
    // Player 0 with 1 point has both ahead of him, which gives the local rank 3.
    Side(2, 2, 4, 2);
    Level(eGameDeathmatch);
    GetNetSettings().gameType = eGameDeathmatch;
    Open(kOverlayEndRound);
    auto& board = Overlay<cScoreOverlayPage>(kOverlayEndRound);
    EXPECT_FALSE(board.teamGame());
    EXPECT_EQ(board.headerText().text(), "Deathmatch");
    EXPECT_EQ(board.localRank(), 3);
    EXPECT_EQ(board.aboveCentreText().text(), "score_Bob_wins") << "the lowest index of the best score";
    // A deathmatch has no sides. The right list starts with the ninth player, so three players
    // leave it empty.
    EXPECT_EQ(board.rightNames().count(), 0);
    EXPECT_EQ(board.flagCount(), 0) << "no nationalities, no flags";
}

// The host's end-of-round countdown: ten seconds from every change of the
// next map and every close of the settings, held while they are open;
// below 0 the end scores are acknowledged.
TEST_F(IngameChoiceTest, TheHostsCountdownRestartsHoldsAndAcknowledges) {
    Players(0b11);
    Side(0, 2);
    Side(1, 4);
    Level(eGameTeamDeathmatch);
    Open(kOverlayEndRound);
    cScoreOptionsPage* options = Overlay<cScoreOverlayPage>(kOverlayEndRound).optionsPage();
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->settingsPage(), nullptr);
    EXPECT_EQ(options->legendFlags(), kLegendsSelectMoveChange);
    // A frame is a sixtieth of a second, so 120 frames take 2 of the 10 seconds.
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_NEAR(options->countdown().left(), 8.0f, 0.01f);
    // The text is the whole seconds left plus one: 8.0 left reads 9.
    EXPECT_EQ(options->countdownText().text(), "Continue in 9");
    options->maps().next(0);
    EXPECT_FLOAT_EQ(options->countdown().left(), 10.0f) << "a new next map";
    // Browsing the list changes the page's own choice. The flow's next map stays at 0 here, so
    // turning the list is not yet a commitment.
    EXPECT_EQ(GetNetGameFlow().nextSettings().mapIndex, 0) << "the flow's settings keep theirs";
    options->openSettings();
    // Two seconds' worth of frames again; without the hold the countdown would stand at 8.
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_FLOAT_EQ(options->countdown().left(), 10.0f) << "held while the settings are open";
    EXPECT_EQ(options->settingsPage()->legendFlags(), kLegendsAll);
    options->settingsPage()->back();
    EXPECT_FLOAT_EQ(options->countdown().left(), 10.0f);
    // 599 frames are about 9.98 seconds, which leaves a small rest above 0.
    for (int i = 0; i < 599; ++i) Frame();
    EXPECT_FALSE(GetNetGameFlow().endScoresAcknowledged());
    // Two frames, not one: the 600th lands at about 0, where float rounding decides the sign, and
    // only a value below 0 acknowledges. The 601st is clearly past it.
    for (int i = 0; i < 2; ++i) Frame();
    EXPECT_TRUE(GetNetGameFlow().endScoresAcknowledged());
    EXPECT_EQ(options->countdownText().text(), "Continue in 0");
}

TEST_F(IngameChoiceTest, AtTheGameEndTheHostsContinueWaitsForTheFlowsQuestion) {
    Players(0b11);
    Level(eGameTeamDeathmatch);
    Open(kOverlayEndGame);
    cScoreOptionsPage* options = Overlay<cScoreOverlayPage>(kOverlayEndGame).optionsPage();
    ASSERT_NE(options, nullptr);
    // The host has the settings page at the end of a round but not at the end of the game, so
    // callers must check the pointer even on the host.
    EXPECT_EQ(options->settingsPage(), nullptr);
    // Continue starts disabled, and with nothing to select the legend bits are 0 as well.
    EXPECT_EQ(options->continueEnabled(), 0);
    EXPECT_EQ(stack->legendBits(), 0);
    EXPECT_EQ(Overlay<cScoreOverlayPage>(kOverlayEndGame).legendFlags(), 0);
    // The stack passes the question on to the open overlay. That enables Continue, and the legend
    // then offers Select alone, as there is no second entry to move to.
    EXPECT_EQ(stack->queryOverlay(), 1);
    EXPECT_EQ(options->continueEnabled(), 1);
    EXPECT_EQ(options->legendFlags(), kUiLegendSelect);
}

TEST_F(IngameChoiceTest, AClientsEndOfRoundOffersQuitAndWait) {
    // This session is a client's: the host flag is false and the local player has index 1.
    Players(0b11, false, 1);
    Level(eGameCaptureTheFlag);
    // The page is read without being opened: its options exist once the level has made the
    // overlays.
    auto& board = Overlay<cScoreOverlayPage>(kOverlayEndRound);
    ASSERT_NE(board.optionsPage(), nullptr);
    EXPECT_EQ(board.optionsPage()->settingsPage(), nullptr);
    // A client's Continue is enabled from the start, unlike the host's at the game end, which
    // waits for the flow.
    EXPECT_EQ(board.optionsPage()->continueEnabled(), 1);
    EXPECT_EQ(board.legendFlags(), kLegendsSelectMove);
    EXPECT_EQ(Overlay<cScoreOverlayPage>(kOverlayKicked).optionsPage()->legendFlags(), kLegendsSelectMove);
}

// The initial team selection takes a side at once; "auto" confirms the
// automatic choice without a second step.
TEST_F(IngameChoiceTest, TheInitialTeamChoiceIsTakenAtOnce) {
    Players(0b11);
    Nations(1, 3);
    Level(eGameTeamDeathmatch);
    auto& page = Overlay<cInitialTeamSelectPage>(kOverlayTeamSelect);
    EXPECT_EQ(page.legendFlags(), kLegendsSelectMove);
    // One flag for each side and the blank one for the automatic choice.
    EXPECT_EQ(page.flagCount(), 3);
    EXPECT_NE(page.autoWidget(), nullptr);
    EXPECT_TRUE(page.showFlag(4));
    EXPECT_FALSE(page.showFlag(4)) << "shown already";
    EXPECT_TRUE(page.showFlag(1)) << "the blank flag";
    // Calls add up in the record, so it is cleared first; otherwise the counts below would include
    // calls from setting up the level.
    NetClearCalls();
    GetNetGameFlow().showSpawnChoice();
    ASSERT_EQ(NetCallsOf(eCallOverlayTeamChoice), 1);
    // The flow asks for the team page by a recorded call, and the test opens the overlay itself.
    Open(kOverlayTeamSelect);
    page.chooseAutomatic();
    EXPECT_EQ(NetCallsOf(eCallOverlayWeaponChoice), 1) << "on to the weapon";
    // Side numbers are 2 for the Allies and 4 for the Axis; 1 stands for the automatic choice. The
    // page and the session must agree on it.
    EXPECT_EQ(page.chosenTeam(), 1);
    EXPECT_EQ(session().teamChoice(), 1);
    page.chooseAxis();
    EXPECT_EQ(session().teamChoice(), 4);
    EXPECT_EQ(page.chosenTeam(), 4);
    NetClearCalls();
}

TEST_F(IngameChoiceTest, FromThePauseMenuAChangeOfSideAsksAndTheSameSideReturns) {
    RecordingMenu menu;
    cTeamSelectPage page("TeamSelect.layout", &menu);
    EXPECT_EQ(page.legendFlags(), kLegendsSelectBackMove);
    page.enter();
    EXPECT_EQ(page.flagCount(), 0) << "a level without nationalities shows no flags";
    EXPECT_FALSE(page.showFlag(2));
    page.chooseAllies();
    page.chooseAllies();
    page.chooseAxis();
    // Page 3 asks about the change and returns to page 2, while the pair 0, 0 goes to the main
    // page. So Allies asks, Allies again just leaves, and Axis asks once more.
    EXPECT_EQ(menu.shown, (Shown{{3, 2}, {0, 0}, {3, 2}})) << "the first choice is a change";
    EXPECT_EQ(page.previousTeam(), 2);
    // The session still holds the automatic 1 after three choices, because the recording menu
    // never opens the page that would set the side.
    EXPECT_EQ(session().teamChoice(), 1) << "the defect page sets the side";
}

// The side's pictures and hint follow the highlighted class; a player
// without a side choice takes his status's side first.
TEST_F(IngameChoiceTest, TheWeaponPageShowsTheSidesPictureAndTheClassesHint) {
    Players(0b11);
    Side(0, 4);
    Nations(1, 3);
    Level(eGameTeamDeathmatch);
    auto& page = Overlay<cWeaponSelectPage>(kOverlayWeaponSelect);
    EXPECT_EQ(page.legendFlags(), kLegendsSelectChange) << "no Back on the spawn's page";
    // Four weapon classes for each of the two sides.
    EXPECT_EQ(page.pictureCount(), 8);
    // Set before the page opens, since opening takes the highlighted class from it: 1 is the
    // rifle.
    session().setRespawnWeapon(1);
    Open(kOverlayWeaponSelect);
    EXPECT_EQ(session().teamChoice(), 4) << "from the status";
    EXPECT_EQ(page.team(), 4);
    EXPECT_EQ(page.choice(), 1);
    // The key's middle letter goes with the side and its last with the class; the grenade count is
    // the class's own, 3 for the rifle.
    EXPECT_EQ(page.hint().text(), "winfo_g_r\n\nGrenades: 3");
    page.weaponList().next(0);
    EXPECT_EQ(page.hint().text(), "winfo_g_s\n\nGrenades: 0");
    // Two steps back lead from class 2 over 1 to class 0, the machine gun with 2 grenades.
    page.weaponList().previous(0);
    page.weaponList().previous(0);
    EXPECT_EQ(page.hint().text(), "winfo_g_m\n\nGrenades: 2");
    NetClearCalls();
    GetNetGameFlow().showSpawnChoice();
    page.select();
    EXPECT_EQ(session().weaponChoice(), 0);
    NetClearCalls();

    RecordingMenu menu;
    // With false as its first argument this is the pause menu's version, which has a Back legend
    // and returns to the main page after a selection.
    cWeaponSelectPage paused(false, &menu);
    EXPECT_EQ(paused.legendFlags(), kLegendsSelectBackChange);
    paused.select();
    EXPECT_EQ(menu.shown, (Shown{{0, 0}}));
}

TEST_F(IngameChoiceTest, WithoutPicturesTheHintStillFollowsTheClass) {
    Players(0b11);
    Level(eGameTeamDeathmatch);
    auto& page = Overlay<cWeaponSelectPage>(kOverlayWeaponSelect);
    EXPECT_EQ(page.pictureCount(), 0);
    Open(kOverlayWeaponSelect);
    EXPECT_EQ(page.team(), 2) << "no pictures: the side stays";
    page.weaponList().next(0);
    // Compares the last 11 characters, the length of "Grenades: 3", because no nationalities are
    // set and the key before it is not the point here. The hint must have at least that length, or
    // the start position wraps around and substr throws.
    EXPECT_EQ(page.hint().text().substr(page.hint().text().size() - 11), "Grenades: 3");
}

// The vote on a player: only with more than the host and one client, or
// on the host; the host is never listed; names in byte order.
TEST_F(IngameChoiceTest, PlayerVotesListTheOthersButTheHostByName) {
    Players(0b11, false, 1);
    EXPECT_EQ(cVoteOptionsPage(nullptr).playerEnabled(), 0) << "a client with only the host";
    Players(0b111);
    EXPECT_EQ(cVoteOptionsPage(nullptr).playerEnabled(), 1);
    Level(eGameTeamDeathmatch);
    RecordingMenu menu;
    cVotePlayerPage page(&menu);
    page.show();
    ASSERT_EQ(page.players().count(), 2);
    cListBoxWidget* box = page.players().listBox();
    ASSERT_NE(box, nullptr);
    // Upper case sorts before lower case in byte order: 'B' is 0x42 and 'a' is 0x61. A comparison
    // that ignored case would put alice first.
    EXPECT_EQ(static_cast<const cNamedValueItem*>(box->itemAt(0))->text(), "Bob");
    EXPECT_EQ(static_cast<const cNamedValueItem*>(box->itemAt(1))->text(), "alice");
    // This is the player's index in the session, not the row: row 0 holds Bob, who is player 1.
    EXPECT_EQ(page.players().selectedPlayer(), 1);
    page.players().onSelect(box, sUiEvent{});
    EXPECT_TRUE(page.confirmShown());
    EXPECT_EQ(page.confirmText().text(), "Bob");
    // Bob leaves while the question is open: nobody is voted on.
    game.session()->removePlayer(1);
    // The answer is checked against the players present now, not against the list as it was made.
    // With Bob gone no vote starts, and the list is filled again with alice alone.
    page.answerYes();
    EXPECT_TRUE(IsVoteIdle());
    EXPECT_EQ(page.players().count(), 1) << "made again";
    page.players().onSelect(box, sUiEvent{});
    page.answerYes();
    EXPECT_EQ(session().vote().kind(), 2);
    // Kind 2 is the vote on a player, and the target is alice's index 2, although she stood in row
    // 0.
    EXPECT_EQ(session().vote().target(), 2);
    EXPECT_FALSE(page.confirmShown());
    // One entry only: the failed answer before did not leave the page.
    EXPECT_EQ(menu.shown, (Shown{{0, 0}}));
    page.hide();
}

TEST_F(IngameChoiceTest, AKickAppliesAtOnceAndNobodyToListGoesBack) {
    // Players 0 and 2, with a gap at 1, so a row number taken for a player index would miss.
    Players(0b101);
    Level(eGameTeamDeathmatch);
    RecordingMenu menu;
    cKickPlayerPage page(&menu);
    page.setReturnIndex(4);
    page.show();
    ASSERT_EQ(page.players().count(), 1);
    page.players().onSelect(page.players().listBox(), sUiEvent{});
    page.answerNo();
    EXPECT_FALSE(page.confirmShown()) << "no: the question goes, the page stays";
    EXPECT_TRUE(menu.shown.empty());
    page.players().onSelect(page.players().listBox(), sUiEvent{});
    page.answerYes();
    // The mask has one bit per player index, and 0b100 is player 2.
    EXPECT_NE(game.session()->kickMask() & 0b100, 0) << "kicked";
    EXPECT_EQ(menu.shown, (Shown{{4, 0}}));
    page.hide();
    Players(0b1);
    // The record still holds the return after the kick, which is the same pair as the one expected
    // next.
    menu.shown.clear();
    page.show();
    EXPECT_EQ(menu.shown, (Shown{{4, 0}})) << "nobody to kick";
    page.hide();
}

// A passed map vote asks first whether the round may end; cancel keeps
// the result offered, ok applies it as the next map.
TEST_F(IngameChoiceTest, APassedMapVoteAsksBeforeItEndsTheRound) {
    Players(0b11);
    session().setPlayerProfileName("Host");
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    // Kind 0 with subject 3 asks for the map of index 3. A negative answer would mean that no vote
    // was started.
    ASSERT_GE(CallVote(0, 3), 0);
    // Player 1 says yes to the running vote by its id. With the caller's own yes that makes the 2
    // of the text below.
    session().vote().remoteVoteRespond(1, true, session().vote().voteId());
    // The result appears in the vote's update, not at the last answer.
    session().vote().update(1.0f);
    ASSERT_TRUE(HasVoteResult());
    Level(eGameTeamDeathmatch);
    RecordingMenu menu;
    cVoteConfirmPage page(&menu);
    page.show();
    // Untranslated keys run together: "vote", the caller, "map" and the folder name of map 3, then
    // the counts after a blank line.
    EXPECT_EQ(page.text().text(), "voteHostmapMP_5\n\n2yes0no");
    page.voteYes();
    EXPECT_TRUE(page.startRoundShown());
    page.cancel();
    EXPECT_FALSE(page.startRoundShown());
    EXPECT_TRUE(HasVoteResult()) << "still offered";
    page.voteYes();
    // The second yes spends the result and writes map 3 into the flow's next settings; the first
    // one only raised the question.
    page.ok();
    EXPECT_FALSE(HasVoteResult());
    EXPECT_EQ(GetNetGameFlow().nextSettings().mapIndex, 3);
    EXPECT_EQ(menu.shown, (Shown{{0, 0}}));
    page.hide();
}

TEST_F(IngameChoiceTest, BackLeavesTheErrorScreenOpenAndContinueMovesOn) {
    Players(0b11);
    Level(eGameTeamDeathmatch);
    stack->setErrorText("NO_NETWORK_CONNECTION");
    Open(kOverlayError);
    auto& page = Overlay<cErrorScreenPage>(kOverlayError);
    EXPECT_EQ(page.reason().text(), "NO_NETWORK_CONNECTION");
    page.back();
    EXPECT_TRUE(stack->isOverlayOpen());
    EXPECT_TRUE(page.isShown());
    NetClearCalls();
    GetNetGameFlow().showSpawnChoice();
    page.setText("%s%n");
    EXPECT_EQ(page.reason().text(), "%s%n") << "a key is a key, never a format";
    NetClearCalls();
}

// An overlay whose page failed to load is not opened: it would hold the
// pad, and the game under it, with nothing on screen to answer.
TEST_F(IngameChoiceTest, AnOverlayWhosePageFailedToLoadDoesNotOpen) {
    // Must come before Level, which loads the overlays' pages from the disc.
    disc->Write("initialweaponselect.layout", std::vector<std::uint8_t>{0x7F, 0x00, 0x01});
    Players(0b11);
    Level(eGameDeathmatch);
    EXPECT_EQ(stack->overlay(kOverlayWeaponSelect)->getLoadState(), kLoadFailed);
    // The slot still holds a page object, whose load state was just read, but it does not count as
    // an overlay. Check hasOverlay rather than the pointer.
    EXPECT_FALSE(stack->hasOverlay(kOverlayWeaponSelect));
    ShowNetOverlayWeaponSelect();
    EXPECT_FALSE(stack->isOverlayOpen());
    EXPECT_TRUE(stack->hasOverlay(kOverlayTeamSelect)) << "the others stand";
    ShowNetOverlayTeamSelect();
    EXPECT_TRUE(stack->isOverlayOpen());
    EXPECT_EQ(stack->selectedOverlay(), kOverlayTeamSelect);
}
