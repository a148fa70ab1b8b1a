// The in-game page stack and the in-game sub-page base over pages of ours:
// the overlay slots and their selection, the pause page and its
// placeholder, the pad-less frames and the legend line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/controller_input.h"
#include "layout_page_fixture.h"
#include "multiplayer/net_game_flow.h"
#include "ui/ingame/ingame_page_services.h"
#include "ui/ingame/ingame_pages.h"
#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame/legends_page.h"
#include "ui/ingame_page_stack.h"

namespace {

// A small page that loads. Its click names Back, which must be a handler the page binds, so pages
// using this text have to come from cIngameSubPage.
const char kOneButton[] =
    "textbutton ok\n    position 200 200 440 228\n    component face\n    font plain\n    click Back\n"
    "    content \"OK\"\nend\n";

// LeftText and RightText are the names the legends page binds its two texts to; other names here
// would leave them without a widget.
const char kLegends[] =
    "text left\n    position 20 440 400 470\n    font plain\n    source LeftText\nend\n"
    "text right\n    position 420 440 620 470\n    font plain\n    source RightText\nend\n";

// A page whose legend bits a test sets.
class BitsPage : public cIngameSubPage {
public:
    BitsPage(const char* layout, cIngameSubPage* menu) : cIngameSubPage(layout, menu) {}
    // Reads the field at each call, so a test can change the bits of a page that is already open.
    std::int32_t legendFlags() override { return bits; }
    std::int32_t bits = kLegendsSelectBackMove;
};

// A pause page that records the sub-pages it is asked to show.
class RecordingMenu : public BitsPage {
public:
    explicit RecordingMenu(const char* layout) : BitsPage(layout, nullptr) {}
    // Records the pair and shows nothing, so the order of requests can be checked without building
    // any sub-page.
    int showSubPage(int index, int returnIndex) override {
        shown.emplace_back(index, returnIndex);
        return 1;
    }
    std::vector<std::pair<int, int>> shown;
};

// The ui's layouts by slot, made as pages of the test's classes.
class TestPages : public cIngamePageMaker {
public:
    // Keeps a plain pointer to the page it hands out, so that tests can reach the menu through the
    // maker; it is null until the stack asks for a pause page.
    cIngameSubPage* makePausePage() override { return menu = new RecordingMenu("PauseMenu.layout"); }
    cIngameSubPage* makeSubPage(int index, cIngameSubPage* pauseMenu) override {
        return new BitsPage(PauseSubPageLayout(index), pauseMenu);
    }
    cIngameSubPage* makeOverlay(int slot, cIngameSubPage*, int gameType, bool) override {
        const char* layout = OverlayLayout(slot, gameType);
        return layout ? new BitsPage(layout, nullptr) : nullptr;
    }
    RecordingMenu* menu = nullptr;
};

// One list for the whole process, because the notice callback captures nothing and has no way to
// reach the fixture. It is cleared before and after each test.
std::vector<bool>& NoticeCalls() {
    static std::vector<bool> calls;
    return calls;
}

class IngamePageStack : public LayoutPageTest {
protected:
    // Saves the services, the pad state and the game type, which are global, and sets known values
    // in their place. The layouts are written first, since pages are read from the test disc as
    // they are built.
    void SetUp() override {
        LayoutPageTest::SetUp();
        Write("PauseMenu.layout", kOneButton);
        Write("IngameControls.layout", kLegends);
        for (int slot = 0; slot < kOverlaySlots; ++slot) {
            // A slot can have a different layout for a deathmatch, type 1, and for a team game,
            // type 2, so both are written.
            Write(OverlayLayout(slot, 1), kOneButton);
            Write(OverlayLayout(slot, 2), kOneButton);
        }
        services = GetIngamePageServices();
        // Starts from empty services, so that nothing but the notice recorded below can be called.
        GetIngamePageServices() = IngamePageServices{};
        GetIngamePageServices().controllerNotice = [](bool connected) { NoticeCalls().push_back(connected); };
        NoticeCalls().clear();
        padWas = PadPresent;
        // The stack treats 0 as an unplugged pad and would choose no page while paused.
        PadPresent = 1;
        gameTypeWas = GetNetGameFlow().settings().gameType;
        SetIngameMenuShown(false);
    }
    void TearDown() override {
        // The stack goes first, while the pages' disc, the services and the pad state it was made
        // with are still in place.
        stack.reset();
        GetNetGameFlow().setGameType(gameTypeWas);
        PadPresent = padWas;
        GetIngamePageServices() = services;
        NoticeCalls().clear();
        SetIngameMenuShown(false);
        LayoutPageTest::TearDown();
    }
    // The game type has to be set before refreshPages, which chooses the overlays' layouts by it.
    void Make(int gameType = 2) {
        GetNetGameFlow().setGameType(gameType);
        stack = std::make_unique<cIngamePageStack>(&pages);
        stack->refreshPages();
    }
    // The cast holds because TestPages makes its overlays as BitsPage. The slot must have a page,
    // as the pointer is not checked.
    BitsPage& Overlay(int slot) { return *static_cast<BitsPage*>(stack->overlay(slot)); }

