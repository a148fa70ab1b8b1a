// The set-up pages on their layouts of ours: agreement and connect, player
// setup, create session with its presets and advanced page, find session's
// filters, instant action's ranking and details, and the options.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/loc_text.h"
#include "core/settings_record.h"
#include "front_end_fixture.h"
#include "mmservice/mm_service.h"
#include "platform/matchmaking/gsi_available.h"
#include "platform/matchmaking/mm_kit.h"
#include "tnet/game_spy_core.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_kit_memory.h"
#include "layouttool/setup_pages.h"
#include "ui/combo_box_widget.h"
#include "ui/edit_box_widget.h"
#include "ui/online/agreement_pages.h"
#include "ui/online/create_session_page.h"
#include "ui/online/find_session_page.h"
#include "ui/online/instant_action_pages.h"
#include "ui/online/options_group.h"
#include "ui/online/player_setup_pages.h"
#include "ui/ui_pad_input.h"
#include "ui/ui_proxy_widget.h"

namespace {

// Runs the front end for tests of its set-up pages, on network settings initialised again for each
// test, and puts back three values that outlive a test. A test enters a page by its registry
// number, drives it through its own methods or through frames, and then reads the result from the
// holder's current page, the page layer or the global settings. ConnectAgainstService builds on it
// for the connect page, which needs a service that answers.
class SetupPages : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        InitNetSettings();
        // The call returns a reference, so this sets the variable behind it. It is cleared here
        // and again in TearDown, so neither an earlier test nor this one passes a value on.
        cGameSettingsGroup::RemovedNoLimit() = 0;
        Start();
    }
    void TearDown() override {
        cGameSettingsGroup::RemovedNoLimit() = 0;
        // 32 is also the game type that the find page leaves in the network settings when no type
        // was picked.
        InstantActionGameType = 32;
        // Find writes its filters here, and they stay after the page is left, so a fresh struct
        // keeps them out of the next test.
        FindSessionChoices() = sFindSessionChoices{};
        FrontEndTest::TearDown();
    }
    // The cast is unchecked: the caller must name the class registered under that number, and the
    // number must be registered, because the result is dereferenced at once.
    template <typename T>
    T& PageOf(int id) {
        return *static_cast<T*>(cOnlinePageRegistry::getPage(id));
    }
    // True for a page anywhere on the layer, even under another one. Tests that care about the
    // uppermost page compare Top() instead.
    bool Shown(cOnlinePage& page) { return holder->layer().contains(&page) != 0; }
};

