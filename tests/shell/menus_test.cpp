// The menu engine: opening and closing pages with the input modes they
// borrow, the cursor and choices under the pad, the layout and frame
// geometry, the hint bar, wrapped text, and the engine's limits.

#include "menu_fixture.h"

#include <cstring>
#include <string>

#include "input/controller_input.h"
#include "input/input_remap.h"
#include "platform/rw/rw_raster.h"

namespace {

// A page of the test's own, built by the handler of page 5 (which waits
// for the memory-card screens): the handler is skipped, the test fills it.
MenuPage* OpenBlank(int key = 5) {
    if (!MenuOpenPage(key, nullptr)) return nullptr;
    return MenuStackPage(MenuDepth() - 1);
}

// The callbacks below are plain functions, so they report through these globals; the fixture
// clears them before each test.
int g_changes = 0;
int g_selects = 0;
MenuChoice* g_changed = nullptr;
void CountChange(MenuPage*, MenuItem*, MenuChoice* choice, void*) {
    ++g_changes;
    g_changed = choice;
}
void CountSelect(MenuPage*, MenuItem*, MenuChoice*, void*) { ++g_selects; }
void OpenQuitOnSelect(MenuPage*, MenuItem*, MenuChoice*, void*) { MenuOpenPage(kMenuKeyQuit, nullptr); }
void CloseTopOnChange(MenuPage*, MenuItem*, MenuChoice*, void*) { MenuCloseTop(); }

// Gives every choice of the line the same two callbacks, so a test tells the choices apart by the
// pointer that CountChange stores. The default has no select callback. The result is null when the
// page has no room for another line.
MenuItem* Line(MenuPage* page, const char* label, std::initializer_list<const char*> choices,
               MenuChoiceCallback change = CountChange, MenuChoiceCallback select = nullptr) {
    MenuItem* item = MenuAddLine(page);
    if (!item) return nullptr;
    MenuSetLabel(item, label);
    for (const char* text : choices) {
        MenuChoice* choice = MenuAddChoice(item, text);
        choice->onChange = change;
        choice->onSelect = select;
    }
    return item;
}

class MenuEngineTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        g_changes = g_selects = 0;
        g_changed = nullptr;
    }
};

TEST_F(MenuEngineTest, OpeningNeedsACameraARoomAndAKnownKey) {
    // MenuRender is also how the engine learns its camera. Null takes the camera away again, and
    // no page can open until one is given back.
    MenuRender(nullptr);
    EXPECT_EQ(MenuOpenPage(kMenuKeyQuit, nullptr), 0) << "no camera yet";
    EXPECT_EQ(MenuDepth(), 0);
    MenuRender(cam.camera);
    EXPECT_EQ(MenuOpenPage(36, nullptr), 0) << "the table has no key 36";
    EXPECT_EQ(MenuDepth(), 0);
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    ASSERT_EQ(MenuOpenPage(kMenuKeyQuit, nullptr), 1);
    // A refused open must leave the stack alone: the depth stays 2 and the quit page stays on top.
    EXPECT_EQ(MenuOpenPage(kMenuKeyRestart, nullptr), 0) << "the stack holds two";
    EXPECT_EQ(MenuDepth(), 2);
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyQuit);
    EXPECT_EQ(IsMenuPageOpen(kMenuKeyPause), 1);
    EXPECT_EQ(IsMenuPageOpen(kMenuKeyRestart), 0);
}

