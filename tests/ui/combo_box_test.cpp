// The combo box and the numeric range source: stepping, wrapping and
// stopping, held buttons, cycle modes, the disabled look and the binding.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "layout_page_fixture.h"
#include "ui/combo_box_widget.h"
#include "ui/ui_range_source.h"
#include "ui/ui_repeat_timer.h"
#include "ui/ui_sound_player.h"

namespace {

// Stands in for the owner of a range source. invoke counts its calls, so a test can compare the
// count before and after a step, and enabled decides whether the source may change.
struct CountingListener : cUiHandler {
    int invoke() override { return ++invoked; }
    int isEnabled() override { return enabled; }
    int invoked = 0;
    int enabled = 1;
};

class ComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The timer is reached through a static get(), so a button held in one test would
        // otherwise carry its repeat into the next.
        cUiRepeatTimer::get().reset();
        cUiSoundPlayer::setCurrent(&sounds);
    }
    void TearDown() override {
        // The current player points at the fixture's own member, so it is cleared before that
        // member is destroyed.
        cUiSoundPlayer::setCurrent(nullptr);
        cUiRepeatTimer::get().reset();
    }
    // The source is held by plain pointer and the dying box unbinds it, so tests declare the range
    // before the box: locals die in reverse order. The "<" and ">" surround the value in the shown
    // text.
    static std::unique_ptr<cComboBoxWidget> Box(cUiOptionSource* source,
                                                layout::eCycleMode mode = layout::kCycleModeUpDown,
                                                int alwaysFocusable = 1) {
        return std::make_unique<cComboBoxWidget>(nullptr, sUiRect{10, 20, 210, 50}, alwaysFocusable, source, "<",
                                                 ">", nullptr, cComboBoxWidget::sPrompt{}, 1, mode, nullptr);
    }
    // In an event the second field is 0 for a press and 1 for the release.
    static void Press(cWidget& w, int button) {
        w.handleEvent(sUiEvent{button, 0});
        w.handleEvent(sUiEvent{button, 1});
    }
    cUiSoundPlayer sounds;
};

}  // namespace

TEST_F(ComboBoxTest, AWrappingRangeGoesRoundAndClampsAtTheTop) {
    // The numbers are value, minimum, maximum, small step, large step and the stop flag (0 wraps,
    // 1 stops). Then come the minimum's text, prefix, postfix and listener.
    cUiRangeSource range(120, 0, 120, 5, 10, 0, "", "", "", nullptr);
    auto box = Box(&range);
    EXPECT_EQ(box->text().text(), "<120>") << "binding shows the value between prefix and postfix";
    range.next(1);
    EXPECT_EQ(range.value(), 0) << "120 next wraps to 0";
    range.previous(1);
    EXPECT_EQ(range.value(), 120) << "0 previous wraps to 120";
    range.setValue(118);
    // 118 + 5 would be 123, which is held to 120. Wrapping happens when a step starts from the end
    // itself.
    range.next(1);
    EXPECT_EQ(range.value(), 120) << "118 next clamps to 120";
    range.setValue(50);
    range.next(6);
    EXPECT_EQ(range.value(), 60) << "a repeat count of 6 takes the large step";
    // A count of 5 still takes the small step, 60 - 5 = 55, so the large step begins at 6.
    range.previous(5);
    EXPECT_EQ(range.value(), 55);
}

TEST_F(ComboBoxTest, AStoppingRangeStaysAtItsEndButStillRefreshesAndTellsTheListener) {
    CountingListener listener;
    cUiRangeSource range(100, 0, 100, 5, 10, 1, "", "", "%", &listener);
    auto box = Box(&range);
    // Read after the binding, so the difference measures the one step that follows.
    const int before = listener.invoked;
    range.next(1);
    EXPECT_EQ(range.value(), 100);
    // The listener is told although the value stayed at 100.
    EXPECT_EQ(listener.invoked, before + 1);
    EXPECT_EQ(box->text().text(), "<100%>");
    range.setValue(0);
    range.previous(1);
    EXPECT_EQ(range.value(), 0);
}