// The matchmaking service in this process, answering the availability
// check as `mmservice --availability N` does, and the matchmaking network
// game the connect page checks through.
class ConnectAgainstService : public SetupPages {
protected:
    // The tests' own game name and key.
    static constexpr const char* kGameName = "testgame";
    static constexpr const char* kSecretKey = "k3yT3st";
    // Alloc and Free belong together as the hooks that Open installs. A block taken through one
    // has to go back through the other, so they are only ever set and removed as a pair.
    static void* Alloc(std::size_t bytes) { return std::malloc(bytes); }
    static void Free(void* block) { std::free(block); }
    // The order matters: the hooks come before the service opens, the service is up and its
    // address known before the game is reset, and name, key and version are set before that reset.
    // A failed ASSERT in Answer returns from Answer only, so opened is still set here and TearDown
    // still cleans up.
    void Open(std::uint8_t answer) {
        MmSetMemoryHooks(Alloc, Free);
        Answer(answer);
        game.setGameName(kGameName);
        game.setSecretKey(kSecretKey);
        game.setGameVersion("TNET_RC10");
        game.reset();
        GetNetGameSession().useNetGame(&game, false);
        opened = true;
    }
    // The service started again with another answer.
    void Answer(std::uint8_t answer) {
        // Closing first lets the same object be opened again with another answer. The first call,
        // from Open, closes a service that was not open yet.
        service.close();
        sMmServiceOptions options;
        // Only the first and last bytes are set, for the loopback address, so the test stays on
        // this machine.
        options.local.address[0] = 127;
        options.local.address[3] = 1;
        options.availability = answer;
        // Name and key are the constants that Open gives the game, so that both sides of the check
        // agree on them.
        MmCopyText(options.identity.gameName, sizeof options.identity.gameName, kGameName);
        MmCopyText(options.identity.secretKey, sizeof options.identity.secretKey, kSecretKey);
        options.identity.valid = true;
        ASSERT_TRUE(service.open(options));
        // The address is asked of the opened service and published again at each restart, so a
        // page entered after Answer reaches the new one.
        MmSetServiceAddress(service.address());
    }
    // Undoes Open from the user down to what it uses: the session lets go of the game before the
    // game closes, the service closes after its client, and the hooks go last. The session only
    // had a pointer to the game member, which dies with the fixture. Without Open there is nothing
    // to undo but the base fixture.
    void TearDown() override {
        if (opened) {
            GetNetGameSession().useNetGame(nullptr);
            GSICancelAvailableCheck();
            game.core().shutdown();
            game.close();
            service.close();
            MmSetServiceAddress(sUdpAddress{});
            NetKitHeapRelease();
            MmSetMemoryHooks(nullptr, nullptr);
        }
        SetupPages::TearDown();
    }
    // Frames of the given length with the service answering between them,
    // until the check has an answer.
    void Step(float seconds) {
        // The first pump deals with what earlier frames sent, so that an answer can be waiting
        // when the page updates. The second picks up what this update has just sent.
        service.pump();
        holder->update(seconds);
        service.pump();
    }
    // Relies on the order of the states: the start and checking states are not above kChecking,
    // and an outcome is. Frames of zero seconds let messages travel without moving the page's
    // clock, which the two-second test needs. The limit of 2000 turns an answer that never comes
    // into a failed expectation instead of an endless loop.
    int CheckFrames(cGameSpyConnectPage& connect) {
        int frames = 0;
        while (connect.state() <= cGameSpyConnectPage::kChecking && frames < 2000) {
            Step(0.0f);
            ++frames;
        }
        return frames;
    }

    cMmService service;
    cGameSpyNetGame game;
    bool opened = false;
};

}  // namespace

// Compiles each page text with EXPECT, so one broken layout is reported by name and the rest are
// still tried. The pointers afterwards come from the running front end and show that widgets were
// found by name, which compiling alone does not prove.
TEST_F(SetupPages, EveryLayoutBuildsWithTheWidgetsItsPageBindsByName) {
    for (const layouttool::PageText& page : layouttool::SetupPageTexts()) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(layouttool::CompilePageText(page.text, bytes, error)) << page.name << ": " << error;
    }
    EXPECT_NE(PageOf<cPlayerSetupPage>(11).nameBox(), nullptr) << "the name edit box was built";
    EXPECT_NE(PageOf<cCreateSessionPage>(0).settings().nameNode(), nullptr);
    EXPECT_NE(PageOf<cCreateSessionPage>(0).settings().level.getComboBox(), nullptr) << "a combo box is bound";
}

// Screens count from 0. Accept on screens 0 to 3 only moves on, so the loop ends on screen 4, the
// fifth, where the button changes its text because nothing follows. Back from there gives 3.
TEST_F(SetupPages, TheAgreementReadsNextPageUntilItsLastScreen) {
    Show(9);
    auto& eula = PageOf<cEulaPage>(9);
    for (int screen = 0; screen < 4; ++screen) {
        EXPECT_EQ(eula.screen(), screen);
        EXPECT_EQ(eula.acceptText().text(), "Next page") << screen;
        EXPECT_EQ(eula.prevPageEnabled(), screen != 0 ? 1 : 0);
        eula.accept();
    }
    EXPECT_EQ(eula.acceptText().text(), "Accept");
    EXPECT_TRUE(eula.lastScreen()) << "the sixth screen is empty";
    eula.prevPage();
    EXPECT_EQ(eula.screen(), 3);
    Show(9);
    EXPECT_EQ(eula.screen(), 0) << "entering starts again";
}

