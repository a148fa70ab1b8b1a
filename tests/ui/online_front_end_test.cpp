// The online front end's registry, holder and loop, the online page base
// with its network warning, and the two-option prompt, over our page files.

#include <gtest/gtest.h>

#include "front_end_fixture.h"
#include "multiplayer/net_game_flow.h"
#include "ui/online/agreement_pages.h"
#include "ui/online/find_session_page.h"
#include "ui/ui_page_manager.h"
#include "ui/ui_pad_input.h"

namespace {

// Counts the enters, leaves and updates it receives, so a test can tell which hooks the holder ran
// and how often.
class ProbePage : public cOnlinePage {
public:
    ProbePage() : cOnlinePage("", nullptr, 0) {}
    void onEnter() override { ++enters; }
    void onLeave() override { ++leaves; }
    // The base update runs first, so the probe still does what a plain online page does in a
    // frame. The count goes up only for frames that reach the page.
    void update(float seconds) override {
        cOnlinePage::update(seconds);
        ++updates;
    }
    int enters = 0;
    int leaves = 0;
    int updates = 0;
};

// Target for the prompt's callbacks. Each answer returns its new count, which is never zero, and
// on() is the enabled check that all three callbacks share, so one write to enabled switches them
// together.
struct Answers {
    int first() {
        // Sampled inside the callback, because after the press returns nothing tells whether the
        // prompt came off before or after the answer ran.
        firstSawPromptOff = !GetUiProxyWidget()->contains(GetTwoOptionPrompt());
        return ++firsts;
    }
    int second() { return ++seconds; }
    int back() { return ++backs; }
    int on() { return enabled; }
    int firsts = 0;
    int seconds = 0;
    int backs = 0;
    int enabled = 1;
    bool firstSawPromptOff = false;
};

}  // namespace

