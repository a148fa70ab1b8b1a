// The session list page: the search and its filter, the rows and their
// order, sorting, the selection while results grow, joining and its
// failures, and the records it refuses.

#include <gtest/gtest.h>

#include "front_end_fixture.h"
#include "multiplayer/net_game_session.h"
#include "platform/kernel/clock_source.h"
#include "ui/list_box_widget.h"
#include "ui/online/find_session_page.h"
#include "ui/online/session_list_page.h"
#include "ui/ui_pad_input.h"
#include "ui/ui_proxy_widget.h"

namespace {

// Runs the session list against a scripted network game. A test fills game.offered with records,
// lets a frame take them in and then reads the rows, so a change to the records shows only after
// Frames.
class SessionList : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        Start();
        Use(game);
        PrepareFrontEnd();
        InitNetSettings();
    }
    void TearDown() override {
        // Frees the settings made at the end of SetUp before the base class takes the front end
        // down.
        FreeNetSettings();
        FrontEndTest::TearDown();
    }
    // The cast holds because registry page 7 is the session list.
    cSessionListPage& Page() { return *static_cast<cSessionListPage*>(cOnlinePageRegistry::getPage(7)); }
    // Find with every filter at "any", then the three updates that start the search.
    void Search() {
        // Goes through the find page, as a player would, so that the search gets its filter from
        // there.
        Show(1);
        static_cast<cFindSessionPage*>(cOnlinePageRegistry::getPage(1))->find();
        ASSERT_EQ(holder->currentPage(), &Page());
        Frames(3);
    }
    cListBoxWidget& Box() { return *Page().listBox(); }
    // Counts in the order shown, which follows the sort and not the order of game.offered.
    const cSessionListEntry& Row(int i) { return *static_cast<const cSessionListEntry*>(Box().itemAt(i)); }
    bool Shown(cOnlinePage& page) { return holder->layer().contains(&page) != 0; }

    // A member and not a local of SetUp, so it still exists while the base class's TearDown runs.
    SearchNetGame game;
};

}  // namespace

TEST_F(SessionList, TheSearchStartsAtTheThirdUpdateWithEveryFilterAtAny) {
    Show(1);
    static_cast<cFindSessionPage*>(cOnlinePageRegistry::getPage(1))->find();
    // The first update puts up the searching page, the second still starts nothing, and the third
    // makes the one call to the network game.
    Frames(1);
    EXPECT_TRUE(Shown(Page().searchingPage()));
    Frames(1);
    EXPECT_EQ(game.searches, 0);
    Frames(1);
    EXPECT_EQ(game.searches, 1);
    EXPECT_TRUE(Page().searching());
    const BrowseFilter& f = game.filter;
    // -1 is the filter's word for "any".
    for (int word : {f.gameType, f.mapIndex, f.maxPlayers, f.minPlayers, f.gameVariant, f.teamBalancing, f.friendlyFire})
        EXPECT_EQ(word, -1);
    EXPECT_EQ(f.includeFull, 0);
    EXPECT_STREQ(f.hostNamePrefix, "");
    // The join record already carries the player's name at the search, before a session is chosen.
    EXPECT_EQ(game.joinRecord.isPublic, 1) << "the matchmaking service";
    EXPECT_STREQ(game.joinRecord.playerName, "Player");
    EXPECT_EQ(Page().sortText().text(), "Sorting by Name");
}