// No network game and no service are set up here, so the check ends without a success within two
// frames. Try again only takes the failure page away and returns to the start state; the new check
// needs the next frames.
TEST_F(SetupPages, ACheckThatFoundNoServiceShowsThePermanentOutage) {
    Show(10);
    auto& connect = PageOf<cGameSpyConnectPage>(10);
    Frames(2);
    EXPECT_EQ(connect.state(), cGameSpyConnectPage::kUnavailable) << "availability 0 is no success";
    EXPECT_TRUE(Shown(connect.failurePage()));
    EXPECT_EQ(connect.failureStatus().text(), "GAMESPY_PERM_DOWN");
    connect.tryAgain();
    EXPECT_FALSE(Shown(connect.failurePage()));
    EXPECT_EQ(connect.state(), cGameSpyConnectPage::kStart);
    Frames(2);
    EXPECT_TRUE(Shown(connect.failurePage())) << "a complete new check";
    connect.cancel();
    EXPECT_FALSE(Shown(connect.failurePage()));
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(12));
}

TEST_F(ConnectAgainstService, TheServicesOutagesShowTheirTextsAndTryAgainAsksAgain) {
    // The service's answers 3 and 2 are the states 4 (down for now) and 3 (down).
    const std::pair<std::uint8_t, const char*> table[] = {{3, "GAMESPY_TEMP_DOWN"}, {2, "GAMESPY_PERM_DOWN"}};
    Open(table[0].first);
    auto& connect = PageOf<cGameSpyConnectPage>(10);
    for (auto [answer, text] : table) {
        // The service restarts before the page is entered, so the check that entering begins meets
        // the new answer. In the first round this repeats the answer Open already gave.
        Answer(answer);
        Show(10);
        CheckFrames(connect);
        EXPECT_EQ(GetAvailabilityState(), answer == 3 ? 4 : 3);
        EXPECT_EQ(connect.state(), cGameSpyConnectPage::kUnavailable) << int(answer);
        EXPECT_TRUE(Shown(connect.failurePage()));
        EXPECT_EQ(connect.failureStatus().text(), text) << int(answer);
        connect.tryAgain();
        EXPECT_FALSE(Shown(connect.failurePage()));
        EXPECT_EQ(connect.state(), cGameSpyConnectPage::kStart);
        CheckFrames(connect);
        EXPECT_TRUE(Shown(connect.failurePage())) << "Try again asked the service again";
        EXPECT_EQ(connect.failureStatus().text(), text);
        // Leaves the connect page, so that the next round's Show enters it afresh.
        connect.cancel();
    }
}

// The availability state is the service's answer plus one here too: 1 gives 2, as 3 gives 4 and 2
// gives 3 in the outage test.
TEST_F(ConnectAgainstService, SuccessShowsForMoreThanTwoSecondsBeforeThePlayerSetup) {
    Open(1);
    Show(10);
    auto& connect = PageOf<cGameSpyConnectPage>(10);
    // One frame starts the check but cannot finish it, so the checking state can be seen before
    // CheckFrames runs on to the answer.
    Step(0.0f);
    EXPECT_EQ(connect.state(), cGameSpyConnectPage::kChecking);
    CheckFrames(connect);
    ASSERT_EQ(connect.state(), cGameSpyConnectPage::kAvailable);
    EXPECT_EQ(GetAvailabilityState(), 2);
    EXPECT_EQ(connect.status().text(), LocText("GAMESPY_SUCCESS"));
    EXPECT_FALSE(Shown(connect.failurePage()));
    // The check ran on zero-second frames, so the wait starts from nothing. 0.5 has an exact float
    // value, so four steps make exactly 2.0 and the page must still be there; another sixtieth of
    // a second passes the limit. A comparison that let two seconds through would fail here.
    for (int i = 0; i < 4; ++i) Step(0.5f);
    EXPECT_EQ(holder->currentPage(), &connect) << "two seconds exactly still wait";
    Step(1.0f / 60.0f);
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(11));
}