TEST_F(FrontEndTest, TheRegistryHoldsTwelvePagesAndQueuesTheirLayoutsInOrder) {
    holder = std::make_unique<cOnlinePageHolder>(nullptr);
    cOnlinePageRegistry::createPages();
    EXPECT_EQ(cOnlinePageRegistry::getPageCount(), 12);
    // Ids run from 0 to 12 with a gap at 8, so thirteen ids give twelve pages. The comparison
    // demands null at 8 and a page everywhere else.
    for (int id = 0; id <= 12; ++id) EXPECT_EQ(cOnlinePageRegistry::getPage(id) == nullptr, id == 8) << id;
    EXPECT_EQ(cOnlinePageRegistry::getPage(13), nullptr);
    EXPECT_EQ(cOnlinePageRegistry::getPage(-1), nullptr);
    // The message page (4) is built at once, so it is not queued.
    const int order[] = {12, 10, 9, 11, 2, 0, 1, 5, 3, 6, 7};
    // An ASSERT, because the loop below reads entries 0 to 10 and a shorter queue must stop the
    // test first. Twelve pages less the message page make 11.
    ASSERT_EQ(cOnlinePageRegistry::queuedCount(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(cOnlinePageRegistry::queuedAt(i), cOnlinePageRegistry::getPage(order[i])) << i;
    ASSERT_TRUE(cOnlinePageRegistry::loadAll());
    EXPECT_EQ(cOnlinePageRegistry::queuedCount(), 0);
    // The prompt exists by now although the test never asked for it by name.
    EXPECT_NE(GetTwoOptionPrompt(), nullptr);
}

TEST_F(FrontEndTest, TheFirstRunStartsOnTheLogOnPageInStereoALaterOneOnPlayerSetup) {
    Start();
    GetSettingsRecord()->speakerMode = 2;
    // With nobody logged on, the start page is the log-on page and the speaker option comes out as
    // 1.
    EXPECT_EQ(cOnlinePageRegistry::startPage(), cOnlinePageRegistry::getPage(12));
    EXPECT_EQ(GetSpeakerModeOption(), 1);
    GetSettingsRecord()->speakerMode = 4;
    OnlineLoggedOn = 1;
    // With OnlineLoggedOn at 1 the player setup page comes first. The record's 4 reads back as
    // option 2, so this start does not force the option to 1 as the first one did.
    EXPECT_EQ(cOnlinePageRegistry::startPage(), cOnlinePageRegistry::getPage(11));
    EXPECT_EQ(GetSpeakerModeOption(), 2) << "left alone";
    OnlineLoggedOn = 3;
    // A value other than the two handled above gives no page, so a caller has to be ready for
    // null.
    EXPECT_EQ(cOnlinePageRegistry::startPage(), nullptr);
}

TEST_F(FrontEndTest, AFailingLayoutStaysQueuedAndIsNamed) {
    // Three bytes are too few for a layout. They are written before loadAll, which is the call
    // that must fail.
    disc->Write("EULA.layout", std::vector<std::uint8_t>{1, 2, 3});
    holder = std::make_unique<cOnlinePageHolder>(nullptr);
    cOnlinePageRegistry::createPages();
    EXPECT_FALSE(cOnlinePageRegistry::loadAll());
    EXPECT_TRUE(cOnlinePageRegistry::loadFailed());
    // The queue begins 12, 10, 9. The first two load and leave it, so the failing page 9 is now at
    // the front, where the caller can find which one failed.
    EXPECT_EQ(cOnlinePageRegistry::queuedAt(0), cOnlinePageRegistry::getPage(9));
}

TEST_F(FrontEndTest, ShowingTheCurrentPageLeavesEntersAndPushesItAgain) {
    holder = std::make_unique<cOnlinePageHolder>(nullptr);
    ProbePage probe;
    holder->showPage(&probe);
    // Showing the current page again is a full cycle and not a no-op: one leave, then a second
    // enter. The layer still holds the page once, so the old entry came off before the new one
    // went on.
    holder->showPage(&probe);
    EXPECT_EQ(probe.enters, 2);
    EXPECT_EQ(probe.leaves, 1);
    EXPECT_EQ(holder->layer().count(), 1);
    EXPECT_EQ(Top(), &probe);
    // Closing runs the second leave and empties both the current page and the layer.
    holder->closePage();
    EXPECT_EQ(holder->currentPage(), nullptr);
    EXPECT_EQ(probe.leaves, 2);
    EXPECT_EQ(holder->layer().count(), 0);
}

TEST_F(FrontEndTest, TheSetUpPagesKeepTheRoadFromTheAgreementToPlayOnline) {
    Start();
    Show(9);
    for (int screen = 0; screen < 5; ++screen) Press(kUiButtonSelect);  // Next page four times, then Accept
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(10));
    Show(11);
    // By now OnlineLoggedOn is 1, the value that makes startPage choose page 11 instead of the
    // log-on page.
    EXPECT_EQ(OnlineLoggedOn, 1);
    Press(kUiButtonDown);    // from the name box to PlayOnline
    Press(kUiButtonSelect);  // PlayOnline
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(6));
    Press(kUiButtonCancel);
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(11));
    Press(kUiButtonCancel);  // asks first
    // Cancel alone does not change the page; the move to the log-on page waits for the answer
    // below.
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(11));
    Press(kUiButtonSelect);  // Yes
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(12));
}

TEST_F(FrontEndTest, AnUnpluggedPadFreezesThePagesAndTheFrameLimitLeavesAsBackDoes) {
    holder = std::make_unique<cOnlinePageHolder>(nullptr);
    ProbePage probe;
    holder->showPage(&probe);
    PadPresent = 0;
    int notices = 0;
    // The notice lambda captures nothing, so it reaches the local counter through a static
    // pointer, which is set again on every run.
    static int* s_notices = nullptr;
    s_notices = &notices;
    // The notice returns true while the pad is out, and that result keeps the frame from the
    // pages: the probe sees no update although five frames run.
    GetUiFrontEndServices().controllerNotice = [](bool connected) {
        if (!connected) ++*s_notices;
        return !connected;
    };
    // framesRun() is a running count that need not start at 0, so the limit is set five past its
    // present value. With the pad out, the limit is what ends the loop.
    cOnlinePageHolder::setFrameLimit(cOnlinePageHolder::framesRun() + 5);
    holder->runLoop(nullptr);
    EXPECT_EQ(probe.updates, 0) << "the notice holds the frames";
    EXPECT_EQ(notices, 5);
    EXPECT_EQ(ExitToBootProgram, 1);
    EXPECT_EQ(holder->currentPage(), nullptr);
}

