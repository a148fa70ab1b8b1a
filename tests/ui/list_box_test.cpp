// The list box, its rows and sources, the named value list and the keyed
// option list: scrolling, paging, selection, weights and their refusals.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "layout_page_fixture.h"
#include "ui/list_box_widget.h"
#include "ui/named_value_list.h"
#include "ui/online/option_sets.h"
#include "ui/ui_list_item.h"
#include "ui/ui_list_source.h"
#include "ui/ui_option_list.h"
#include "ui/ui_pad_input.h"

namespace {

// A row that writes its text into cell 0 when a list attaches it, and not in its constructor.
class Row : public cUiListItem {
public:
    explicit Row(std::string t) : text(std::move(t)) {}
    void onAttached() override { setCellText(0, text); }
    std::string text;
};

// Counts the calls a list makes to its source, so tests can tell a change that was reported from
// one that was not. The constructor takes the column count, which some tests vary.
class CountingSource : public cUiListSource {
public:
    explicit CountingSource(std::uint32_t columns = 1) : cUiListSource(columns) {}
    void onSelectionChanged(cListBoxWidget*) override { ++changes; }
    void onSelect(cListBoxWidget*, const sUiEvent&) override { ++selects; }
    void onCancel(cListBoxWidget*, const sUiEvent&) override { ++cancels; }
    int changes = 0;
    int selects = 0;
    int cancels = 0;
};

// Owns a list together with its source and rows. The source is declared before the box because the
// box is built with its address. The list holds plain pointers to the rows, which belong to the
// items vector.
struct ListFixture {
    explicit ListFixture(int rows, int visible = 4, std::uint32_t columns = 1) : source(columns) {
        // The rectangle is 20 high for each visible row, matching the line height, so the default
        // of four rows makes a box 80 high.
        box = std::make_unique<cListBoxWidget>(nullptr, nullptr, nullptr, sUiRect{0, 0, 400, 20.0f * visible}, visible,
                                               1, &source, 20.0f, nullptr);
        for (int i = 0; i < rows; ++i) items.push_back(std::make_unique<Row>("row" + std::to_string(i)));
        for (int i = 0; i < rows; ++i) box->insertItem(items[static_cast<std::size_t>(i)].get(), i);
    }
    // A full press and release. The release matters: without it the button counts as held and
    // later updates would repeat it.
    void press(std::int32_t button) {
        box->handleEvent(sUiEvent{button, 0});
        box->handleEvent(sUiEvent{button, 1});
    }
    CountingSource source;
    std::unique_ptr<cListBoxWidget> box;
    std::vector<std::unique_ptr<Row>> items;
};

class ListBoxTest : public ::testing::Test {
protected:
    // The repeat timer and the current sound player are shared by the whole process. Resetting the
    // timer on both sides keeps a button held in one test from repeating in the next, and the
    // player is unset at the end because sounds dies with the fixture.
    void SetUp() override {
        cUiRepeatTimer::get().reset();
        cUiSoundPlayer::setCurrent(&sounds);
    }
    void TearDown() override {
        cUiSoundPlayer::setCurrent(nullptr);
        cUiRepeatTimer::get().reset();
    }
    cUiSoundPlayer sounds;
};

}  // namespace

TEST_F(ListBoxTest, DownFromTheLastVisibleRowScrollsByOne) {
    ListFixture f(10);
    cWidget::activate(f.box.get());
    ASSERT_EQ(f.box->selectedIndex(), 0) << "focusing a list with rows selects row 0";
    // Three presses walk from row 0 to row 3, the last of the window 0 to 3. The fourth has to
    // move the window to rows 1 to 4.
    for (int i = 0; i < 3; ++i) f.press(kUiButtonDown);
    EXPECT_EQ(f.box->selectedIndex(), 3);
    EXPECT_EQ(f.box->firstVisible(), 0);
    f.press(kUiButtonDown);
    EXPECT_EQ(f.box->selectedIndex(), 4);
    EXPECT_EQ(f.box->firstVisible(), 1);
    // Four presses, four reports: the selection of row 0 on gaining focus is not told to the
    // source.
    EXPECT_EQ(f.source.changes, 4);
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundMove);
    EXPECT_EQ(f.items[4]->state(), kUiStateHighlight);
    EXPECT_EQ(f.items[3]->state(), kUiStateNormal);
}