TEST_F(SessionList, ARowShowsHostTypeMapAndPlayersAtMostTheMaximum) {
    Search();
    // Offer takes name, map, players, maximum, game type and the address's last byte. The first
    // record is thus map 0, "MP_1", with 3 of 8 players and type 1, "DM".
    game.offered = {Offer("Player_GAME", 0, 3, 8, 1, 5), Offer("Busy", 1, 9, 8, 8, 6)};
    Frames(1);
    ASSERT_EQ(Box().itemCount(), 2);
    // "Busy" sorts before "Player_GAME", so the record offered first is in row 1.
    const cSessionListEntry& a = Row(1);
    EXPECT_EQ(a.cellText(0), "Player_GAME");
    EXPECT_EQ(a.cellText(1), "DM");
    EXPECT_EQ(a.cellText(2), "MP_1");
    EXPECT_EQ(a.cellText(3), "3/8");
    // The record claims 9 players of 8; the count shown is held to the maximum.
    EXPECT_EQ(Row(0).cellText(3), "8/8");
    EXPECT_EQ(Row(0).cellText(1), "SD");
    // A name with format characters and no terminator in its field is data.
    ServerRecord odd = Offer("", 2, 1, 4, 2, 7);
    // Fills the whole field and leaves no room for a terminator, so the reader must stop at the
    // field's size.
    std::memset(odd.hostName, '%', sizeof odd.hostName);
    game.offered.push_back(odd);
    Frames(1);
    ASSERT_EQ(Box().itemCount(), 3);
    // '%' comes before the letters in ASCII, which puts the new row first. All kNetNameBytes
    // characters arrive and none is taken as a format.
    EXPECT_EQ(Row(0).cellText(0), std::string(kNetNameBytes, '%'));
}

TEST_F(SessionList, OnlyThisVersionsSessionsOnListedMapsAreListed) {
    Search();
    ServerRecord other = Offer("Other", 0, 1, 8, 1, 5);
    other.versionMatch = 0;
    // Map 7 is listed below and map 8 is not, so these two records mark the edge of the range.
    ServerRecord farMap = Offer("Far", 8, 1, 8, 1, 6);
    // Read as a signed byte, 200 would be -56 and could pass a check of the upper limit alone.
    ServerRecord byte = Offer("Byte", 200, 1, 8, 1, 7);
    game.offered = {other, farMap, byte, Offer("Good", 7, 1, 8, 1, 8)};
    Frames(1);
    ASSERT_EQ(Box().itemCount(), 1);
    EXPECT_EQ(Row(0).hostName(), "Good");
    // The records refused are counted: one for its version and two for their maps.
    EXPECT_EQ(Page().refusedRecords(), 3);
}

TEST_F(SessionList, EqualNamesGoInAmongTheirEqualsAndNextSortCycles) {
    Search();
    game.offered = {Offer("Same", 3, 1, 8, 4, 1), Offer("Same", 1, 4, 8, 2, 2), Offer("Same", 2, 2, 8, 1, 3)};
    Frames(1);
    ASSERT_EQ(Box().itemCount(), 3);
    // Equal names do not keep their order of arrival. The second record goes in before the first,
    // and the third between them, so 1, 2, 3 becomes 2, 3, 1.
    EXPECT_EQ(Row(0).record().publicAddress[3], 2);
    EXPECT_EQ(Row(1).record().publicAddress[3], 3);
    EXPECT_EQ(Row(2).record().publicAddress[3], 1);
    // The search is ended first, so no new result can move the rows between presses.
    game.complete = true;
    Frames(1);
    ASSERT_FALSE(Page().searching());
    const char* texts[] = {"Sorting by Map", "Sorting by Number of players", "Sorting by Game type",
                           "Sorting by Name"};
    // The last address byte expected in the first row. The lowest map, 1, belongs to record 2; the
    // fewest players, 1, to record 1; and the lowest type, 1, to record 3.
    const int firsts[] = {2, 1, 3};
    for (int press = 0; press < 4; ++press) {
        Page().nextSort();
        EXPECT_EQ(Page().sortText().text(), texts[press]);
        // Each sort puts the selection and the scroll position back to the top and does not follow
        // the session chosen before.
        EXPECT_EQ(Box().selectedIndex(), 0);
        EXPECT_EQ(Box().firstVisible(), 0);
        // The fourth press is back at the name, where all three are equal, so there is no first
        // row to expect.
        if (press < 3) {
            EXPECT_EQ(Row(0).record().publicAddress[3], firsts[press]) << texts[press];
        }
    }
    // The sort key is a global, and the full cycle leaves it at 0 for the next test.
    EXPECT_EQ(SessionListSortKey, 0);
}