TEST_F(ComboBoxTest, TheMinimumTextStandsForTheMinimumOnly) {
    cUiRangeSource range(0, 0, 120, 5, 10, 0, "None", "", " seconds", nullptr);
    auto box = Box(&range);
    EXPECT_EQ(box->text().text(), "<None>");
    // 0 + 5 leaves the minimum, so the number and its postfix replace "None", which is shown
    // without the postfix.
    range.next(1);
    EXPECT_EQ(box->text().text(), "<5 seconds>");
    range.setValue(0);
    EXPECT_EQ(box->text().text(), "<None>") << "setValue updates the text";
}

TEST_F(ComboBoxTest, SetMaximumLowersTheValueAndIgnoresOneBelowTheMinimum) {
    cUiRangeSource range(9, 0, 15, 1, 2, 0, "Any", "", "", nullptr);
    auto box = Box(&range);
    // The value 9 lies above the new maximum and is pulled down to 3.
    range.setMaximum(3);
    EXPECT_EQ(range.value(), 3);
    range.next(1);
    EXPECT_EQ(range.value(), 0) << "wraps within 0..3";
    // -1 is below the minimum of 0, so the call is ignored and the range stays 0..3.
    range.setMaximum(-1);
    EXPECT_EQ(range.maximum(), 3);
    range.setMaximum(15);
    EXPECT_EQ(range.value(), 0) << "a wider range keeps the value";
    range.setValueClamped(500);
    EXPECT_EQ(range.value(), 15);
}

TEST_F(ComboBoxTest, CycleModesTakeTheirButtonsAndLeaveTheOthersToThePage) {
    const struct {
        layout::eCycleMode mode;
        int next;
        // -1 marks a mode that has no button for stepping back.
        int previous;
        int unused;
    } cases[] = {{layout::kCycleModeUpDown, 2, 3, 0},
                 {layout::kCycleModeSideways, 1, 0, 2},
                 {layout::kCycleModeShoulders, 9, 8, 1},
                 {layout::kCycleModeSelect, 4, -1, 0}};
    for (const auto& c : cases) {
        cUiRangeSource range(10, 0, 100, 5, 10, 0, "", "", "", nullptr);
        auto box = Box(&range, c.mode);
        // A return of 0 means the box used the event; 1 passes it on to the page.
        EXPECT_EQ(box->handleEvent(sUiEvent{c.next, 0}), 0);
        EXPECT_EQ(range.value(), 15) << c.mode;
        EXPECT_EQ(sounds.lastPlayed(), kUiSoundMove);
        EXPECT_EQ(box->handleEvent(sUiEvent{c.next, 1}), 0) << "the release is used too";
        if (c.previous >= 0) {
            Press(*box, c.previous);
            EXPECT_EQ(range.value(), 10) << c.mode;
        }
        // The value is 15 in select mode, which has no step back, and 10 in the others.
        const int stepped = range.value();
        EXPECT_EQ(box->handleEvent(sUiEvent{c.unused, 0}), 1) << c.mode;
        EXPECT_EQ(range.value(), stepped);
    }
    cUiRangeSource range(10, 0, 100, 5, 10, 0, "", "", "", nullptr);
    auto box = Box(&range);
    EXPECT_EQ(box->handleEvent(sUiEvent{0, 0}), 1) << "mode 0 leaves left to the page";
    EXPECT_EQ(box->handleEvent(sUiEvent{1, 0}), 1) << "and right";
}