TEST_F(SetupPages, ThePlayerNameDecidesPlayOnlineAndKeepsSixteenCharacters) {
    Show(11);
    auto& setup = PageOf<cPlayerSetupPage>(11);
    EXPECT_EQ(setup.playerName().text(), GetPlayerName());
    // An empty name and one of spaces alone both count as no name.
    for (const char* name : {"", "  "}) {
        setup.playerName().setText(name);
        EXPECT_EQ(setup.playOnlineEnabled(), 0) << "'" << name << "'";
    }
    auto* box = dynamic_cast<cEditBoxWidget*>(setup.nameBox());
    ASSERT_NE(box, nullptr);
    // The 1 marks the release of the button, which is what opens the box's keyboard.
    box->handleEvent(sUiEvent{kUiButtonSelect, 1});
    ASSERT_EQ(box->isEditing(), 1);
    box->keyboard().setText("Ann");
    EXPECT_EQ(setup.playOnlineEnabled(), 1) << "the keyboard's text decides while it is open";
    // Enter ends the keyboard with its text accepted, but the box copies that text to the name
    // only in its next update, hence the frame before the check.
    box->keyboard().editLine().typeChar(kTypeEnter);
    Frames(1);
    EXPECT_EQ(setup.playerName().text(), "Ann");
    // Play online stores the name and, because it changed, builds the session name from it: Ann
    // becomes Ann_GAME.
    setup.playOnline();
    EXPECT_STREQ(GetPlayerName(), "Ann");
    EXPECT_STREQ(GetSessionName(), "Ann_GAME");
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(6));

    SetSessionName("Kept");
    Show(11);
    setup.playOnline();
    EXPECT_STREQ(GetSessionName(), "Kept") << "an unchanged name rewrites nothing";
    Show(11);
    // Setting the text source directly goes round the edit box and its own limit, so 20 characters
    // reach playOnline, which stores the first 16.
    setup.playerName().setText(std::string(20, 'x'));
    setup.playOnline();
    EXPECT_EQ(std::string(GetPlayerName()), std::string(16, 'x'));
}

// Follows the presets through the game types. Three steps lead from type 1 to 8 and a fourth wraps
// back to 1. A type writes only some of the settings: swap sides, set to 1 by type 8, keeps that
// value on the return to type 1 and merely becomes locked.
TEST_F(SetupPages, CreateEntersOnTheDeathmatchPresetsAndFollowsTheGameType) {
    CreateSessionReturnCode = 0;
    Show(0);
    auto& create = PageOf<cCreateSessionPage>(0);
    cGameSettingsGroup& g = create.settings();
    EXPECT_EQ(g.gameType(), 1);
    EXPECT_EQ(g.mapRotation.currentKey(), 3);
    EXPECT_EQ(g.timeLimit.currentKey(), 5u);
    EXPECT_EQ(g.scoreLimit.value(), 0);
    EXPECT_EQ(g.maxPlayers.currentKey(), 4);
    EXPECT_EQ(g.respawnTime.value(), 5);
    EXPECT_EQ(g.friendlyFire.currentKey(), 0);
    for (int i = 0; i < 3; ++i) g.gameTypes().next(1);
    ASSERT_EQ(g.gameType(), 8);
    EXPECT_EQ(g.timeLimit.currentKey(), 5u);
    EXPECT_EQ(g.swapSides.currentKey(), 1);
    EXPECT_EQ(g.scoreLimit.canChange(), 0);
    g.gameTypes().next(1);
    ASSERT_EQ(g.gameType(), 1);
    EXPECT_EQ(g.friendlyFire.currentKey(), 0);
    EXPECT_EQ(g.swapSides.currentKey(), 1) << "unchanged";
    EXPECT_EQ(g.swapSides.canChange(), 0) << "but locked";
    for (const char* name : {"", "   "}) {
        g.name.setText(name);
        EXPECT_EQ(create.createEnabled(), 0) << "'" << name << "'";
    }
    g.name.setText("Ann_GAME");
    EXPECT_EQ(create.createEnabled(), 1);
}

