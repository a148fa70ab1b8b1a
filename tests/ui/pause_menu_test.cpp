// The pause menu and its sub-pages, the host's online settings and the
// network-loss warning, on our in-game layouts: the sub-page table and its
// navigation, the main page's buttons, the map picture, the settings pages'
// saves and cancels, the debug page and the warning's owners.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings_record.h"
#include "input/controller_input.h"
#include "layout_page_fixture.h"
#include "layouttool/ingame_choice_pages.h"
#include "layouttool/ingame_pages.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/rules/net_vote_state.h"
#include "ui/ingame/cancel_warning_screen.h"
#include "ui/ingame/current_vote_pages.h"
#include "ui/ingame/ingame_page_services.h"
#include "ui/ingame/ingame_pages.h"
#include "ui/ingame/online_settings_page.h"
#include "ui/ingame/pause_menu_page.h"
#include "ui/ingame_page_stack.h"
#include "ui/online/net_settings.h"
#include "ui/online/two_option_prompt.h"

namespace {

// The program's pages, with the order the sub-pages were made in.
class OrderedPages : public cIngamePages {
public:
    // Notes the index before the base class makes the page, so the list holds the order of the
    // requests.
    cIngameSubPage* makeSubPage(int index, cIngameSubPage* pauseMenu) override {
        made.push_back(index);
        return cIngamePages::makeSubPage(index, pauseMenu);
    }
    std::vector<int> made;
};

// Values passed to setPauseRequest, oldest first; 0 asks to leave the pause. The list is static
// because the recording lambda captures nothing, so SetUp and TearDown must both empty it.
std::vector<int>& PauseRequests() {
    static std::vector<int> requests;
    return requests;
}

// Gives each test fresh in-game services that only record pause requests, default net settings and
// a reset flow, then puts the shared state back. The pages are not made here: a test calls Make
// once it has set what they should start from.
class PauseMenu : public LayoutPageTest {
protected:
    void SetUp() override {
        LayoutPageTest::SetUp();
        // The layouts have to be on the disc before Make builds the pages that read them.
        for (const layouttool::PageText& page : layouttool::IngamePageTexts()) Write(page.name, page.text, true);
        for (const layouttool::PageText& page : layouttool::IngameChoicePageTexts()) Write(page.name, page.text, true);
        services = GetIngamePageServices();
        GetIngamePageServices() = IngamePageServices{};
        GetIngamePageServices().setPauseRequest = [](int value) { PauseRequests().push_back(value); };
        PauseRequests().clear();
        padWas = PadPresent;
        PadPresent = 1;
        // Reset before init, so settings left by an earlier test do not carry over.
        ResetNetSettings();
        InitNetSettings();
        GetNetGameFlow().reset();
        // Type 2 is a team game, which a test can change before Make.
        GetNetGameFlow().setGameType(2);
    }
    void TearDown() override {
        // The pages go first, while the flow, settings and services they work with are still in
        // place.
        stack.reset();
        GetNetGameFlow().reset();
        ResetNetSettings();
        PadPresent = padWas;
        GetIngamePageServices() = services;
        PauseRequests().clear();
        SetIngameMenuShown(false);
        LayoutPageTest::TearDown();
    }
    void Make() {
        stack = std::make_unique<cIngamePageStack>(&pages);
        stack->refreshPages();
        // A failed ASSERT in a helper returns from the helper only, so the test would carry on
        // after a failed Make.
        ASSERT_NE(GetPauseMenuPage(), nullptr);
    }
    cPauseMenuPage& Menu() { return *GetPauseMenuPage(); }
    // A name the layout does not bind fails the test and gives null, which the caller must check.
    cUiHandler* Handler(cNamedLayoutPage& page, const char* name) {
        cUiHandler* handler = nullptr;
        EXPECT_EQ(ReadHandler(page.bindings(), name, &handler), 1) << name;
        return handler;
    }
    // Runs the handler whether or not it is enabled; -1 means the name was not found.
    int Invoke(cNamedLayoutPage& page, const char* name) {
        cUiHandler* handler = Handler(page, name);
        return handler ? handler->invoke() : -1;
    }