TEST_F(FrontEndTest, TheFrameTimeHoldsToOneSecondAndNeverRunsBackwards) {
    // The arguments are the present and the previous time in milliseconds: 1016 - 1000 = 16, which
    // is 0.016 seconds.
    EXPECT_FLOAT_EQ(FrontEndFrameSeconds(1016, 1000), 0.016f);
    EXPECT_FLOAT_EQ(FrontEndFrameSeconds(1000, 1016), 0.0f) << "a clock read backwards";
    // 90000 - 1000 is 89 seconds, cut to 1 so that a long stall does not reach the pages as one
    // huge step.
    EXPECT_FLOAT_EQ(FrontEndFrameSeconds(90000, 1000), 1.0f);
}

TEST_F(FrontEndTest, PagesWithTheWarningFlagShareOneWarningPage) {
    auto a = std::make_unique<cEulaPage>();
    // The first page with the flag makes the shared warning page, already built, so it can be
    // shown without going through the registry's queue.
    cOnlinePage* warning = cOnlinePage::warningPage();
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->getLoadState(), kLoadBuilt);
    auto b = std::make_unique<cFindSessionPage>();
    EXPECT_EQ(cOnlinePage::warningPage(), warning);
    EXPECT_EQ(cOnlinePage::warningPageUsers(), 2);
    // The warning page is counted by its users: two pages hold it, one release leaves it standing,
    // and the last release destroys it. After that warningPage() gives null.
    a.reset();
    EXPECT_EQ(cOnlinePage::warningPage(), warning);
    b.reset();
    EXPECT_EQ(cOnlinePage::warningPage(), nullptr);
}

TEST_F(FrontEndTest, TheLinkDownPushesTheWarningAtTheFirstOrdinaryFrameNeverInANestedOne) {
    Start();
    SearchNetGame game;
    Use(game);
    Show(9);
    game.linkUp = false;
    // Called directly with null and 0, this is the kind of frame a blocking step runs inside
    // itself. The link is down, yet no warning appears.
    cUiPageManager::runFrame(nullptr, 0);
    EXPECT_EQ(Top(), cOnlinePageRegistry::getPage(9)) << "a blocking step's frame";
    Frames(1);
    EXPECT_EQ(Top(), cOnlinePage::warningPage());
    game.linkUp = true;
    // The warning comes off by itself once the link is back, with no press, and uncovers the page
    // below.
    Frames(1);
    EXPECT_EQ(Top(), cOnlinePageRegistry::getPage(9));
}

TEST_F(FrontEndTest, AcknowledgeLeavesTheBottomPageThenShowsTheLogOnPage) {
    Start();
    SearchNetGame game;
    Use(game);
    Show(9);
    // The layer now holds 9, 4 and 5, and the warning will go on top. Three pages under it show
    // that the acknowledgement clears them all and not just the uppermost.
    holder->layer().push(cOnlinePageRegistry::getPage(4));
    holder->layer().push(cOnlinePageRegistry::getPage(5));
    game.linkUp = false;
    Frames(1);
    ASSERT_EQ(Top(), cOnlinePage::warningPage());
    // The link is back before the press, so no later frame has a reason to push the warning again.
    game.linkUp = true;
    Press(kUiButtonSelect);
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(12));
    EXPECT_EQ(holder->layer().count(), 1);
    EXPECT_EQ(Top(), cOnlinePageRegistry::getPage(12));
}