TEST_F(ComboBoxTest, AHeldButtonRepeatsWhileHighlightedAndStopsOnRelease) {
    cUiRangeSource range(0, 0, 1000, 5, 10, 0, "", "", "", nullptr);
    auto box = Box(&range);
    // Repeats need the highlight, which activating the box gives it.
    cWidget::activate(box.get());
    box->handleEvent(sUiEvent{2, 0});
    EXPECT_EQ(range.value(), 5);
    // 25 frames are about 0.42 s, still inside the first delay.
    for (int i = 0; i < 25; ++i) box->update(1.0f / 60.0f);
    EXPECT_EQ(range.value(), 5) << "nothing before the first delay";
    // 85 frames, about 1.42 s, have now passed since the press. Even a large step on each of these
    // 60 frames would reach just 605, so the value cannot wrap past 1000.
    for (int i = 0; i < 60; ++i) box->update(1.0f / 60.0f);
    EXPECT_GT(range.value(), 5);
    box->handleEvent(sUiEvent{2, 1});
    const int held = range.value();
    for (int i = 0; i < 120; ++i) box->update(1.0f / 60.0f);
    EXPECT_EQ(range.value(), held);
}

TEST_F(ComboBoxTest, ASourceThatCannotChangeShowsDisabledEvenFocusedAndRefusesToStep) {
    CountingListener listener;
    listener.enabled = 0;
    cUiRangeSource range(10, 0, 100, 5, 10, 0, "", "", "", &listener);
    auto box = Box(&range, layout::kCycleModeUpDown, 0);
    cWidget::activate(box.get());
    // A zero-length update is enough for the box to take up the listener's state.
    box->update(0.0f);
    EXPECT_EQ(box->state(), kUiStateDisabled);
    EXPECT_EQ(box->acceptsFocus(), 0) << "with losefocus a box that cannot step refuses the focus";
    Press(*box, 2);
    EXPECT_EQ(range.value(), 10);
    listener.enabled = 1;
    box->update(0.0f);
    EXPECT_EQ(box->state(), kUiStateHighlight) << "enabled again while focused";
    cWidget::deactivate(box.get());
    EXPECT_EQ(box->state(), kUiStateNormal);
}

TEST_F(ComboBoxTest, ADyingBoxUnbindsItsSource) {
    cUiRangeSource range(10, 0, 100, 5, 10, 0, "", "", "", nullptr);
    Box(&range).reset();
    EXPECT_EQ(range.getComboBox(), nullptr);
    EXPECT_EQ(range.canChange(), 0) << "an unbound source cannot change";
    range.next(1);  // must not reach the dead box
    // next does not ask canChange: 10 + 5 = 15 even with no box bound.
    EXPECT_EQ(range.value(), 15);
}

class ComboBoxCreatorTest : public LayoutPageTest {};

TEST_F(ComboBoxCreatorTest, ASectionMakesABoxBoundToItsSourceWithItsPrompt) {
    cUiRangeSource range(3, 0, 10, 1, 2, 0, "", "", "", nullptr);
    cUiSourceRegistry sources;
    // The name must match the section's "source Count" line, through which the box finds its
    // range.
    sources.insert("Count", &range);
    auto page = Build(
        "combobox count\n"
        "    component face\n"
        "    position 10 20 200 50\n"
        "    font plain\n"
        "    source Count\n"
        "    cycle_sideways\n"
        "    content CountPrompt\n"
        "    promptpos 10 0 200 18\n"
        "    promptfont plain\n"
        "end\n",
        &sources);
    ASSERT_EQ(page->getLoadState(), kLoadBuilt);
    auto* box = dynamic_cast<cComboBoxWidget*>(Child(*page, 0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->source(), &range);
    EXPECT_EQ(box->cycleMode(), layout::kCycleModeSideways);
    ASSERT_NE(box->prompt(), nullptr);
    // The section gives no surrounding strings, so the number stands alone, unlike in the boxes
    // made by Box.
    EXPECT_EQ(box->text().text(), "3");
    // Destroying the page destroys its box, which must unbind the range that outlives it.
    page.reset();
    EXPECT_EQ(range.getComboBox(), nullptr);
}