TEST_F(SetupPages, TheAdvancedPageCancelsOrKeepsAndBackFollowsTheReturnCode) {
    // Set before entering, since this code decides where Back leads: with 2 it goes to page 7 and
    // leaves 3 behind.
    CreateSessionReturnCode = 2;
    Show(0);
    auto& create = PageOf<cCreateSessionPage>(0);
    cGameSettingsGroup& g = create.settings();
    g.gameTypes().next(1);  // team deathmatch: friendly fire Yes
    ASSERT_EQ(g.friendlyFire.currentKey(), 1);
    create.openAdvanced();
    EXPECT_EQ(Top(), &create.advancedPage());
    // Friendly fire has two entries, so one step takes it from 1 to 0. Cancel has to bring back
    // the 1 it had when the advanced page opened; the second round makes the same step and closes,
    // which keeps the 0.
    g.friendlyFire.next(1);
    create.cancelAdvanced();
    EXPECT_EQ(g.friendlyFire.currentKey(), 1) << "Cancel restores";
    EXPECT_EQ(Top(), &create);
    create.openAdvanced();
    g.friendlyFire.next(1);
    create.closeAdvanced();
    EXPECT_EQ(g.friendlyFire.currentKey(), 0) << "Close keeps";
    create.back();
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(7));
    EXPECT_EQ(CreateSessionReturnCode, 3);
}

// A failed start leaves the create page current and puts the message page over it on the layer, so
// OK uncovers the same page again. The name is filled in because a blank one would disable Create.
TEST_F(SetupPages, HostingThatDoesNotStartKeepsThePageAndSaysSo) {
    Show(0);
    auto& create = PageOf<cCreateSessionPage>(0);
    create.settings().name.setText("Ann_GAME");
    GetNetSettings().mapIndex = 0;
    create.create();  // no network game: no hosting
    EXPECT_EQ(holder->currentPage(), &create);
    ASSERT_NE(cMessagePage::get(), nullptr);
    EXPECT_EQ(Top(), cMessagePage::get());
    EXPECT_EQ(cMessagePage::get()->message().text(), "SERVER_CONNECTION_FAILED");
    cMessagePage::get()->ok();
    EXPECT_EQ(Top(), &create);
}

// Key 1 of the maximum stands for four players, which leaves 0 to 3 for the minimum. The tests
// step the combo box away and back after select, so that the change to key 1 goes through next or
// previous; the minimum of 9 then drops to 3.
TEST_F(SetupPages, FindLimitsTheMinimumByTheMaximumAndStoresTheFilters) {
    Show(1);
    auto& find = PageOf<cFindSessionPage>(1);
    find.minPlayers().setValue(9);
    find.maxPlayers().select(1);
    find.maxPlayers().previous(1);  // wraps to Any, then on to 4
    find.maxPlayers().next(1);
    ASSERT_EQ(find.maxPlayers().currentKey(), 1);
    EXPECT_EQ(find.minPlayers().value(), 3);
    find.minPlayers().next(1);
    EXPECT_EQ(find.minPlayers().value(), 0) << "wraps within 0..3";
    find.minPlayers().setValue(3);
    find.maxPlayers().select(4);
    find.maxPlayers().next(1);  // Any
    EXPECT_EQ(find.minPlayers().maximum(), 15);
    EXPECT_EQ(find.minPlayers().value(), 3) << "the old value is not restored, this one kept";

    // Brings the limit of 3 back by stepping from key 1 to its neighbour and back again. The
    // minimum of 2 fits below it and is stored unchanged.
    find.maxPlayers().select(1);
    find.maxPlayers().next(1);
    find.maxPlayers().previous(1);
    find.minPlayers().setValue(2);
    find.gameSubtype().select(1);
    find.teamBalance().select(0);
    find.name().setText("ab");
    find.find();
    const sFindSessionChoices& c = FindSessionChoices();
    EXPECT_EQ(c.playersChoice, 1);
    EXPECT_EQ(c.minPlayers, 2);
    // The variant is stored as 2 for the selected key 1, while the query in the next test carries
    // gamevariant 1. Friendly fire was not touched and keeps its 4.
    EXPECT_EQ(c.gameVariant, 2);
    EXPECT_EQ(c.teamBalancing, 0);
    EXPECT_EQ(c.friendlyFire, 4);
    EXPECT_STREQ(GetSessionNameFilter(), "ab");
    EXPECT_EQ(GetNetSettings().mapIndex, -1);
    EXPECT_EQ(GetNetSettings().gameType, 32);
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(7));
    Show(1);
    EXPECT_EQ(find.name().text(), "") << "every visit starts from the defaults";
    EXPECT_EQ(find.gameSubtype().currentKey(), 2);
}