TEST_F(MenuEngineTest, EveryWayOfClosingTheLastPageGivesTheInputModesBack) {
    // A mix of modes of our own, so that "back as before" is not "all 0".
    for (int i = 0; i < kGameInputCount; ++i) SetInputMapping(i, i % 3);
    // The expected mode is passed as a function of the index, so one check serves both for the
    // modes while a menu is up and for the mixed ones that must come back.
    auto modesAre = [](auto expected) {
        for (int i = 0; i < kGameInputCount; ++i)
            if (GetInputMapping(i) != expected(i)) return false;
        return true;
    };
    auto asBefore = [](int i) { return i % 3; };
    auto allPressed = [](int) { return 0; };
    using Close = void (*)(MenuTest&);
    const struct {
        const char* how;
        Close close;
    } ways[] = {
        {"close top", [](MenuTest&) { MenuCloseTop(); MenuCloseTop(); }},
        {"close by key, top first", [](MenuTest&) { MenuClosePage(kMenuKeyQuit, 1); MenuClosePage(kMenuKeyPause, 1); }},
        {"close by key, the lower first", [](MenuTest&) { MenuClosePage(kMenuKeyPause, 0); MenuClosePage(kMenuKeyQuit, 0); }},
        {"close all", [](MenuTest&) { MenuCloseAll(); }},
        {"level start", [](MenuTest&) { MenuLevelStart(); }},
        {"back button", [](MenuTest& t) {
             // The pause page ignores the back button, so it is taken out from under the quit page
             // first. Triangle then closes the quit page, which is the last one left.
             MenuClosePage(kMenuKeyPause, 0);
             t.Press("triangle");
         }},
    };
    // The ways share one engine, and each must leave an empty stack and the mixed modes behind. A
    // page left open by one way would make the opens of the next fail, since the stack holds only
    // two.
    for (const auto& way : ways) {
        ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1) << way.how;
        EXPECT_TRUE(modesAre(allPressed)) << way.how << ": a menu up reads presses only";
        ASSERT_EQ(MenuOpenPage(kMenuKeyQuit, nullptr), 1) << way.how;
        way.close(*this);
        EXPECT_EQ(MenuDepth(), 0) << way.how;
        EXPECT_TRUE(modesAre(asBefore)) << way.how;
    }
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    MenuShutdown();
    EXPECT_TRUE(modesAre(asBefore)) << "shutdown";
}

TEST_F(MenuEngineTest, ClosingTheLowerPageMovesTheTopDown) {
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    ASSERT_EQ(MenuOpenPage(kMenuKeyQuit, nullptr), 1);
    // Both closes in this test pass 1, so the only difference between them is whether the page was
    // on top, and that decides if the back sound plays.
    MenuClosePage(kMenuKeyPause, 1);
    EXPECT_EQ(MenuDepth(), 1);
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyQuit);
    EXPECT_EQ(MenuSoundCount(kMenuSoundBack), 0) << "the page closed was not the top one";
    MenuClosePage(kMenuKeyQuit, 1);
    EXPECT_EQ(MenuDepth(), 0);
    EXPECT_EQ(MenuSoundCount(kMenuSoundBack), 1);
}

TEST_F(MenuEngineTest, HoldingDownMovesOneLineAndTheCursorSkipsPlainLines) {
    MenuPage* page = OpenBlank();
    ASSERT_NE(page, nullptr);
    // Items 0, 2 and 3 have choices. Item 1 has only a label, so the cursor must step over it.
    Line(page, "a", {"x"});
    MenuSetLabel(MenuAddLine(page), "plain");
    Line(page, "b", {"x"});
    Line(page, "c", {"x"});
    MenuLayoutPage(page, 0, 0);
    EXPECT_EQ(page->currentItem, 0);
    // This runs eleven frames, ten with down held and one with it released. Only the moment the
    // button goes down counts, which gives one move and one sound.
    Hold("down", 10);
    EXPECT_EQ(page->currentItem, 2) << "one line for the whole hold, over the plain line";
    EXPECT_EQ(MenuSoundCount(kMenuSoundMove), 1);
    Press("down");
    EXPECT_EQ(page->currentItem, 3);
    Press("down");
    EXPECT_EQ(page->currentItem, 0) << "down wraps to the first";
    Press("up");
    EXPECT_EQ(page->currentItem, 3) << "up wraps to the last";
}

TEST_F(MenuEngineTest, LeftAndRightWrapAndRunTheCallbackOfTheChoiceShownBefore) {
    MenuPage* page = OpenBlank();
    ASSERT_NE(page, nullptr);
    // The two lines differ in their number of choices: three can turn in both directions, while a
    // single choice has nowhere to go.
    MenuItem* three = Line(page, "three", {"a", "b", "c"});
    MenuItem* one = Line(page, "one", {"only"});
    MenuLayoutPage(page, 0, 0);
    ASSERT_EQ(three->currentChoice, 0);
    // The move goes from index 0 to 2, but the callback that runs belongs to index 0. A callback
    // therefore must not take the choice it receives for the one now shown.
    Press("left");
    EXPECT_EQ(three->currentChoice, 2) << "left wraps from the first to the last";
    EXPECT_EQ(g_changed, &three->choices[0]) << "the choice shown before the move";
    EXPECT_EQ(MenuSoundCount(kMenuSoundChange), 1);
    Press("right");
    EXPECT_EQ(three->currentChoice, 0);
    Press("down");
    Press("left");
    Press("right");
    EXPECT_EQ(one->currentChoice, 0) << "one choice ignores left and right";
    // The two changes are the left and the right on the first line. The same presses on the line
    // with one choice ran no callback.
    EXPECT_EQ(g_changes, 2);
}