TEST_F(FrontEndTest, ThePromptAsksOnceAndTakesItselfOffBeforeTheAnswer) {
    holder = std::make_unique<cOnlinePageHolder>(nullptr);
    // Made directly and not through the registry, the prompt is already built when the call
    // returns.
    CreateTwoOptionPrompt();
    cTwoOptionPrompt* prompt = GetTwoOptionPrompt();
    ASSERT_EQ(prompt->getLoadState(), kLoadBuilt);
    Answers answers;
    cUiCallback<Answers> first(&answers, &Answers::first, &Answers::on);
    cUiCallback<Answers> second(&answers, &Answers::second, &Answers::on);
    cUiCallback<Answers> back(&answers, &Answers::back, &Answers::on);
    // Both answers need a callback. A missing first or second one refuses the prompt before
    // anything is pushed, while the back callback may be null.
    EXPECT_FALSE(ShowTwoOptionPrompt("T", "P", "Yes", nullptr, "No", &second, nullptr));
    EXPECT_FALSE(ShowTwoOptionPrompt("T", "P", "Yes", &first, "No", nullptr, nullptr));
    EXPECT_EQ(holder->layer().count(), 0);
    ASSERT_TRUE(ShowTwoOptionPrompt("T", "P", "Yes", &first, "No", &second, nullptr));
    EXPECT_FALSE(ShowTwoOptionPrompt("T", "P", "Yes", &first, "No", &second, nullptr)) << "shown already";
    EXPECT_EQ(holder->layer().count(), 1);
    EXPECT_EQ(prompt->titleText().text(), "T");
    EXPECT_EQ(prompt->firstText().text(), "Yes");
    // 18 is 16 + 2. With a back callback the flags become 26, so 8 belongs to Back; with every
    // callback disabled only 2 is left.
    EXPECT_EQ(prompt->legendFlags(), 18);
    Press(kUiButtonCancel);
    EXPECT_EQ(answers.backs, 0) << "no back callback";
    EXPECT_EQ(holder->layer().count(), 1);
    Press(kUiButtonSelect);
    EXPECT_EQ(answers.firsts, 1);
    EXPECT_TRUE(answers.firstSawPromptOff);
    ASSERT_TRUE(ShowTwoOptionPrompt("T", "P", "Yes", &first, "No", &second, &back));
    EXPECT_EQ(prompt->legendFlags(), 26);
    // Nothing is shown again between these checks, so the flags come from the callbacks' enabled
    // state at the moment of the call.
    answers.enabled = 0;
    EXPECT_EQ(prompt->legendFlags(), 2);
    answers.enabled = 1;
    Press(kUiButtonCancel);
    EXPECT_EQ(answers.backs, 1);
    // The back answer has already taken the prompt off, so there is nothing to close and the call
    // says false.
    EXPECT_FALSE(CloseTwoOptionPrompt());
    CreateIngameTwoOptionPrompt();
    // The in-game prompt takes the place of the other one. The old pointer is only compared from
    // here on, never followed.
    EXPECT_NE(GetTwoOptionPrompt(), prompt);
    DestroyTwoOptionPrompt();
    EXPECT_EQ(GetTwoOptionPrompt(), nullptr);
}

TEST_F(FrontEndTest, ASessionLeftWithoutAGameLeavesTheFlowNoMessenger) {
    SearchNetGame game;
    Use(game);
    // The game is taken out of the session by hand while the flow still runs, so gameInUse is
    // cleared to match.
    GetNetGameSession().useNetGame(nullptr);
    gameInUse = false;
    // It would send its sync request through the messenger that went with the game.
    GetNetGameFlow().onLevelLoaded();
    EXPECT_TRUE(GetNetGameFlow().isGameStarted());
    // The flow is shared with other tests, so its started flag and state are put back.
    GetNetGameFlow().clearGameStarted();
    GetNetGameFlow().setState(NET_GAME_STATE_GUI);
}