TEST_F(SetupPages, FindSearchesWithTheServicesQueryOfItsFilters) {
    SearchNetGame game;
    Use(game);
    auto& find = PageOf<cFindSessionPage>(1);
    // Turns the filter of the latest search into the service's query text, so the expectations
    // cover both the page's choices and their translation.
    auto query = [&] {
        char text[256] = {};
        EXPECT_TRUE(cGameSpyCore::buildFilter(game.filter, "TNET_RC10", text));
        return std::string(text);
    };
    Show(1);
    find.find();
    // Find only changes the page; the session list needs some frames before it starts the search.
    Frames(4);
    ASSERT_EQ(game.searches, 1) << "the session list searched";
    EXPECT_EQ(query(), "gamever='TNET_RC10' and numplayers != maxplayers");

    Show(1);
    find.maxPlayers().select(1);
    find.minPlayers().setValue(2);
    find.gameSubtype().select(1);
    find.teamBalance().select(0);
    find.name().setText("ab");
    find.find();
    Frames(4);
    ASSERT_EQ(game.searches, 2);
    // Key 1 of the maximum turns into 4 players, the name into a prefix match, and untouched
    // filters such as friendly fire add no clause. The condition that leaves out full sessions is
    // present in both queries, even with no filter chosen.
    EXPECT_EQ(query(),
              "gamever='TNET_RC10' and TEAM_BALANCING = '0' and gamevariant = '1' and maxplayers = '4' and "
              "numplayers >= '2' and hostname like 'ab%' and numplayers != maxplayers");
}

TEST_F(SetupPages, InstantActionRanksByFullnessAndPing) {
    auto record = [](int players, int maximum, int ping, int map = 0) {
        // The byte given to Offer can hold only the low eight bits of the ping, so the whole
        // number is set in the record afterwards.
        ServerRecord r = Offer("h", map, players, maximum, 1, static_cast<std::uint8_t>(ping & 0xFF));
        r.averagePing = ping;
        return r;
    };
    {
        // Both are half full, so ping alone separates them: 200 apart gives 20 for the nearer and
        // 0 for the other.
        const ServerRecord rs[] = {record(4, 8, 300), record(4, 8, 100)};
        const auto f = RankFoundSessions(rs, 2);
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0].record.averagePing, 100);
        EXPECT_EQ(f[0].score, 20);
        EXPECT_EQ(f[1].score, 0);
    }
    {
        // With equal pings only fullness counts, and it counts in steps: 12 of 16 scores 15 like a
        // full session, 8 of 16 scores 10, and 7 of 16, just under half, scores 0.
        const ServerRecord rs[] = {record(12, 16, 50), record(8, 16, 50), record(7, 16, 50), record(3, 0, 50)};
        const auto f = RankFoundSessions(rs, 4);
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ(f[0].score, 15);
        EXPECT_EQ(f[1].score, 15) << "m 0 counts as full; ties keep the delivery order";
        EXPECT_EQ(f[1].record.maxPlayers, 0);
        EXPECT_EQ(f[2].score, 10);
        EXPECT_EQ(f[3].score, 0);
    }
    {
        const ServerRecord rs[] = {record(1, 8, 0), record(8, 8, 5000)};
        const auto f = RankFoundSessions(rs, 2);
        EXPECT_EQ(f[0].record.playerCount, 8) << "a spread of 5000 ranks by fullness";
        EXPECT_EQ(f[0].score, 15);
    }
    {
        // These two pings lie 4,000,000,000 apart, more than a 32-bit int can hold, so they have
        // to be limited before they are subtracted.
        const ServerRecord rs[] = {record(8, 8, 2000000000), record(8, 8, -2000000000), record(8, 8, 10, 9)};
        const auto f = RankFoundSessions(rs, 3);
        ASSERT_EQ(f.size(), 2u) << "a map index above 7 is skipped";
        EXPECT_EQ(f[0].score, 15) << "pings held to 0..65535: the spread is too wide to weigh";
        ServerRecord other = record(4, 8, 10);
        // A session of another version is left out of the list altogether, not just ranked last.
        other.versionMatch = 0;
        EXPECT_TRUE(RankFoundSessions(&other, 1).empty());
    }
}