TEST_F(MenuEngineTest, WithNoChoiceShownLeftTakesTheLastAndRightTheFirst) {
    MenuPage* page = OpenBlank();
    ASSERT_NE(page, nullptr);
    MenuItem* item = Line(page, "speed", {"slow", "norm", "fast"});
    MenuLayoutPage(page, 0, 0);
    for (const auto& c : {std::pair<const char*, int>{"left", 2}, {"right", 0}}) {
        // An index of -1 means no choice is shown. There is then no earlier choice whose callback
        // could run, so the engine runs the new one's, unlike in an ordinary move.
        item->currentChoice = -1;
        g_changed = nullptr;
        Press(c.first);
        EXPECT_EQ(item->currentChoice, c.second) << c.first;
        EXPECT_EQ(g_changed, &item->choices[c.second]) << c.first << ": the new choice's callback runs";
    }
}

TEST_F(MenuEngineTest, ACallbackThatOpensOrClosesAPageEndsThatFramesSteps) {
    MenuPage* page = OpenBlank();
    ASSERT_NE(page, nullptr);
    Line(page, "open", {"go"}, nullptr, OpenQuitOnSelect);
    MenuLayoutPage(page, 0, 0);
    // Select opens the quit page; back in the same frame must not close it.
    Press("cross+triangle");
    // A depth of 2 shows both halves: cross did open the quit page, and the triangle of the same
    // frame was dropped. Had it been handled, the depth would be 1.
    EXPECT_EQ(MenuDepth(), 2);
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyQuit);
    MenuCloseAll();

    page = OpenBlank();
    // Two choices are needed here. With only one, right would be ignored, the change callback
    // would not run and the page would stay open.
    MenuItem* item = Line(page, "close", {"a", "b"}, CloseTopOnChange, CountSelect);
    MenuLayoutPage(page, 0, 0);
    // Right closes the page; the select of the same frame does not run on the freed record.
    Press("right+cross");
    EXPECT_EQ(MenuDepth(), 0);
    EXPECT_EQ(g_selects, 0);
    (void)item;
}

TEST_F(MenuEngineTest, BackOnTheOptionsOverThePauseAppliesAndSoundsOnThePauseNothing) {
    AllTexts();
    MenuSetOptionsPlayer(&player);
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
    record.turnSpeed = 0;  // written back by the apply from the page's work value
    Press("triangle");
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyPause);
    EXPECT_EQ(record.turnSpeed, 1u) << "the options applied";
    EXPECT_EQ(player.turnSpeedApplied, 1);
    EXPECT_EQ(MenuSoundCount(kMenuSoundBack), 1);
    Press("triangle");
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyPause) << "back does nothing on the pause page";
    EXPECT_EQ(MenuSoundCount(kMenuSoundBack), 1);
}

TEST_F(MenuEngineTest, CardPagesCannotBeLeftWithBack) {
    MenuPage* page = OpenBlank();
    ASSERT_NE(page, nullptr);
    // The style is set straight on the blank page, so the test needs no real card page to show
    // that triangle leaves it open.
    page->cardStyle = 1;
    Press("triangle");
    EXPECT_EQ(MenuDepth(), 1);
}