// Up and down stay within the rows, even at the last one; right leads to
// the page's buttons (Refresh, then Next Sort, Back) and up or left from
// them comes back to the rows.
TEST_F(SessionList, RightFromTheRowsReachesTheButtonsAndUpComesBackToTheRows) {
    Search();
    game.offered = {Offer("Alpha", 0, 1, 8, 1, 5), Offer("Beta", 1, 2, 8, 1, 6)};
    game.complete = true;
    Frames(1);
    ASSERT_EQ(Box().itemCount(), 2);
    // The list must have the focus before any press, or the first Down would test something else.
    ASSERT_EQ(Page().getFocused(), &Box());
    Press(kUiButtonDown);
    EXPECT_EQ(Box().selectedIndex(), 1);
    Press(kUiButtonDown);
    EXPECT_EQ(Page().getFocused(), &Box()) << "down from the last row is the list's";
    EXPECT_EQ(Box().selectedIndex(), 1);
    Press(kUiButtonRight);  // Refresh
    ASSERT_NE(Page().getFocused(), &Box()) << "right from the rows is the page's";
    EXPECT_EQ(Box().selectedIndex(), 1);
    Press(kUiButtonRight);  // Next Sort
    Press(kUiButtonSelect);
    EXPECT_EQ(Page().sortText().text(), "Sorting by Map");
    Press(kUiButtonUp);
    EXPECT_EQ(Page().getFocused(), &Box());
    Press(kUiButtonRight);
    Press(kUiButtonLeft);
    EXPECT_EQ(Page().getFocused(), &Box()) << "left from Refresh";
    // The sort put the selection on row 0, so both presses are made at the top; the list takes
    // them without wrapping or giving up the focus.
    Press(kUiButtonUp);
    Press(kUiButtonUp);
    EXPECT_EQ(Box().selectedIndex(), 0);
    EXPECT_EQ(Page().getFocused(), &Box()) << "up from the first row is the list's too";
}

TEST_F(SessionList, TheSelectionKeepsItsSessionAndScreenRowAsResultsGrow) {
    Search();
    for (int i = 0; i < 12; ++i) {
        char name[8];
        // Even numbers from h00 to h22 leave gaps, so later names can go in between the rows.
        std::snprintf(name, sizeof name, "h%02d", i * 2);
        game.offered.push_back(Offer(name, 0, 1, 8, 1, static_cast<std::uint8_t>(i)));
    }
    Frames(1);
    // Makes the list active so that it takes the events sent to it directly below.
    cWidget::activate(&Box());
    const int visible = Box().visibleRows();
    // With every row visible the list would never scroll, and the check of the screen row would
    // prove nothing.
    ASSERT_LT(visible, 12);
    for (int i = 0; i < 9; ++i) Box().handleEvent(sUiEvent{kUiButtonDown, 0});
    const int screenRow = Box().selectedIndex() - Box().firstVisible();
    const std::string chosen = Row(Box().selectedIndex()).hostName();
    // Both new names sort above the chosen row. The selection and the first visible row must each
    // move down by two for the session to stay at the same height.
    game.offered.push_back(Offer("h01", 0, 1, 8, 1, 100));
    game.offered.push_back(Offer("h03", 0, 1, 8, 1, 101));
    Frames(1);
    EXPECT_EQ(Row(Box().selectedIndex()).hostName(), chosen);
    EXPECT_EQ(Box().selectedIndex() - Box().firstVisible(), screenRow);
    // Gone, and no name at or after it: the last row.
    Box().select(Box().itemCount() - 1);
    ASSERT_EQ(Row(Box().selectedIndex()).hostName(), "h22");
    for (auto& r : game.offered) {
        if (std::string(r.hostName) != "h22") continue;
        // With a new name and a new address the old session no longer exists. The renamed one
        // sorts to the top, far from the selection.
        std::snprintf(r.hostName, sizeof r.hostName, "a");
        r.publicAddress[3] = 222;
    }
    Frames(1);
    EXPECT_EQ(Box().selectedIndex(), Box().itemCount() - 1);
    cWidget::deactivate(&Box());
}