TEST_F(SetupPages, InstantActionShowsTheBestSessionAndNextWraps) {
    SearchNetGame game;
    // Both sessions are equally full, so ping decides: the second one offered comes first. Its map
    // index 1 is shown as MP_2, since the shown names count from 1.
    game.offered = {Offer("far", 0, 3, 8, 1, 1), Offer("near", 1, 3, 8, 1, 2)};
    game.offered[0].averagePing = 300;
    game.offered[1].averagePing = 100;
    game.complete = true;
    Use(game);
    PageOf<cInstantActionPage>(2).deathmatch();
    auto& details = PageOf<cInstantActionDetailsPage>(3);
    EXPECT_EQ(holder->currentPage(), &details);
    Frames(4);
    EXPECT_EQ(game.searches, 1);
    EXPECT_EQ(game.filter.gameType, 1);
    ASSERT_EQ(details.foundCount(), 2);
    EXPECT_EQ(details.details().text(), "Deathmatch\nMP_2\nPlayers:  3/8");
    details.next();
    EXPECT_EQ(details.details().text(), "Deathmatch\nMP_1\nPlayers:  3/8");
    details.next();
    EXPECT_EQ(details.current()->record.mapIndex, 1) << "Next on the last shows the first";
    holder->showPage(cOnlinePageRegistry::getPage(2));
    EXPECT_EQ(details.foundCount(), 0) << "leaving empties the found list";
    EXPECT_EQ(details.current(), nullptr);
    details.join();
    details.next();
    EXPECT_EQ(game.joins, 0) << "Join and Next without a session do nothing";
}

TEST_F(SetupPages, OptionsStartOnTheirFirstEntriesAndAcceptWritesTheProfile) {
    // Built without a layout, the group shows its own defaults, before any profile is loaded.
    cOptionsGroup fresh(nullptr, nullptr, nullptr);
    EXPECT_EQ(fresh.sound.currentLabel(), "5.1 Surround");
    EXPECT_EQ(fresh.turn.currentLabel(), "Normal");
    EXPECT_EQ(fresh.yAxis.currentLabel(), "Off");
    EXPECT_EQ(fresh.controls.currentLabel(), "CTRL_STANDARD");
    EXPECT_EQ(fresh.vibration.currentLabel(), "On");
    Show(5);
    auto& options = PageOf<cOptionsPage>(5);
    options.group().turn.select(2);
    options.group().controls.select(3);
    options.group().yAxis.select(1);
    options.accept();
    EXPECT_EQ(GetTurnSpeedOption(), 2);
    EXPECT_EQ(GetControlSchemeOption(), 3);
    EXPECT_EQ(GetInvertOption(), 1);
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(6));
    Show(5);
    // Back leaves without writing, so the profile still holds the 2 accepted above when the page
    // is entered again.
    options.group().turn.select(0);
    options.back();
    Show(5);
    EXPECT_EQ(options.group().turn.currentKey(), 2) << "entering loads the profile, not what Back left";
    GetSettingsRecord()->controlSet = 77;
    options.group().load();
    EXPECT_EQ(options.group().controls.currentKey(), 0) << "a control set outside 0..4 reads as 0";
}