TEST_F(ListBoxTest, PagingMovesByAWindowWithoutSourceCallOrSound) {
    ListFixture f(10);
    cWidget::activate(f.box.get());
    for (int i = 0; i < 8; ++i) f.press(kUiButtonDown);
    // Eight presses select row 8, which puts rows 5 to 8 in the window.
    ASSERT_EQ(f.box->firstVisible(), 5);
    const int changes = f.source.changes;
    const int played = sounds.playCount();
    // A page adds 4 to both numbers and then limits them: 8 + 4 stops at the last row, 9, and the
    // window stops at 10 - 4 = 6. Paging back from there gives 9 - 4 = 5 and 6 - 4 = 2, so a page
    // forth and back need not return to the same row.
    f.press(kUiButtonShoulderRight);
    EXPECT_EQ(f.box->selectedIndex(), 9);
    EXPECT_EQ(f.box->firstVisible(), 6);
    f.press(kUiButtonShoulderLeft);
    EXPECT_EQ(f.box->selectedIndex(), 5);
    EXPECT_EQ(f.box->firstVisible(), 2);
    EXPECT_EQ(f.source.changes, changes);
    EXPECT_EQ(sounds.playCount(), played);
}

TEST_F(ListBoxTest, SelectAndCancelReachTheSourceWithTheirSounds) {
    ListFixture f(3);
    cWidget::activate(f.box.get());
    f.press(kUiButtonSelect);
    EXPECT_EQ(f.source.selects, 1);
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundSelect);
    f.press(kUiButtonCancel);
    EXPECT_EQ(f.source.cancels, 1);
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundBack);
    EXPECT_EQ(f.box->handleEvent(sUiEvent{kUiButtonLeft, 0}), 1) << "left is the page's";
}

TEST_F(ListBoxTest, AnEmptyListSelectsNothingAndUsesItsButtons) {
    ListFixture f(0);
    cWidget::activate(f.box.get());
    // -1 stands for no selection. The press below is still used, answer 0, so the page does not
    // act on it.
    EXPECT_EQ(f.box->selectedIndex(), -1);
    EXPECT_EQ(f.box->handleEvent(sUiEvent{kUiButtonDown, 0}), 0);
    EXPECT_EQ(f.box->selectedIndex(), -1);
}

// A move past either end is still the list's: it uses the press (the page
// follows no up or down link from the rows), selects nothing new and
// sounds nothing; left and right stay the page's.
TEST_F(ListBoxTest, AMovePastEitherEndIsTheListsAndDoesNothing) {
    ListFixture f(3);
    cWidget::activate(f.box.get());
    const int played = sounds.playCount();
    EXPECT_EQ(f.box->handleEvent(sUiEvent{kUiButtonUp, 0}), 0) << "up from the first row";
    EXPECT_EQ(f.box->selectedIndex(), 0);
    EXPECT_EQ(f.source.changes, 0);
    EXPECT_EQ(sounds.playCount(), played);
    f.press(kUiButtonDown);
    f.press(kUiButtonDown);
    ASSERT_EQ(f.box->selectedIndex(), 2);
    const int moved = sounds.playCount();
    EXPECT_EQ(f.box->handleEvent(sUiEvent{kUiButtonDown, 0}), 0) << "down from the last row";
    EXPECT_EQ(f.box->selectedIndex(), 2);
    // Three rows fit in a window of four, so nothing scrolls.
    EXPECT_EQ(f.box->firstVisible(), 0);
    EXPECT_EQ(f.source.changes, 2);
    EXPECT_EQ(sounds.playCount(), moved);
    EXPECT_EQ(f.box->handleEvent(sUiEvent{kUiButtonDown, 1}), 0) << "a release stays the list's";
    for (int button : {kUiButtonLeft, kUiButtonRight})
        EXPECT_EQ(f.box->handleEvent(sUiEvent{button, 0}), 1) << button << ": the page's";
    EXPECT_EQ(f.box->handleEvent(sUiEvent{kUiButtonUp, 0}), 0) << "a move within the rows";
    EXPECT_EQ(f.box->selectedIndex(), 1);
}

TEST_F(ListBoxTest, HeldDownRepeatsWhileFocused) {
    ListFixture f(10);
    cWidget::activate(f.box.get());
    f.box->handleEvent(sUiEvent{kUiButtonDown, 0});
    ASSERT_EQ(f.box->selectedIndex(), 1);
    // Sixty steps of a sixtieth make one second. The press itself moved to row 1 at once, so a
    // result above 2 needs at least two repeats.
    for (int i = 0; i < 60; ++i) f.box->update(1.0f / 60.0f);
    EXPECT_GT(f.box->selectedIndex(), 2) << "a held second repeats after the first delay";
    const int held = f.box->selectedIndex();
    f.box->handleEvent(sUiEvent{kUiButtonDown, 1});
    for (int i = 0; i < 60; ++i) f.box->update(1.0f / 60.0f);
    EXPECT_EQ(f.box->selectedIndex(), held) << "the release stops it";
}