TEST_F(SessionList, FailedJoinsShowTheirReasonAndPutTheMapBack) {
    // Codes 1 to 4 have their own reasons; 7 and 10 stand for the codes that share the general
    // one.
    const struct {
        int code;
        const char* reason;
    } cases[] = {{1, "Game session is full"}, {2, "Blocked from game session"}, {3, "PEER_CONNECTION_FAILED"},
                 {4, "SERVER_CONNECTION_FAILED"}, {7, "UNEXPECTED_CONNECTION_FAILURE"},
                 {10, "UNEXPECTED_CONNECTION_FAILURE"}};
    for (const auto& c : cases) {
        Search();
        game.offered = {Offer("Host", 5, 1, 8, 1, 9)};
        Frames(1);
        ASSERT_EQ(Box().itemCount(), 1);
        Box().select(0);
        game.joinReason = c.code;
        // Set to a value that no session carries, so a map left over from the join would show.
        GetNetSettings().mapIndex = -1;
        // The join runs to its end inside this call, so the failure can be checked at once, with
        // no frame between.
        Page().join();
        EXPECT_EQ(game.joins, 1);
        // The join used the record's map 5, while the setting checked below is back at -1.
        EXPECT_EQ(game.joinedRecord.mapIndex, 5);
        EXPECT_FALSE(Page().joining());
        EXPECT_TRUE(Shown(Page().joinFailedPage())) << c.code;
        EXPECT_EQ(Page().reasonText().text(), c.reason) << c.code;
        EXPECT_EQ(Page().headerText().text(), "Join Failed");
        EXPECT_EQ(GetNetSettings().mapIndex, -1) << "the map restored";
        EXPECT_EQ(CreateSessionReturnCode, 2);
        // Its Back searches again.
        Page().joinFailedBack();
        EXPECT_FALSE(Shown(Page().joinFailedPage()));
        // Step 0 means that the three updates before a search are counted afresh.
        EXPECT_EQ(Page().searchStep(), 0);
        // The count and the game are reset, so that the next case again expects exactly one join.
        game.joins = 0;
        game.closeAndReset();
    }
}

TEST_F(SessionList, BackWhileJoiningAbortsWithError7AndTheJoinWorksOnItsCopy) {
    Search();
    game.offered = {Offer("Host", 2, 1, 8, 1, 9), Offer("Other", 3, 1, 8, 1, 10)};
    Frames(1);
    Box().select(0);
    int pumps = 0;
    // The join blocks its caller, so this hook, called from inside it, is the place where a test
    // can act while it runs.
    game.onPump = [&] {
        if (++pumps == 1) {
            // The search's buffer changes under the join; refresh and sort do nothing.
            game.offered.clear();
            Page().refresh();
            Page().nextSort();
            EXPECT_EQ(Box().itemCount(), 2);
            EXPECT_TRUE(Page().joining());
            // While a join runs, the failed page's Back aborts it instead of starting a search:
            // error 7 with reason 10.
            Page().joinFailedBack();
            EXPECT_EQ(game.error(), 7);
            EXPECT_EQ(game.reason(), 10);
        }
    };
    Page().join();
    // The lambda holds references to locals of this test, and the game outlives them.
    game.onPump = nullptr;
    EXPECT_EQ(pumps, 1);
    // Map 2 still arrives although the offered list was emptied during the join, so the record had
    // been copied before.
    EXPECT_EQ(game.joinedRecord.mapIndex, 2);
    EXPECT_FALSE(Page().joining());
    EXPECT_FALSE(Shown(Page().joinFailedPage())) << "an aborted join leaves its sub-page closed";
    EXPECT_EQ(holder->currentPage(), &Page());
    game.closeAndReset();
}

// A join asked for while one runs (the list's select, the Join action) is
// refused: one join goes to the network game, with the first row's record.
TEST_F(SessionList, ASecondJoinWhileOneRunsIsRefused) {
    Search();
    game.offered = {Offer("Host", 2, 1, 8, 1, 9), Offer("Other", 3, 1, 8, 1, 10)};
    Frames(1);
    Box().select(0);
    int pumps = 0;
    game.onPump = [&] {
        if (++pumps != 1) return;
        // Another row is selected while the first join runs, so the record checked below shows
        // which one the join kept.
        Box().select(1);
        // 0 means refused. The running join goes on with its own record and header.
        EXPECT_EQ(Page().join(), 0);
        EXPECT_EQ(game.joins, 1) << "no second join starts";
        EXPECT_EQ(game.joinedRecord.mapIndex, 2);
        EXPECT_EQ(Page().headerText().text(), "Joining");
        // Aborts the running join, so that the outer call below returns.
        Page().joinFailedBack();
    };
    Page().join();
    game.onPump = nullptr;
    EXPECT_EQ(game.joins, 1);
    EXPECT_EQ(game.joinedRecord.mapIndex, 2);
    EXPECT_FALSE(Page().joining());
    game.closeAndReset();
}