TEST_F(SetupPages, AcceptWritesTheLevelsThenTheProfilesOptionsInItsOrder) {
    // The writers are lambdas without captures, and a static pointer is how they can still reach
    // this test's list. It must be set before Accept runs and may be cleared only once the real
    // writers are back.
    static std::vector<std::pair<std::string, int>>* s_writes = nullptr;
    std::vector<std::pair<std::string, int>> writes;
    s_writes = &writes;
    const sOptionWriters kept = OptionWriters();
    OptionWriters() = sOptionWriters{
        [](int v) { s_writes->push_back({"B", v}); },       [](int v) { s_writes->push_back({"A", v}); },
        [](int v) { s_writes->push_back({"speaker", v}); }, [](int v) { s_writes->push_back({"invert", v}); },
        [](int v) { s_writes->push_back({"turn", v}); },    [](int v) { s_writes->push_back({"controls", v}); },
        [](int v) { s_writes->push_back({"vibration", v}); }};
    Show(5);
    auto& options = PageOf<cOptionsPage>(5);
    // Different numbers for the two levels show which writer got which: the volume's 40 goes to
    // the first and the sensitivity's 60 to the second.
    options.group().volume.setValue(40);
    options.group().sensitivity.setValue(60);
    options.group().sound.select(2);
    options.group().yAxis.select(1);
    options.group().turn.select(2);
    options.group().controls.select(4);
    options.group().vibration.select(1);
    options.accept();
    // Put back before the expectations, so that later tests write through the real functions
    // again.
    OptionWriters() = kept;
    s_writes = nullptr;
    const std::vector<std::pair<std::string, int>> expected = {{"B", 40},      {"A", 60},        {"speaker", 2},
                                                               {"invert", 1},  {"turn", 2},      {"controls", 4},
                                                               {"vibration", 1}};
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(6));
}

// Join pumps the network game until it finishes, so Back can only be pressed from inside a pump.
// The first pump does so and finds error 7 with reason 9 at once; later pumps only count. The page
// must then treat the end of the join as the player's wish: no failure page, and back to page 2.
TEST_F(SetupPages, BackWhileAnInstantJoinRunsCancelsItWithClass9AndNoText) {
    SearchNetGame game;
    game.offered = {Offer("Host", 2, 3, 8, 1, 9)};
    game.complete = true;
    Use(game);
    PageOf<cInstantActionPage>(2).deathmatch();
    auto& details = PageOf<cInstantActionDetailsPage>(3);
    Frames(4);
    ASSERT_NE(details.current(), nullptr);
    int pumps = 0;
    game.onPump = [&] {
        if (++pumps == 1) {
            EXPECT_TRUE(details.joining());
            details.joinFailedBack();
            EXPECT_EQ(game.error(), 7);
            EXPECT_EQ(game.reason(), 9);
        }
    };
    details.join();
    // The callback refers to locals of this test, so it is removed as soon as the join has
    // returned.
    game.onPump = nullptr;
    EXPECT_GE(pumps, 1);
    EXPECT_EQ(game.joinedRecord.mapIndex, 2);
    EXPECT_EQ(GetNetSettings().mapIndex, 2) << "the session's map index is kept after a failed join";
    EXPECT_FALSE(details.joining());
    EXPECT_NE(details.joinHeader().text(), "Join Failed") << "no failure text";
    EXPECT_FALSE(Shown(details.joinFailedPage()));
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(2));
    game.closeAndReset();
}
