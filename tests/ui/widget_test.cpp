/*
 * Checks the rules the widget base classes keep, with small widgets that count or probe the calls
 * made on them. A notification starts at a widget and climbs through its parents until one
 * answers, and the answer travels back down as the return value. Focus goes through static
 * functions that change the widget's focus word first and call its hook after. The placeholder and
 * component widgets are tested for what they leave untouched when they draw or report their
 * rectangle.
 */
#include "ui/widget.h"

#include <gtest/gtest.h>

#include "ui/component_widget.h"
#include "ui/null_widget.h"

namespace {

// A widget that counts what the toolkit calls on it.
class CountingWidget : public cWidget {
public:
    using cWidget::cWidget;
    int handleEvent(const sUiEvent&) override { return 1; }
    int acceptsFocus() override { return 1; }
    void update(float) override {}
    void draw(cUiDrawContext*) override {}
    void getRect(sUiRect*) override {}
    // Counts the call and passes it on through the base, which is what climbs to the parent.
    // Returning without that call would end the climb here.
    int notify(std::int32_t code, std::int32_t value) override {
        ++notified;
        return cWidget::notify(code, value);
    }
    void onFocus() override { ++focus; }
    void onUnfocus() override { ++unfocus; }
    int notified = 0, focus = 0, unfocus = 0;
};

// A page that answers code 3.
class AnsweringPage : public CountingWidget {
public:
    using CountingWidget::CountingWidget;
    int notify(std::int32_t code, std::int32_t value) override {
        ++notified;
        // Code 3 with 41 is answered with 42; another code climbs on as usual.
        return code == 3 ? value + 1 : cWidget::notify(code, value);
    }
};

// The result 6 means no match: a different case, a trailing space, an empty name and a null all
// give it. Known names are also turned back from index to text.
TEST(UiStateNames, MatchExactlyInIndexOrder) {
    const struct {
        const char* text;
        int state;
    } cases[] = {{"normal", 0},   {"highlight", 1},    {"highlightalt", 2}, {"disabled", 3},
                 {"dishighlight", 4}, {"pressing", 5}, {"Normal", 6},       {"highlight ", 6},
                 {"", 6},         {nullptr, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(UiStateFromName(c.text), c.state) << (c.text ? c.text : "(null)");
        if (c.state < kUiStateCount) {
            EXPECT_STREQ(UiStateName(c.state), c.text);
        }
    }
    EXPECT_EQ(UiStateName(6), nullptr);
    EXPECT_EQ(UiStateName(-1), nullptr);
}

TEST(WidgetNotify, VisitsEveryAncestorOnceAndReturnsZeroWithoutAPage) {
    CountingWidget root(nullptr);
    CountingWidget middle(&root);
    CountingWidget leaf(&middle);
    EXPECT_EQ(leaf.notify(1, 7), 0);
    EXPECT_EQ(leaf.notified, 1);
    EXPECT_EQ(middle.notified, 1);
    EXPECT_EQ(root.notified, 1);

    AnsweringPage page(nullptr);
    CountingWidget child(&page);
    CountingWidget grandchild(&child);
    EXPECT_EQ(grandchild.notify(3, 41), 42);
    EXPECT_EQ(grandchild.notify(2, 41), 0) << "codes the page does not know go on up";
    EXPECT_EQ(cWidget::getParent(&grandchild), &child);
}

// The probe reads the focus word inside the hooks. It sees 1 in onFocus and 0 in onUnfocus, so a
// hook may rely on the word being up to date.
TEST(WidgetFocus, ActivateSetsTheWordBeforeEachCall) {
    struct Probe : CountingWidget {
        using CountingWidget::CountingWidget;
        void onFocus() override {
            CountingWidget::onFocus();
            seenFocused = isFocused(this);
        }
        void onUnfocus() override {
            CountingWidget::onUnfocus();
            seenFocused = isFocused(this);
        }
        int seenFocused = -1;
    } w(nullptr);
    EXPECT_EQ(cWidget::isFocused(&w), 0);
    cWidget::activate(&w);
    EXPECT_EQ(w.seenFocused, 1);
    cWidget::activate(&w);
    EXPECT_EQ(w.focus, 2) << "a second activate calls onFocus again";
    cWidget::deactivate(&w);
    EXPECT_EQ(w.seenFocused, 0);
    EXPECT_EQ(w.unfocus, 1);
    EXPECT_EQ(w.legendFlags(), 0);
}

TEST(NullWidget, IsAPlaceholderThatLeavesTheRectangleAlone) {
    cNullWidget w;
    EXPECT_EQ(w.handleEvent(sUiEvent{4, 0}), 1);
    EXPECT_EQ(w.acceptsFocus(), 1);
    // getRect writes nothing, so the values given here must survive; callers have to fill the
    // rectangle beforehand.
    sUiRect rect{1, 2, 3, 4};
    w.getRect(&rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 4);
    w.draw(nullptr);
}

class TestComponentWidget : public cComponentWidget {
public:
    using cComponentWidget::cComponentWidget;
    int handleEvent(const sUiEvent&) override { return 1; }
    int acceptsFocus() override { return 1; }
    void update(float) override {}
    void onFocus() override {}
    void onUnfocus() override {}
};

TEST(ComponentWidget, HiddenDrawsNothingButReportsItsRectangle) {
    // No list: drawing would need no context; hidden must not touch it.
    TestComponentWidget w(nullptr, sUiRect{10, 20, 110, 50}, nullptr);
    EXPECT_EQ(w.componentState(), kUiStateNormal);
    w.setHidden(1);
    EXPECT_EQ(w.isHidden(), 1);
    w.draw(nullptr);
    sUiRect rect;
    w.getRect(&rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 110);
    // A move keeps the size: 100 by 30 at (200, 300) ends at (300, 330).
    cUiPositionTarget::moveTo(&w, 200, 300);
    w.getRect(&rect);
    EXPECT_EQ(rect.left, 200);
    EXPECT_EQ(rect.top, 300);
    EXPECT_EQ(rect.right, 300) << "the width is kept";
    EXPECT_EQ(rect.bottom, 330);
}

}  // namespace