TEST_F(MenuEngineTest, LayoutHeightsAndTheFrameOfABox) {
    MenuPage* page = OpenBlank();
    ASSERT_NE(page, nullptr);
    MenuSetTitle(page, 0, "Title");
    for (int i = 0; i < 3; ++i) Line(page, "", {"item"});
    MenuLayoutPage(page, 0, 0);
    EXPECT_FLOAT_EQ(page->height, 113.625f);
    // The layout derives the width from the text and so from the font. A fixed 200 makes the frame
    // predictable, and the frame has to be rebuilt from it by the next call.
    page->width = 200.0f;
    MenuBuildFrame(page);
    // The box is centred on the 512 by 448 screen. Across, 256 - 100 = 156 and 256 + 100 = 356;
    // down, half of 113.625 is 56.8125, so the edges are 224 - 56.8125 = 167.1875 and 224 +
    // 56.8125 = 280.8125.
    EXPECT_FLOAT_EQ(page->corners[0].x, 156.0f);
    EXPECT_FLOAT_EQ(page->corners[0].y, 167.1875f);
    EXPECT_FLOAT_EQ(page->corners[3].x, 356.0f);
    EXPECT_FLOAT_EQ(page->corners[3].y, 280.8125f);
    // Title underline, one unit high.
    EXPECT_FLOAT_EQ(page->frame[0].v[1].y, 196.875f);
    EXPECT_FLOAT_EQ(page->frame[0].v[0].y, 197.875f);
    // Outer edge: 12 units out, 2 wide.
    EXPECT_FLOAT_EQ(page->frame[11].v[1].x, 144.0f);
    EXPECT_FLOAT_EQ(page->frame[11].v[2].x, 146.0f);
    // The outer edge lies 12 units out at the top as well: 167.1875 - 12 = 155.1875.
    EXPECT_FLOAT_EQ(page->frame[9].v[1].y, 155.1875f);
    // The background in its strip order (L, B), (L, T), (R, B), (R, T).
    EXPECT_FLOAT_EQ(page->background[0].y, 280.8125f);
    EXPECT_FLOAT_EQ(page->background[3].x, 356.0f);
    EXPECT_FLOAT_EQ(page->background[0].a, 232.0f);
    MenuCloseAll();

    page = OpenBlank();
    Line(page, "", {"alone"});
    MenuLayoutPage(page, 0, 0);
    EXPECT_FLOAT_EQ(page->height, 43.75f);
    EXPECT_GT(page->width, 20.0f) << "the widest text times 1.2, plus 20";
}

TEST_F(MenuEngineTest, WithObjectivesShownThePauseStandsLowerTheOptionsAndCardPagesDoNot) {
    AllTexts();
    MenuSetOptionsPlayer(&player);
    MenuServices services;
    // A head of 0 already counts as an objective being shown; 255, used further down, stands for
    // none.
    services.objectiveDisplayHead = [] { return 0; };
    SetMenuServices(services);
    // Corners 0 and 1 lie on the top and bottom edges, so their mean is the centre of the page.
    // The height drops out, and pages with different numbers of lines can be compared.
    auto centreY = [](const MenuPage* p) { return 0.5f * (p->corners[0].y + p->corners[1].y); };
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    // The middle of the 448 high screen is 224; with objectives shown the pause page stands 60
    // units lower.
    EXPECT_FLOAT_EQ(centreY(Top()), 284.0f);
    ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
    EXPECT_FLOAT_EQ(centreY(Top()), 224.0f);
    MenuCloseAll();
    MenuPage* card = OpenBlank();
    card->cardStyle = 1;
    Line(card, "", {"card"});
    MenuLayoutPage(card, 0, 0);
    EXPECT_FLOAT_EQ(centreY(card), 224.0f);
    services.objectiveDisplayHead = [] { return 255; };
    SetMenuServices(services);
    MenuCloseAll();
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    EXPECT_FLOAT_EQ(centreY(Top()), 224.0f) << "255: no objective shown";
}

TEST_F(MenuEngineTest, HintBarPositions) {
    // The arguments are the number of hints in the bar and the index of one of them. The result is
    // a fraction of the screen width, here 0.42 * 512 = 215.04, whereas kMenuHintY is already in
    // screen units.
    EXPECT_FLOAT_EQ(MenuHintX(1, 0) * 512.0f, 215.04f);
    EXPECT_FLOAT_EQ(MenuHintX(2, 0) * 512.0f, 92.16f);
    EXPECT_FLOAT_EQ(MenuHintX(2, 1) * 512.0f, 322.56f);
    EXPECT_FLOAT_EQ(MenuHintX(3, 0) * 512.0f, 51.2f);
    EXPECT_FLOAT_EQ(MenuHintX(3, 1) * 512.0f, 179.2f);
    EXPECT_FLOAT_EQ(MenuHintX(3, 2) * 512.0f, 384.0f);
    EXPECT_FLOAT_EQ(kMenuHintY, 423.36f);
}