TEST_F(ListBoxTest, RemovalsKeepTheSelectionAndWindowOnRows) {
    ListFixture f(6);
    cWidget::activate(f.box.get());
    f.box->select(3);
    // The index stays at 3 but now means another row, items[4]. Removing row 0 afterwards lowers
    // the index to 2 while the same row stays selected.
    f.box->removeItemAt(3);
    EXPECT_EQ(f.box->selectedIndex(), 3) << "the next row takes the index";
    EXPECT_EQ(f.box->selectedItem(), f.items[4].get());
    f.box->removeItemAt(0);
    EXPECT_EQ(f.box->selectedIndex(), 2) << "a row above moves the selection up";
    EXPECT_FALSE(f.items[0]->isAttached());
    // Removing the last rows under a selection at the end keeps it on a row.
    f.box->select(f.box->itemCount() - 1);
    f.box->removeItemAt(f.box->itemCount() - 1);
    EXPECT_EQ(f.box->selectedIndex(), f.box->itemCount() - 1);
    ASSERT_NE(f.box->selectedItem(), nullptr);
    // Index 3 is past the end of a three-row list. Whatever the call does with it, the window must
    // start at 0 once a single row is left.
    f.box->setFirstVisible(3);
    while (f.box->itemCount() > 1) f.box->removeItemAt(0);
    EXPECT_EQ(f.box->firstVisible(), 0);
    EXPECT_EQ(f.box->selectedIndex(), 0);
}

TEST_F(ListBoxTest, OutOfRangeCallsAreRefused) {
    // Three rows and two columns, so the valid rows are 0 to 2 and the valid columns 0 and 1.
    ListFixture f(3, 4, 2);
    EXPECT_FALSE(f.box->select(3));
    EXPECT_FALSE(f.box->select(-2));
    // -1 is accepted because it clears the selection; values below it are refused.
    EXPECT_TRUE(f.box->select(-1));
    Row extra("x");
    // With three rows, 3 would be the highest place to insert at, which appends. 5 would leave a
    // gap.
    EXPECT_FALSE(f.box->insertItem(&extra, 5));
    EXPECT_FALSE(f.box->insertItem(&extra, -1));
    EXPECT_FALSE(f.box->insertItem(f.items[0].get(), 0)) << "a row already in the list";
    EXPECT_EQ(f.box->itemCount(), 3);
    // The column setters have no result to report a refusal with. The checks read the value back:
    // a width of 0 and an empty text stand for a column that does not exist.
    f.source.setColumnWidth(2, 50);
    f.source.setColumnAlignment(-1, 2);
    EXPECT_EQ(f.source.columnWidth(2), 0);
    f.items[0]->setCellText(2, "no cell");
    EXPECT_EQ(f.items[0]->cellText(2), "");
    CountingSource none(0);
    cListBoxWidget box(nullptr, nullptr, nullptr, sUiRect{0, 0, 100, 100}, 5, 1, &none, 20.0f, nullptr);
    EXPECT_EQ(box.source(), nullptr) << "a source without columns";
}

TEST_F(ListBoxTest, TheListAndItsSourceLetGoOfEachOtherWhenEitherDies) {
    auto source = std::make_unique<CountingSource>();
    // Declared outside the block so that the row outlives the list and can be asked whether it was
    // let go.
    Row row("a");
    {
        cListBoxWidget box(nullptr, nullptr, nullptr, sUiRect{0, 0, 100, 100}, 5, 1, source.get(), 20.0f, nullptr);
        box.insertItem(&row, 0);
        EXPECT_TRUE(row.isAttached());
    }
    EXPECT_FALSE(row.isAttached()) << "a dying list detaches its rows";
    EXPECT_EQ(source->listBox(), nullptr);
    // The source can serve a second list because the first one cleared the link when it died.
    cListBoxWidget box(nullptr, nullptr, nullptr, sUiRect{0, 0, 100, 100}, 5, 0, source.get(), 20.0f, nullptr);
    source.reset();
    EXPECT_EQ(box.source(), nullptr) << "a dying source detaches itself";
    EXPECT_EQ(box.acceptsFocus(), 0);
}