    // Declared before the stack, which is given its address, so that it is destroyed after it.
    OrderedPages pages;
    std::unique_ptr<cIngamePageStack> stack;
    IngamePageServices services;
    std::int32_t padWas = 0;
};

TEST_F(PauseMenu, SubPagesAreMadeInTheirOrderAndShownOneAtATime) {
    Make();
    EXPECT_EQ(pages.made, std::vector<int>(std::begin(kPauseSubPageOrder), std::end(kPauseSubPageOrder)));
    EXPECT_EQ(Menu().currentIndex(), 0);
    // Starts at 1, because page 0 is the main page and the current one.
    for (int i = 1; i < kPauseSubPages; ++i) EXPECT_EQ(Menu().subPage(i)->isShown(), 0) << i;

    stack->setPauseOpen(true);
    EXPECT_EQ(stack->layer().top(), &Menu()) << "the main page over the placeholder";
    // The second argument is the page that Back returns to. The result is 1 for a change and 0
    // when the page is already current.
    ASSERT_EQ(Menu().showSubPage(13, 0), 1);
    EXPECT_EQ(Menu().showSubPage(13, 0), 0) << "shown already";
    cIngameSubPage& settings = *Menu().subPage(13);
    EXPECT_EQ(stack->layer().top(), &settings);
    // A sub-page takes the main page's place on the layer and does not lie over it.
    EXPECT_FALSE(stack->layer().contains(&Menu()));
    EXPECT_EQ(settings.isShown(), 1);
    // The legend bits are worked out while drawing, so a draw must come before each check.
    stack->drawLegends();
    EXPECT_EQ(stack->legendBits(), kLegendsAll) << "the game settings page's legends";

    settings.back();
    EXPECT_EQ(Menu().currentIndex(), 0);
    EXPECT_EQ(settings.isShown(), 0);
    stack->drawLegends();
    EXPECT_EQ(stack->legendBits(), kLegendsSelectBackMove);

    Menu().showSubPage(4, 0);
    Invoke(*Menu().subPage(4), "settings");
    EXPECT_EQ(Menu().currentIndex(), 16);
    // The settings handler passes its own page's index, 4, as the return page, where the direct
    // calls above gave 0.
    EXPECT_EQ(Menu().subPage(16)->returnIndex(), 4) << "the host options' settings return there";

    // Called on the main page while page 16 is current: it sends the resume request and leaves the
    // index alone.
    EXPECT_EQ(Menu().back(), 0);
    EXPECT_EQ(PauseRequests(), std::vector<int>{0}) << "Back on the pause menu resumes";
    // The recorder does not act on a request, so the test closes the pause itself.
    stack->setPauseOpen(false);
    EXPECT_EQ(Menu().currentIndex(), 0) << "closing resets it to the main page";
    EXPECT_EQ(stack->layer().count(), 0);
}

TEST_F(PauseMenu, TheButtonsFollowGameTypeRoleAndVote) {
    GetNetGameFlow().setGameType(1);
    Make();
    EXPECT_EQ(Handler(Menu(), "team")->isEnabled(), 0) << "no teams in deathmatch";
    EXPECT_EQ(Handler(Menu(), "host")->isEnabled(), 0) << "a client";
    EXPECT_EQ(Handler(Menu(), "vote")->isEnabled(), 1) << "no vote runs";
    EXPECT_EQ(Handler(Menu(), "kill")->isEnabled(), 0) << "no local soldier";
    EXPECT_EQ(Handler(Menu(), "resume")->isEnabled(), 1);
    stack->setPauseOpen(true);
    EXPECT_EQ(Menu().voteText().text(), "Call Vote");
    Invoke(Menu(), "vote");
    // Page 8 offers votes to call. While a vote runs the same button leads to that vote's own
    // page, as the next test shows.
    EXPECT_EQ(Menu().currentIndex(), 8) << "the vote options while no vote runs";
    Menu().returnToMain();
    Invoke(Menu(), "debug");
    EXPECT_EQ(Menu().currentIndex(), 20);
    Menu().returnToMain();
    // The button was reported disabled above; Invoke goes past that check to reach the prompt.
    Invoke(Menu(), "kill");
    ASSERT_NE(GetTwoOptionPrompt(), nullptr);
    EXPECT_TRUE(stack->layer().contains(GetTwoOptionPrompt())) << "the kill prompt asks first";
    EXPECT_EQ(GetTwoOptionPrompt()->promptText().text(), "kill_player_prompt");
    // The second answer is No: it removes the question, changes no page and sends no request.
    GetTwoOptionPrompt()->answerSecond();
    EXPECT_EQ(Menu().currentIndex(), 0);
    EXPECT_TRUE(PauseRequests().empty()) << "No keeps the pause";
}

TEST_F(PauseMenu, TheVoteButtonLeadsToTheRunningVotesPageUntilAnswered) {
    Make();
    stack->setPauseOpen(true);
    EXPECT_EQ(Menu().voteText().text(), "Call Vote");
    // Kind 0 is a map vote, target 1 the map, and caller 5 another player, so the local player
    // still has a vote to give.
    sNetVoteCall call;
    call.kind = 0;
    call.target = 1;
    call.callerIndex = 5;
    cNetVoteState& vote = GetNetGameSession().vote();
    // 0 means the call was taken; without a running vote the checks below would mean nothing.
    ASSERT_EQ(vote.remoteVoteCall(0, call), 0) << "a map vote another player called";
    // The button's text follows the vote in the update, so a frame has to pass before it changes.
    stack->update(1.0f / 60.0f);
    EXPECT_EQ(Menu().voteText().text(), "Vote Now");
    EXPECT_EQ(Handler(Menu(), "vote")->isEnabled(), 1);
    Invoke(Menu(), "vote");
    EXPECT_EQ(Menu().currentIndex(), 6) << "the map vote's page";
    EXPECT_EQ(static_cast<cCurrentVotePage*>(Menu().subPage(6))->text().text(), "Vote next map" + GetMapName(1));
    // The page can be opened while a vote of the other kind runs, and must then show no text
    // instead of the map vote's.
    Menu().showSubPage(7, 0);
    EXPECT_EQ(static_cast<cCurrentVotePage*>(Menu().subPage(7))->text().text(), "")
        << "the game-type page during a map vote";
    Menu().showSubPage(6, 0);
    // A vote can be answered once: after this the button is disabled although the vote itself is
    // still running.
    Invoke(*Menu().subPage(6), "yes");
    EXPECT_EQ(Menu().currentIndex(), 0) << "answering returns to the main page";
    EXPECT_TRUE(PauseRequests().empty()) << "and the pause stays";
    EXPECT_EQ(Handler(Menu(), "vote")->isEnabled(), 0) << "answered";
    // The vote belongs to the shared session, so it is cleared for the tests that follow.
    vote.reset();
}

TEST_F(PauseMenu, EnteringSetsTheGameTypeAndTheMapPicture) {
    struct Case {
        int gameType;
        const char* suffix;
        const char* info;
    };
    // Types 1 and 2 share the "_death" picture but have different info texts, so the picture alone
    // does not tell the two apart.
    const Case cases[] = {{4, "_ctf", "info_type_ctf"}, {2, "_death", "info_type_tdm"},
                          {8, "_destroy", "info_type_sd"}, {1, "_death", "info_type_dm"}};
    // Entry 0 is not a map, so map index n is entry n + 1: index 2 gives "MP_4" and index 3 gives
    // "MP_5".
    static const char* const kLevels[] = {"L_NULL", "MP_1", "MP_2", "MP_4", "MP_5"};
    ProfileDefaults();
    SetLevelTable(kLevels, 5);
    GetNetSettings().mapIndex = 2;
    const std::string folder = GetMapName(2);
    // An ASSERT, because substr(3) below throws on a name shorter than three characters.
    ASSERT_EQ(folder, "MP_4") << "map 2 is the table's level 3";
    const layouttool::AtlasFiles atlas = layouttool::DemoAtlas("uiatlas");
    for (const Case& c : cases) {
        // The picture's name drops the "MP_" of the map: "MP_4" with type 4 gives "gui_map4_ctf".
        const std::string name = "gui_map" + folder.substr(3) + c.suffix;
        disc->Write(name + ".txd", atlas.txd);
        disc->Write(name + ".index", layouttool::WriteIndex({{"map", 0.0f, 0.0f, 0.5f, 0.5f}}));
    }
    Make();
    for (const Case& c : cases) {
        GetNetGameFlow().setGameType(c.gameType);
        // Each enter works out the texts and the picture again, so the pause need not be opened
        // between cases.
        Menu().enter();
        EXPECT_EQ(Menu().gameType().text(), c.info) << c.gameType;
        ASSERT_NE(Menu().mapImage(), nullptr) << c.gameType;
        EXPECT_EQ(Menu().mapImage()->name(), "gui_map" + folder.substr(3) + c.suffix);
        EXPECT_EQ(Menu().mapName().text(), folder);
    }
    // The table holds maps 0 to 3, so 8 lies past its end and -1 before its start. Both clear the
    // picture and the name that the last good case left.
    for (int bad : {8, -1}) {
        GetNetSettings().mapIndex = bad;
        Menu().enter();
        EXPECT_EQ(Menu().mapImage(), nullptr) << bad;
        EXPECT_EQ(Menu().mapName().text(), "") << bad;
        // The loop above ended with type 1, so this text shows that a bad map does not stop the
        // rest of the page.
        EXPECT_EQ(Menu().gameType().text(), "info_type_dm") << "the game type still shows";
    }
    // Map 3 is in the table but has no picture written for it. The name is cleared along with the
    // picture.
    GetNetSettings().mapIndex = 3;
    Menu().enter();
    EXPECT_EQ(Menu().mapImage(), nullptr) << "no picture file";
    EXPECT_EQ(Menu().mapName().text(), "");
    // The level table is shared state, so it is emptied before other tests run.
    SetLevelTable(nullptr, 0);
}

TEST_F(PauseMenu, TheSettingsPagesKeepOrLeaveThePause) {
    Make();
    stack->setPauseOpen(true);
    Menu().showSubPage(13, 0);
    Invoke(*Menu().subPage(13), "Accept");
    EXPECT_EQ(Menu().currentIndex(), 0);
    EXPECT_TRUE(PauseRequests().empty()) << "Accept stays paused";
    Menu().showSubPage(13, 0);
    // Like Accept this returns to the main page, but it also sends the request to resume.
    Invoke(*Menu().subPage(13), "kill");
    EXPECT_EQ(Menu().currentIndex(), 0);
    EXPECT_EQ(PauseRequests(), std::vector<int>{0}) << "kill leaves the pause";

    // The settings are changed in a copy and installed as a whole, giving the flow a limit of 300
    // seconds.
    sNetSessionSettings settings = GetNetGameFlow().settings();
    settings.timeLimit = 300;
    GetNetGameFlow().installSettings(settings);
    PauseRequests().clear();
    Menu().showSubPage(20, 0);
    Invoke(*Menu().subPage(20), "round");
    // The elapsed time is set, not added to: 300 + 30 = 330 here, then 300 + 5 = 305 for "round5",
    // lower than before.
    EXPECT_FLOAT_EQ(GetNetGameFlow().getElapsedTime(), 330.0f) << "the limit plus 30";
    EXPECT_EQ(PauseRequests(), std::vector<int>{0});
    Menu().showSubPage(20, 0);
    Invoke(*Menu().subPage(20), "round5");
    EXPECT_FLOAT_EQ(GetNetGameFlow().getElapsedTime(), 305.0f);
}

TEST_F(PauseMenu, TheOnlineSettingsStartFromTheFlowAndTheAdvancedPageCancels) {
    Make();
    auto& online = *static_cast<cOnlineSettingsNowPage*>(Menu().subPage(16));
    sNetSessionSettings flowSettings = GetNetGameFlow().settings();
    flowSettings.gameType = 2;
    flowSettings.timeLimit = 600;
    flowSettings.friendlyFire = 1;
    GetNetGameFlow().installSettings(flowSettings);
    GetNetGameFlow().setState(NET_GAME_STATE_GAME);
    stack->setPauseOpen(true);
    Menu().showSubPage(16, 4);
    // The limit is in seconds in the flow and in minutes on the page: 600 / 60 = 10.
    EXPECT_EQ(online.group().timeLimit.currentKey(), 10u) << "ten minutes, as the flow holds";
    online.group().timeLimit.select(20u);
    // Leaving without a save and coming back reads the flow again, so the 20 chosen above is
    // dropped.
    Menu().showSubPage(4, 0);
    Menu().showSubPage(16, 4);
    EXPECT_EQ(online.group().timeLimit.currentKey(), 10u) << "the unsaved change is gone";

    // The starting key is kept and its opposite chosen, so the checks hold whichever value the
    // page begins with.
    const int fire = online.group().friendlyFire.currentKey();
    online.openAdvanced();
    EXPECT_EQ(stack->layer().top(), &online.advancedPage());
    online.group().friendlyFire.select(fire ? 0 : 1);
    // Cancel puts back the value held when the advanced page was opened and takes that page off
    // the layer.
    online.cancelAdvanced();
    EXPECT_EQ(online.group().friendlyFire.currentKey(), fire) << "cancel restores";
    EXPECT_FALSE(stack->layer().contains(&online.advancedPage()));
    online.openAdvanced();
    online.group().friendlyFire.select(fire ? 0 : 1);
    online.closeAdvanced();
    EXPECT_NE(online.group().friendlyFire.currentKey(), fire) << "close keeps";
    online.openAdvanced();
    // The page was opened with the opposite of fire, kept by the close above. Leaving now counts
    // as a cancel, so that opposite value returns and not the one chosen here.
    online.group().friendlyFire.select(fire);
    Menu().returnToMain();
    EXPECT_FALSE(stack->layer().contains(&online.advancedPage())) << "leaving cancels the advanced page";
    EXPECT_NE(online.group().friendlyFire.currentKey(), fire);

    Menu().showSubPage(16, 4);
    online.group().timeLimit.select(15u);
    // 15 minutes become 900 seconds in the settings for the next round, and the page goes back to
    // 4, the index it was shown with.
    online.save();
    EXPECT_EQ(Menu().currentIndex(), 4) << "Save returns to the page it came from";
    EXPECT_FLOAT_EQ(GetNetGameFlow().nextSettings().timeLimit, 900.0f) << "kept for the next round";
    EXPECT_TRUE(PauseRequests().empty()) << "Save keeps the pause";

    Menu().showSubPage(16, 4);
    online.group().timeLimit.select(20u);
    // Stores 20 * 60 = 1200 seconds as Save would, but also sends the request to leave the pause.
    online.saveNow();
    EXPECT_EQ(PauseRequests(), std::vector<int>{0}) << "the pause is left";
    EXPECT_FLOAT_EQ(GetNetGameFlow().nextSettings().timeLimit, 1200.0f) << "the flow has the new limit";
}

// Counts what the warning tells its owner. The constructor's argument decides whether another
// owner may take the warning over.
class WarningOwner : public cWarningOwner {
public:
    explicit WarningOwner(int mayGive = 0) : displaceable(mayGive) {}
    void onCancel(cCancelWarningScreen*) override { ++cancels; }
    int mayBeDisplaced() const override { return displaceable; }
    void onClosed() override { ++closes; }
    // The warning page shows this value as its legend bits, which the test reads back after a
    // draw.
    int warningLegends() const override { return 4; }
    int displaceable;
    int cancels = 0;
    int closes = 0;
};

TEST_F(PauseMenu, TheWarningHasOneOwnerAndRestoresTheSpawnChoiceUnderIt) {
    Make();
    ASSERT_TRUE(cCancelWarningScreen::isAvailable());
    WarningOwner network, other;
    // An overlay is open before the warning, which has to remember it to bring it back.
    stack->selectOverlay(kOverlayWeaponSelect);
    stack->setOverlayOpen(true);
    ASSERT_TRUE(cCancelWarningScreen::show(&network));
    cCancelWarningScreen::setText("NO_NETWORK_CONNECTION", &network);
    EXPECT_EQ(stack->selectedOverlay(), kOverlayWarning);
    EXPECT_TRUE(stack->isOverlayOpen());
    EXPECT_EQ(stack->isPauseOpen(), 0) << "the warning closes the pause page";
    EXPECT_FALSE(cCancelWarningScreen::show(&other)) << "a second owner is refused";
    // Text and hide calls from anyone but the owner are ignored, so a refused owner cannot alter
    // or close the warning.
    cCancelWarningScreen::setText("other", &other);
    cCancelWarningScreen::hide(&other);
    EXPECT_TRUE(cCancelWarningScreen::isShownFor(&network));
    EXPECT_EQ(cCancelWarningScreen::text(), "NO_NETWORK_CONNECTION");

    auto& page = *static_cast<cCancelWarningScreen*>(stack->overlay(kOverlayWarning));
    EXPECT_EQ(page.handleEvent(sUiEvent{kUiButtonUp, 0}), 0) << "no pad event passes";
    EXPECT_EQ(page.handleEvent(sUiEvent{kUiButtonCancel, 0}), 0);
    stack->drawLegends();
    EXPECT_EQ(stack->legendBits(), 4);
    // The layout's Cancel handler is what reaches the owner. Here the owner just counts it, so the
    // test hides the warning itself.
    Invoke(page, "Cancel");
    EXPECT_EQ(network.cancels, 1);

    // Hiding brings back the remembered overlay, still open, and asks to leave the pause. The
    // owner made this call, so onClosed is not sent.
    cCancelWarningScreen::hide(&network);
    EXPECT_EQ(stack->selectedOverlay(), kOverlayWeaponSelect) << "the weapon choice comes back";
    EXPECT_TRUE(stack->isOverlayOpen());
    EXPECT_EQ(PauseRequests(), std::vector<int>{0});
    EXPECT_FALSE(cCancelWarningScreen::isOpen());
    EXPECT_EQ(network.closes, 0) << "its own hide tells it nothing";

    // The second case starts with no overlay open, so the warning has nothing to bring back.
    stack->setOverlayOpen(false);
    stack->setPauseOpen(true);
    ASSERT_TRUE(cCancelWarningScreen::show(&network));
    cCancelWarningScreen::hide(&network);
    EXPECT_EQ(stack->isPauseOpen(), 0);
    EXPECT_FALSE(stack->isOverlayOpen()) << "over the pause page it closes both";

    WarningOwner yielding(1);
    ASSERT_TRUE(cCancelWarningScreen::show(&yielding));
    EXPECT_TRUE(cCancelWarningScreen::show(&other)) << "an owner that may be displaced gives way";
    EXPECT_TRUE(cCancelWarningScreen::isShownFor(&other));
    // Closing the overlay from outside, not through hide, is what calls onClosed; the owner learns
    // that way that its warning is gone.
    stack->setOverlayOpen(false);
    EXPECT_EQ(other.closes, 1) << "hiding the page lets the owner go";
    EXPECT_FALSE(cCancelWarningScreen::isOpen());
}

}  // namespace