TEST_F(SessionList, ASearchThatDoesNotStartShowsTheServerFailureAndItsBackSearchesAgain) {
    // Set before Search, whose third update makes the failing start.
    game.starts = false;
    Search();
    EXPECT_FALSE(Page().searching()) << "it would wait forever";
    EXPECT_FALSE(Shown(Page().searchingPage()));
    ASSERT_TRUE(Shown(Page().joinFailedPage()));
    EXPECT_EQ(Page().reasonText().text(), "SERVER_CONNECTION_FAILED");
    game.starts = true;
    Page().joinFailedBack();
    // Back begins at the first step again, so three more updates pass before the second start. The
    // failed one is counted too, which makes 2.
    Frames(3);
    EXPECT_EQ(game.searches, 2);
    EXPECT_TRUE(Page().searching());
}

TEST_F(SessionList, AFinishedEmptySearchOffersCreateAndBackGoesToFind) {
    Search();
    // The search is complete with nothing offered, the one case that leads to the page without
    // sessions.
    game.complete = true;
    Frames(1);
    EXPECT_FALSE(Shown(Page().searchingPage()));
    ASSERT_TRUE(Shown(Page().noSessionsPage()));
    Page().noSessionsBack();
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(1));
    // At least one, because the number of closes on the way out is not what is tested.
    EXPECT_GE(game.closes, 1) << "leaving stops the search";
}

TEST_F(SessionList, TheNetworkDownAtSearchStartReturnsToFind) {
    Show(1);
    static_cast<cFindSessionPage*>(cOnlinePageRegistry::getPage(1))->find();
    // The link has to drop between find and the first update, so the Search helper, which runs
    // both, does not fit here.
    game.linkUp = false;
    Frames(3);
    EXPECT_EQ(game.searches, 0);
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(1));
}

TEST_F(SessionList, TheJoinRoadJoinsItsTargetsRowByAddressAndPortOrLeavesAfterAWhile) {
    const ClockMode was = ClockSourceMode();
    // The virtual clock lets the test pass the waiting time itself; the mode found at the start is
    // put back at the end.
    ClockSourceSetMode(ClockMode::Virtual);
    sFrontEndRoad& road = FrontEndRoad();
    road.road = kRoadJoin;
    const std::uint8_t target[4] = {10, 0, 0, 9};
    // The target's last byte is 9 and its port 2000, which the records made by Offer carry unless
    // changed.
    std::memcpy(road.joinAddress, target, 4);
    road.joinPort = 2000;
    Search();
    game.offered = {Offer("Else", 0, 1, 8, 1, 5)};
    Frames(1);
    EXPECT_EQ(game.joins, 0);
    // Another host at the target's address, on another port, is not it.
    ServerRecord beside = Offer("Beside", 1, 1, 8, 1, 9);
    beside.publicQueryPort = 2001;
    game.offered.push_back(beside);
    Frames(1);
    EXPECT_EQ(game.joins, 0);
    game.offered.push_back(Offer("Target", 1, 1, 8, 1, 9));
    // The join is made to fail, so the front end stays open for the second half. No press is sent:
    // the listed target alone starts it.
    game.joinReason = 1;
    Frames(1);
    EXPECT_EQ(game.joins, 1);
    EXPECT_EQ(game.joinedRecord.publicAddress[3], 9);
    EXPECT_EQ(game.joinedRecord.publicQueryPort, 2000);
    game.closeAndReset();
    // A target that is never listed: the road leaves as the log-on page's Back does.
    Show(7);
    game.offered = {Offer("Else", 0, 1, 8, 1, 5)};
    Frames(3);
    // A second a frame (the processor's counter wraps in less than 15 s).
    for (int s = 0; s < 22 && holder->currentPage(); ++s) {
        ClockSourceAdvance(kBusClockHz);
        Frames(1);
    }
    EXPECT_EQ(ExitToBootProgram, 1);
    EXPECT_EQ(holder->currentPage(), nullptr);
    ClockSourceSetMode(was);
}