TEST_F(MenuEngineTest, WrappedTextBreaksAtTheFirstSpaceOnceALineIsLongEnough) {
    MenuPage* page = OpenBlank();
    ASSERT_NE(page, nullptr);
    const char* text = "The quick brown fox jumps over the lazy dog";
    // "The quick brown fox jumps" is exactly 25 characters, so the space right after it is the
    // first one at which the line may break. That space is dropped, and "over" starts the next
    // item.
    MenuAddWrappedText(page, text, 25);
    ASSERT_EQ(page->itemCount, 2);
    EXPECT_STREQ(page->items[0].label, "The quick brown fox jumps");
    EXPECT_STREQ(page->items[1].label, "over the lazy dog");
    EXPECT_STREQ(text, "The quick brown fox jumps over the lazy dog") << "the caller's text stays";
    // This adds three items after the two already there: "one" at index 2, an empty one at 3 and
    // "two" at 4.
    MenuAddWrappedText(page, "one\n\ntwo", 25);
    ASSERT_EQ(page->itemCount, 5);
    EXPECT_STREQ(page->items[3].label, "") << "two line feeds give an empty line";
    EXPECT_STREQ(page->items[4].label, "two");
}

TEST_F(MenuEngineTest, LongTextsAreCutAndTheRecordRefusesMoreItemsAndChoices) {
    MenuPage* page = OpenBlank();
    ASSERT_NE(page, nullptr);
    const std::string longText(100, 'x');
    MenuSetTitle(page, 0, longText.c_str());
    // The text is cut but still terminated, otherwise strlen would run on past the field. Choices
    // have a shorter field than titles and labels and keep 27 characters.
    EXPECT_EQ(std::strlen(page->title[0]), 63u);
    MenuItem* item = MenuAddLine(page);
    MenuSetLabel(item, longText.c_str());
    EXPECT_EQ(std::strlen(item->label), 63u);
    for (int c = 0; c < kMenuChoicesMax; ++c) ASSERT_NE(MenuAddChoice(item, longText.c_str()), nullptr);
    EXPECT_EQ(std::strlen(item->choices[0].text), 27u);
    EXPECT_EQ(MenuAddChoice(item, "ninth"), nullptr);
    EXPECT_EQ(item->choiceCount, kMenuChoicesMax);
    // Counting starts at 1 because the line made above already takes the first place on the page.
    for (int i = 1; i < kMenuItemsMax; ++i) ASSERT_NE(MenuAddLine(page), nullptr);
    EXPECT_EQ(MenuAddLine(page), nullptr) << "a 17th item";
    EXPECT_EQ(page->itemCount, kMenuItemsMax);
    MenuAddWrappedText(page, "more lines", 2);  // nothing left to add them to
    EXPECT_EQ(page->itemCount, kMenuItemsMax);
}

TEST_F(MenuEngineTest, APageWithNothingSelectableHasNoCursor) {
    ASSERT_EQ(MenuOpenPage(kMenuKeyNoController, nullptr), 1);
    MenuPage* page = Top();
    EXPECT_EQ(page->itemCount, 5);
    EXPECT_EQ(page->currentItem, -1);
    // With the cursor at -1 neither a move nor a select may use it as an index into the items;
    // both presses must leave it as it is.
    Press("down");
    Press("cross");
    EXPECT_EQ(page->currentItem, -1);
    // Item 2 does have a choice, a single space, and still the page gets no cursor. Having a
    // choice is therefore not enough to make a line selectable.
    EXPECT_STREQ(page->items[2].choices[0].text, " ");
}

TEST_F(MenuEngineTest, TheTopPageIsDrawnIntoTheCamera) {
    AllTexts();
    ASSERT_EQ(MenuOpenPage(kMenuKeyQuit, nullptr), 1);
    // The stride is in bytes and a pixel takes four, so this is the pixel at column 10 of row 10,
    // well clear of the box. It is read before the render below and compared with itself
    // afterwards.
    const RwUInt8* outside = cam.raster->pixels + 10 * cam.raster->stride + 10 * 4;
    const RwUInt8 before = outside[0];
    MenuRender(cam.camera);
    // The grey border strip above the box.
    const MenuPage* page = Top();
    // The frame reaches 12 units beyond the box, so a point 5 units above the top edge, halfway
    // across the screen, falls within the border.
    const int x = 256, y = static_cast<int>(page->corners[0].y) - 5;
    const RwUInt8* border = cam.raster->pixels + y * cam.raster->stride + x * 4;
    EXPECT_GT(border[0], 30) << "the border is drawn";
    EXPECT_EQ(outside[0], before) << "nothing outside the page";
}

}  // namespace