TEST_F(ListBoxTest, WeightsScaleToTheListsWidth) {
    CountingSource source(4);
    const std::int32_t weights[] = {201, 83, 157, 74};
    // The weights are set before the list exists, because the widths are worked out from them when
    // the list is built.
    for (int c = 0; c < 4; ++c) source.setColumnWidth(c, weights[c]);
    cListBoxWidget box(nullptr, nullptr, nullptr, sUiRect{100, 0, 500, 100}, 5, 1, &source, 20.0f, nullptr);
    // The weights add up to 515 and the list is 400 wide. 201 * 400 / 515 is 156.1, and fractions
    // are dropped: 121.9 becomes 121. The four widths come to 398, so the columns may fall a
    // little short of the list.
    EXPECT_EQ(source.columnWidth(0), 156);
    EXPECT_EQ(source.columnWidth(1), 64);
    EXPECT_EQ(source.columnWidth(2), 121);
    EXPECT_EQ(source.columnWidth(3), 57);
    CountingSource even(3);
    cListBoxWidget plain(nullptr, nullptr, nullptr, sUiRect{0, 0, 100, 100}, 5, 1, &even, 20.0f, nullptr);
    // Without weights the columns share the width equally: 100 / 3 gives 33.
    EXPECT_EQ(even.columnWidth(2), 33);
}

TEST_F(ListBoxTest, NamedValueRowsSortByTextAndEqualOnesGoAmongTheirEquals) {
    cNamedValueList list;
    cListBoxWidget box(nullptr, nullptr, nullptr, sUiRect{0, 0, 100, 100}, 5, 1, &list, 20.0f, nullptr);
    list.add("b", 1);
    list.add("b", 2);
    list.add("b", 3);
    list.add("a", 4);
    ASSERT_EQ(box.itemCount(), 4);
    // The cast holds because the rows in this box were all made by the named value list.
    auto value = [&](int i) { return static_cast<const cNamedValueItem*>(box.itemAt(i))->value(); };
    // Equal texts delivered 1, 2, 3 stand 2, 3, 1: each lands among its equals.
    EXPECT_EQ(value(0), 4);
    // The second "b" goes before the first and the third between them, giving 2, 3, 1. Code that
    // needs the order of arrival cannot take it from the rows.
    EXPECT_EQ(value(1), 2);
    EXPECT_EQ(value(2), 3);
    EXPECT_EQ(value(3), 1);
    list.clear();
    EXPECT_EQ(box.itemCount(), 0);
}

// ---- option lists ----

namespace {

// Takes the place of the combo box that shows the option. It counts every call, so a test can see
// a redraw even when the text stays the same.
struct Display : cUiOptionDisplay {
    void setText(const std::string& t) override {
        text = t;
        ++shown;
    }
    std::string text;
    int shown = 0;
};

struct Listener {
    int invoke() { return ++calls; }
    int enabled() { return on; }
    int calls = 0;
    int on = 1;
};

}  // namespace

TEST(OptionList, KeysOrderAscendingAndTheFirstAddedStaysCurrent) {
    cUiOptionList<int> list(0, nullptr);
    Display display;
    list.attach(&display);
    AddSpeakerModeOptions(list);
    std::vector<std::string> order;
    for (const auto& [key, label] : list.entries()) order.push_back(label);
    EXPECT_EQ(order, (std::vector<std::string>{"Mono", "Stereo", "5.1 Surround"}));
    // Key 2 is last in the order and yet current, because it was added first. Adding further
    // entries does not move the current one.
    EXPECT_EQ(list.currentKey(), 2);
    EXPECT_EQ(display.text, "5.1 Surround");
    list.add(2, "again");
    EXPECT_EQ(list.currentLabel(), "5.1 Surround") << "a present key changes nothing";
}

TEST(OptionList, SteppingWrapsOrStopsAndStillTellsTheListener) {
    Listener l;
    cUiCallback<Listener> listener(&l, &Listener::invoke, &Listener::enabled);
    // The first argument chooses what happens at the ends: 0 wraps round and 1 stops.
    cUiOptionList<int> wrap(0, &listener);
    cUiOptionList<int> stop(1, &listener);
    Display a, b;
    wrap.attach(&a);
    stop.attach(&b);
    for (int k : {0, 1, 2}) {
        wrap.add(k, std::to_string(k));
        stop.add(k, std::to_string(k));
    }
    wrap.previous(1);
    EXPECT_EQ(wrap.currentKey(), 2);
    // The argument does not set the distance. From key 2, five steps round three entries would end
    // on key 1, while a single step wraps to key 0.
    wrap.next(5);
    EXPECT_EQ(wrap.currentKey(), 0) << "each call moves by one, past the end to the first";
    stop.previous(1);
    EXPECT_EQ(stop.currentKey(), 0);
    stop.select(2);
    const int shown = b.shown;
    stop.next(1);
    EXPECT_EQ(stop.currentKey(), 2);
    // The step cannot move past the last key, but the display is still set again and the listener
    // is still called.
    EXPECT_EQ(b.shown, shown + 1);
    // Two steps on each list make four calls. Adding entries and select do not reach the listener.
    EXPECT_EQ(l.calls, 4);
    // Selecting a key that is not in the list answers 0 and leaves the current entry alone.
    EXPECT_EQ(stop.select(7), 0);
    EXPECT_EQ(stop.currentKey(), 2);
    l.on = 0;
    // canChange needs a listener that is enabled, an attached display and at least one entry. The
    // three checks from here on take these away one at a time.
    EXPECT_EQ(stop.canChange(), 0);
    cUiOptionList<int> unbound(0, nullptr);
    unbound.add(1, "x");
    EXPECT_EQ(unbound.canChange(), 0) << "no combo box bound";
    cUiOptionList<int> empty(0, nullptr);
    empty.attach(&a);
    EXPECT_EQ(empty.canChange(), 0);
}