    // Declared before the stack, which holds its address, and so destroyed after it.
    TestPages pages;
    std::unique_ptr<cIngamePageStack> stack;
    IngamePageServices services;
    std::int32_t padWas = 0;
    int gameTypeWas = 0;
};

TEST_F(IngamePageStack, SelectingAnotherSlotClosesTheOpenOverlayFirst) {
    Make();
    EXPECT_EQ(cIngamePageStack::get(), stack.get());
    EXPECT_EQ(GetUiProxyWidget(), &stack->layer()) << "the stack's layer is the running one";
    // Opening needs a selected slot. The answer is 1 when something changed and 0 when nothing
    // did, which the repeated calls below rely on.
    EXPECT_EQ(stack->setOverlayOpen(true), 0) << "no slot is selected yet";
    ASSERT_EQ(stack->selectOverlay(0), 1);
    EXPECT_EQ(stack->selectOverlay(0), 0) << "selected already";
    ASSERT_EQ(stack->setOverlayOpen(true), 1);
    EXPECT_EQ(stack->setOverlayOpen(true), 0) << "open already";
    EXPECT_TRUE(stack->layer().contains(&Overlay(0)));
    EXPECT_EQ(Overlay(0).isShown(), 1);

    ASSERT_EQ(stack->selectOverlay(3), 1);
    EXPECT_FALSE(stack->isOverlayOpen());
    EXPECT_FALSE(stack->layer().contains(&Overlay(0))) << "slot 0 closes before slot 3 is selected";
    EXPECT_EQ(Overlay(0).isShown(), 0);
    ASSERT_EQ(stack->setOverlayOpen(true), 1);
    EXPECT_EQ(stack->layer().top(), &Overlay(3));
    EXPECT_EQ(stack->getSelectedOverlay(), &Overlay(3));
    // 10 is the first index past the slots. A refused selection must leave the one before it
    // selected and open, which the checks after the loop confirm.
    for (int bad : {-1, 10, 666}) {
        EXPECT_EQ(stack->selectOverlay(bad), 0) << bad;
        EXPECT_FALSE(stack->hasOverlay(bad));
    }
    EXPECT_EQ(stack->selectedOverlay(), 3);
    EXPECT_TRUE(stack->isAnyOpen());
}

TEST_F(IngamePageStack, ClosingAnOverlayTakenOffTheLayerElsewhereChangesOnlyTheFlag) {
    Make();
    stack->selectOverlay(1);
    stack->setOverlayOpen(true);
    // Takes the page off behind the stack's back: the stack's flag still says open and the page
    // still counts as shown.
    stack->layer().remove(&Overlay(1));
    ASSERT_EQ(Overlay(1).isShown(), 1);
    // The close succeeds because the flag changes, but hiding depends on the page being on the
    // layer.
    EXPECT_EQ(stack->setOverlayOpen(false), 1);
    EXPECT_FALSE(stack->isOverlayOpen());
    EXPECT_EQ(Overlay(1).isShown(), 1) << "not on the layer: not hidden";
}

TEST_F(IngamePageStack, ThePausePageStandsOnTheLayerBehindItsPlaceholder) {
    Make();
    ASSERT_NE(pages.menu, nullptr);
    ASSERT_EQ(stack->setPauseOpen(true), 1);
    EXPECT_EQ(stack->setPauseOpen(true), 0);
    // It is the placeholder that goes on the layer, while the pause page is shown beside it; code
    // that looks for the pause page among the layer's widgets must look for the placeholder.
    EXPECT_TRUE(stack->layer().contains(&stack->placeholder()));
    EXPECT_EQ(pages.menu->isShown(), 1);
    EXPECT_TRUE(IngameMenuShown());
    ASSERT_EQ(pages.menu->shown.size(), 1u);
    EXPECT_EQ(pages.menu->shown[0], std::make_pair(0, 0)) << "the main page, returning to it";
    ASSERT_EQ(stack->setPauseOpen(false), 1);
    EXPECT_FALSE(stack->layer().contains(&stack->placeholder()));
    EXPECT_EQ(pages.menu->isShown(), 0);
    EXPECT_FALSE(IngameMenuShown());
    // Closing sends one more request to the menu, so there is one for the opening and one for the
    // close.
    EXPECT_EQ(pages.menu->shown.size(), 2u);
}

TEST_F(IngamePageStack, UnpluggingWhilePausedDrawsNoPageAndOpensTheNotice) {
    Make();
    std::vector<std::string> log;
    // Stands for any page on the layer and writes "page draw" to the log when it is drawn.
    LogWidget shown("page", &log);
    stack->setPauseOpen(true);
    stack->layer().push(&shown);
    stack->drawLegends();
    EXPECT_NE(std::find(log.begin(), log.end(), "page draw"), log.end());

    // Drops the draws made with the pad present, so that a draw found below must come from the
    // frame without it.
    log.clear();
    PadPresent = 0;
    // The loss of the pad is noticed in the update, so it has to run before the legends are drawn.
    stack->update(1.0f / 60.0f);
    stack->drawLegends();
    EXPECT_EQ(std::find(log.begin(), log.end(), "page draw"), log.end()) << "no page is chosen";
    EXPECT_EQ(stack->legendBits(), 0);
    EXPECT_EQ(stack->legendsPage()->leftText().text(), "");
    ASSERT_FALSE(NoticeCalls().empty());
    // The argument tells whether a pad is connected: false opens the notice and true closes it.
    // The last call is checked, not their number.
    EXPECT_FALSE(NoticeCalls().back()) << "the notice opens";

    PadPresent = 1;
    stack->update(1.0f / 60.0f);
    EXPECT_TRUE(NoticeCalls().back()) << "and closes again";
    stack->drawLegends();
    EXPECT_NE(std::find(log.begin(), log.end(), "page draw"), log.end());
    // The widget is a local of this test while the stack lives until TearDown, so leaving it on
    // the layer would keep a dangling pointer there.
    stack->layer().remove(&shown);
}

TEST_F(IngamePageStack, TheLevelsGameTypeAndRoleChooseTheLayouts) {
    struct Case {
        int slot;
        int gameType;
        const char* layout;
    };
    const Case cases[] = {
        {0, 1, "ScoreBoardDeath.layout"}, {0, 2, "ScoreBoardTeam.layout"}, {1, 4, "EndRoundScoreBoardTeam.layout"},
        {5, 1, "DisconnectScoreBoardDeath.layout"}, {7, 1, "InitialTeamSelect.layout"},
        {8, 8, "ErrorScreen.layout"}, {9, 2, "CancelWarningScreen.layout"},
    };
    for (const Case& c : cases) EXPECT_STREQ(OverlayLayout(c.slot, c.gameType), c.layout) << c.slot;
    // Past the last slot there is no layout, and the answer is null.
    EXPECT_EQ(OverlayLayout(10, 1), nullptr);
    EXPECT_STREQ(OverlaySecondLayout(1, true), "HostEndRoundOptions.layout");
    // The second argument is the role. It matters for the ends of the round and of the game, where
    // the host and a client get different options.
    EXPECT_STREQ(OverlaySecondLayout(1, false), "ScoreBoardQuitOption.layout");
    EXPECT_STREQ(OverlaySecondLayout(2, true), "HostEndGameOptions.layout");
    EXPECT_STREQ(OverlaySecondLayout(2, false), "ScoreBoardContinueOption.layout");
    for (int slot : {3, 4, 5}) EXPECT_STREQ(OverlaySecondLayout(slot, true), "ScoreBoardContinueOption.layout");
    // These slots have no options page beside them, even on the host.
    for (int slot : {0, 6, 7, 8, 9}) EXPECT_EQ(OverlaySecondLayout(slot, true), nullptr);

    Make(1);
    EXPECT_EQ(Overlay(0).fileName(), "ScoreBoardDeath.layout");
    // Overlays are built by refreshPages, before anything opens them, while a plain sub-page waits
    // for its first show.
    EXPECT_EQ(Overlay(0).getLoadState(), kLoadBuilt) << "built as the level loads";
    GetNetGameFlow().setGameType(4);
    // Changing the type alone does not touch the pages; refreshPages makes them anew. Overlay(0)
    // is fetched again afterwards, as a reference from before would name the old page.
    stack->refreshPages();
    EXPECT_EQ(Overlay(0).fileName(), "ScoreBoardTeam.layout") << "made anew for the next level";
}

TEST_F(IngamePageStack, TheLegendLineFollowsTheOpenPagesBits) {
    struct Case {
        std::int32_t bits;
        const char* line;
    };
    // The bits are 2 for select, 4 for cancel, 8 for back, 16 for move and 32 for change. So 26 is
    // 2 + 8 + 16 and shows all three parts. 50 is 2 + 16 + 32, where move and change merge into
    // one legend. With cancel set the back bit adds nothing: 12 reads the same as 4.
    const Case cases[] = {
        {26, "LEGEND_SELECT  LEGEND_BACK  LEGEND_MOVE"},
        {50, "LEGEND_SELECT  LEGEND_MOVE_CHANGE"},
        {12, "CANCEL_BUTTON  "},
        {4, "CANCEL_BUTTON  "},
        {34, "LEGEND_SELECT  LEGEND_CHANGE"},
        {18, "LEGEND_SELECT  LEGEND_MOVE"},
        {0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cIngamePageStack::LegendText(c.bits), c.line) << c.bits;

    Make();
    stack->selectOverlay(2);
    stack->setOverlayOpen(true);
    Overlay(2).bits = 50;
    stack->drawLegends();
    EXPECT_EQ(stack->legendBits(), 50);
    EXPECT_EQ(stack->legendsPage()->leftText().text(), "LEGEND_SELECT  LEGEND_MOVE_CHANGE");
    // Changed while the page stays open: the bits are asked for again at each draw, not kept from
    // the opening.
    Overlay(2).bits = 4;
    stack->drawLegends();
    EXPECT_EQ(stack->legendsPage()->leftText().text(), "CANCEL_BUTTON  ");
    stack->setOverlayOpen(false);
    // The page itself still returns 4, but a closed overlay is no longer asked.
    stack->drawLegends();
    EXPECT_EQ(stack->legendBits(), 0) << "nothing open";
}

TEST_F(IngamePageStack, WithoutAMakerTheStackHasNoPagesButItsFlags) {
    cIngamePageStack bare(nullptr);
    EXPECT_EQ(bare.pausePage(), nullptr);
    bare.refreshPages();
    EXPECT_EQ(bare.selectOverlay(0), 0);
    // The flag opens although there is no page to show, so the pause code has to cope with a null
    // page.
    EXPECT_EQ(bare.setPauseOpen(true), 1);
    EXPECT_EQ(bare.isPauseOpen(), 1);
    bare.drawLegends();
    EXPECT_EQ(bare.legendBits(), 0);
}

class IngameSubPageTest : public LayoutPageTest {
protected:
    // Showing a page sets the global menu flag, and it would carry over to the next test.
    void TearDown() override {
        SetIngameMenuShown(false);
        LayoutPageTest::TearDown();
    }
};

TEST_F(IngameSubPageTest, BackReturnsThroughThePauseMenuOnly) {
    Write("a.layout", kOneButton);
    RecordingMenu menu("");
    cIngameSubPage alone("a.layout", nullptr);
    // Without a menu there is nowhere to return to, and Back reports 0.
    EXPECT_EQ(alone.back(), 0);
    EXPECT_TRUE(menu.shown.empty());

    cIngameSubPage owned("a.layout", &menu);
    // -1 means that no return page has been set.
    EXPECT_EQ(owned.returnIndex(), -1);
    owned.setReturnIndex(0);
    cUiHandler* back = nullptr;
    // Takes the handler by the name a layout's click uses, so the binding is tested along with the
    // method.
    ASSERT_EQ(ReadHandler(owned.bindings(), "Back", &back), 1);
    back->invoke();
    ASSERT_EQ(menu.shown.size(), 1u);
    EXPECT_EQ(menu.shown[0], std::make_pair(0, 0));
    cUiHandler* options = nullptr;
    EXPECT_EQ(ReadHandler(owned.bindings(), "Options", &options), 1);
    EXPECT_EQ(owned.legendFlags(), kLegendsSelectBackMove);
    EXPECT_EQ(owned.query(), 0);
}

TEST_F(IngameSubPageTest, ALayoutIsBuiltOnItsFirstShowOnlyAndShownFlagsFollow) {
    Write("a.layout", kOneButton);
    cIngameSubPage page("a.layout", nullptr);
    EXPECT_EQ(page.isShown(), 0);
    EXPECT_EQ(page.getLoadState(), kLoadFile) << "not built before the first show";
    page.show();
    ASSERT_EQ(page.getLoadState(), kLoadBuilt);
    EXPECT_EQ(page.isShown(), 1);
    EXPECT_TRUE(IngameMenuShown());
    // Counted before the page is hidden: building it a second time would add its widgets again.
    const std::size_t widgets = page.children().size();
    page.hide();
    EXPECT_EQ(page.isShown(), 0);
    EXPECT_FALSE(IngameMenuShown());
    // With the file gone a second read would fail, so the page can stay built only if the second
    // show does not load it.
    std::filesystem::remove(disc->HostPath("a.layout"));
    page.show();
    EXPECT_EQ(page.getLoadState(), kLoadBuilt) << "not read again";
    EXPECT_EQ(page.children().size(), widgets);
    page.hide();
}

TEST_F(IngameSubPageTest, TheLegendsPageCarriesItsTwoTexts) {
    Write("IngameControls.layout", kLegends);
    cLegendsPage legends("IngameControls.layout", nullptr);
    // Builds the page without showing it, since the texts have no target widget until the layout
    // is built.
    BuildPageNow(&legends);
    ASSERT_EQ(legends.getLoadState(), kLoadBuilt);
    legends.setLeftText("LEGEND_SELECT  ");
    EXPECT_EQ(legends.leftText().text(), "LEGEND_SELECT  ");
    EXPECT_NE(legends.leftText().target(), nullptr) << "bound to its text widget";
    EXPECT_NE(legends.rightText().target(), nullptr);
}

}  // namespace