TEST(OptionList, ErasingTheCurrentEntryMovesItToTheNextElseThePrevious) {
    cUiOptionList<int> list(0, nullptr);
    // Key 0 is added first and would be current, so the test selects 1 to have a neighbour on each
    // side.
    for (int k : {0, 1, 2}) list.add(k, std::to_string(k));
    list.select(1);
    list.erase(1);
    ASSERT_TRUE(list.hasCurrent());
    EXPECT_EQ(list.currentKey(), 2);
    list.erase(2);
    ASSERT_TRUE(list.hasCurrent());
    EXPECT_EQ(list.currentKey(), 0);
    list.erase(0);
    EXPECT_FALSE(list.hasCurrent());
    // Stepping through an empty list must do nothing, not even set a current entry.
    list.next(1);
    list.previous(1);
    EXPECT_FALSE(list.hasCurrent());
}

TEST(OptionList, TheTimeLimitHas21EntriesAndTakesNoLimitBack) {
    cUiOptionList<unsigned> list(0, nullptr);
    AddTimeLimitOptions(list);
    ASSERT_EQ(list.entries().size(), 21u);
    EXPECT_EQ(list.entries().at(1), "1 minute");
    EXPECT_EQ(list.entries().at(9), "9 minutes");
    EXPECT_EQ(list.entries().at(60), "60 minutes");
    // The keys are minutes and have gaps: 10 and 60 are present but 11 is not, so a caller cannot
    // count up by one to reach the next entry.
    EXPECT_EQ(list.entries().count(11), 0u);
    // Moves the current entry off key 0 first, so that erasing 0 does not shift it. Putting 0 back
    // returns it to the front, since entries stand in key order, and leaves 10 current.
    list.select(10);
    list.erase(0);
    list.add(0, "No limit");
    EXPECT_EQ(list.entries().begin()->second, "No limit");
    EXPECT_EQ(list.currentKey(), 10u);
}

// ---- the "listbox" creator ----

class ListBoxCreatorTest : public LayoutPageTest {};

TEST_F(ListBoxCreatorTest, ALineOfNoHeightOrABoxUnderALineMakesNoWidget) {
    // A box of 100 with lines of 20 shows 100 / 20 = 5 rows. A box of 10 has no room for even one
    // such line, and a line height of zero or less cannot divide the box at all. In these cases
    // the page loads without the list.
    const struct {
        const char* name;
        const char* text;
        int widgets;
        int rows;
    } cases[] = {
        {"lines of 20 in 100", "listbox l\n position 0 0 200 100\n component face\n compback wide\n font plain\n lineheight 20\nend\n", 1, 5},
        {"line height 0", "listbox l\n position 0 0 200 100\n component face\n compback wide\n font plain\n lineheight 0\nend\n", 0, 0},
        {"line height -5", "listbox l\n position 0 0 200 100\n component face\n compback wide\n font plain\n lineheight -5\nend\n", 0, 0},
        {"a box under a line", "listbox l\n position 0 0 200 10\n component face\n compback wide\n font plain\n lineheight 20\nend\n", 0, 0},
        {"no background", "listbox l\n position 0 0 200 100\n component face\n font plain\nend\n", 0, 0},
    };
    for (const auto& c : cases) {
        auto page = Build(c.text);
        ASSERT_EQ(page->getLoadState(), kLoadBuilt) << c.name;
        ASSERT_EQ(static_cast<int>(page->children().size()), c.widgets) << c.name;
        // Cases that make no widget have no child 0 to look at.
        if (c.widgets) {
            EXPECT_EQ(static_cast<cListBoxWidget*>(Child(*page, 0))->visibleRows(), c.rows) << c.name;
        }
    }
}
