// Pages: the container and the page manager's frame, focus and navigation,
// the top layout page's build, the page layer and named pages.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/assert_check.h"
#include "core/host_log.h"
#include "framework/loader_thread.h"
#include "platform/rw/rw_camera.h"
#include "layout_page_fixture.h"
#include "platform/rw/rw_draw_record.h"
#include "ui/border_widget.h"
#include "ui/button_widget.h"
#include "ui/ui_draw_context.h"
#include "ui/layout_page.h"
#include "ui/named_layout_page.h"
#include "ui/page_container.h"
#include "ui/static_image.h"
#include "ui/ui_page_manager.h"
#include "ui/ui_proxy_widget.h"
#include "ui/ui_text_source.h"
#include "ui/ui_widget_map.h"

namespace {

using Log = std::vector<std::string>;

// Drives pages through their public calls and checks what reaches their children: the LogWidget
// log gives the order of events, focus changes and draws, while the draw record and the sound and
// assertion counts show the side effects. The container and navigation tests join widgets by hand;
// the later ones compile a text layout onto the test disc, step it until it is built or failed and
// look at its children by index, in section order. The page manager, repeat timer, sound player,
// draw record and dots clock are shared by the whole process, so a test that changes one has to
// put it back.
sUiRect RectOf(cWidget* w) {
    sUiRect r{-1, -1, -1, -1};
    w->getRect(&r);
    return r;
}

// A container with no page behaviour of its own.
class Box : public cPageContainer {
public:
    Box() : cPageContainer(nullptr) {}
    // 1 means the event was not used; LogWidget likewise returns 0 only when its used flag is set.
    int handleEvent(const sUiEvent&) override { return 1; }
    int acceptsFocus() override { return 1; }
    void onFocus() override {}
    void onUnfocus() override {}
    void hide() override {
        hidden = true;
        cPageContainer::hide();
    }
    bool hidden = false;
};

// Milliseconds, so 16 more is a frame of 0.016 s. It is a global because the clock reader is a
// plain function pointer and can carry no state of its own.
std::uint32_t g_now = 0;
std::uint32_t FakeClock() { return g_now; }

// Puts the fake clock in for the length of a test. The destructor removes both the clock and the
// current page, so a later test starts with neither, however this one ends.
struct ClockFixture {
    ClockFixture() { cUiPageManager::setClockReader(&FakeClock); }
    ~ClockFixture() {
        cUiPageManager::setClockReader(nullptr);
        cUiPageManager::setCurrentPage(nullptr);
    }
};

TEST(PageContainer, ItsRectangleIsSymmetricAboutTheCentre) {
    Log log;
    Box box;

    sUiRect r = RectOf(&box);
    // With no children the rectangle is inside out, top 480 and bottom 0, with both sides on the
    // centre line at 320. A caller cannot take it for an area before a child has been added.
    EXPECT_EQ((std::vector<float>{r.left, r.top, r.right, r.bottom}), (std::vector<float>{320, 480, 320, 0}));
    LogWidget a("a", &log);
    a.rect = {100, 50, 400, 90};
    box.addChild(&a);
    r = RectOf(&box);
    // The child's left edge is 220 from the centre at 320 and its right edge only 80. The larger
    // distance goes to both sides: 320 - 220 = 100 and 320 + 220 = 540. Top and bottom are the
    // child's own, with no mirroring.
    EXPECT_EQ((std::vector<float>{r.left, r.top, r.right, r.bottom}), (std::vector<float>{100, 50, 540, 90}));
}

TEST(UiPageManager, RunsTimedFramesOfTheCurrentPage) {
    ClockFixture clock;
    Log log;
    Box box;
    LogWidget a("a", &log);
    box.addChild(&a);
    cUiPageManager::runFrame(nullptr, 0);
    EXPECT_EQ(cUiPageManager::isBusy(), 0) << "without a page only busy toggles";
    // The clock is set before the page because setting the page starts its frame time: the first
    // frame then lasts 1016 - 1000 = 16 ms.
    g_now = 1000;
    cUiPageManager::setCurrentPage(&box);
    g_now = 1016;
    // Recording covers this one frame only, so the kinds counted below cannot come from earlier
    // drawing.
    RwDrawRecordClear();
    RwDrawRecordEnable(true);
    cUiPageManager::runFrame(nullptr, 0);
    RwDrawRecordEnable(false);
    EXPECT_FLOAT_EQ(a.lastSeconds, 0.016f);
    EXPECT_EQ(log, (Log{"a draw"}));
    int clears = 0;
    for (int i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecordKind k = RwDrawRecordGet(i)->kind;
        clears += k == rwDRAWCLEAR || k == rwDRAWSHOWRASTER || k == rwDRAWCAMERABEGIN;
    }
    RwDrawRecordClear();
    EXPECT_EQ(clears, 0) << "present 0 neither clears nor shows";
    g_now = 1032;
    cUiPageManager::runFrame(nullptr, 0);
    // Again 16 ms, from 1016 to 1032: each frame is timed from the one before, not from the moment
    // the page was set.
    EXPECT_FLOAT_EQ(a.lastSeconds, 0.016f);
    // A hidden page still updates.
    box.hide();
    g_now = 1048;
    cUiPageManager::runFrame(nullptr, 0);
    // Three updates for the frames at 1016, 1032 and 1048; the frame run before the page was set
    // did not reach the child.
    EXPECT_EQ(a.updates, 3);
}

// Busy is 1 inside the frame.
class BusyProbe : public LogWidget {
public:
    using LogWidget::LogWidget;
    // Busy is back at 0 once runFrame returns, so it has to be read from within the frame. The
    // starting -1 would show that no update came at all. LogWidget's own count and seconds are not
    // kept here.
    void update(float) override { busy = cUiPageManager::isBusy(); }
    int busy = -1;
};

TEST(UiPageManager, IsBusyInsideAFrameAndClampsItsFrameTime) {
    ClockFixture clock;
    Log log;
    BusyProbe probe("p", &log);
    g_now = 5000;
    cUiPageManager::setCurrentPage(&probe);
    g_now = 4000;  // read backwards: an unsigned jump of days
    cUiPageManager::runFrame(nullptr, 0);
    EXPECT_EQ(probe.busy, 1);
    EXPECT_EQ(cUiPageManager::isBusy(), 0);
    // 4000 - 5000 in 32 unsigned bits is 4294966296 ms, nearly 50 days. The frame time is cut to
    // the maximum instead of handing the page such a step.
    EXPECT_FLOAT_EQ(cUiPageManager::lastFrameSeconds(), cUiPageManager::kMaxFrameSeconds);
}

// ---- focus and navigation ----

class Nav : public ::testing::Test {
protected:
    // The timer and the current sound player outlive a test, so both are set here and cleared in
    // TearDown; otherwise a direction held in one test could repeat in the next.
    void SetUp() override {
        cUiRepeatTimer::get().reset();
        cUiSoundPlayer::setCurrent(&sounds);
    }
    void TearDown() override {
        cUiSoundPlayer::setCurrent(nullptr);
        cUiRepeatTimer::get().reset();
    }
    // The page gets a raw pointer while the vector owns the widget. Each widget has its own
    // allocation, so the pointers stay good when the vector grows.
    LogWidget* Add(const std::string& name, int accepts = 1) {
        widgets.push_back(std::make_unique<LogWidget>(name, &log, accepts));
        page.addChild(widgets.back().get());
        return widgets.back().get();
    }
    Log log;
    cUiSoundPlayer sounds;
    cLayoutPage page{nullptr};
    std::vector<std::unique_ptr<LogWidget>> widgets;
};

TEST_F(Nav, APressWithoutALinkStaysPutSilently) {
    LogWidget* a = Add("a");
    page.setDefaultFocus(a);
    cWidget::activate(&page);
    EXPECT_EQ(page.getFocused(), a);
    // Drops the "a focus" entry that activation wrote, leaving only what the press causes.
    log.clear();
    // The child returns 1, so the page looks for a link under button 3, finds none and returns 1
    // itself: the press is still free for someone else.
    EXPECT_EQ(page.handleEvent(sUiEvent{3, 0}), 1);
    EXPECT_EQ(page.getFocused(), a);
    EXPECT_EQ(sounds.playCount(), 0);
    EXPECT_EQ(log, (Log{"a down 3"})) << "the focused child saw it first";
    cWidget::deactivate(&page);
}

TEST_F(Nav, APressPassesOverWidgetsThatRefuseTheFocusAndGivesUpAfterElevenLookups) {
    LogWidget* a = Add("a");
    LogWidget* off = Add("off", 0);
    LogWidget* b = Add("b");
    page.addLink(a, 3, off);
    page.addLink(off, 14, b);
    page.addLink(off, 3, b);
    page.setDefaultFocus(a);
    cWidget::activate(&page);
    // The link leads from a to off, which refuses the focus, and on to b. The press counts as used
    // and plays one sound for the whole move, not one for each widget passed.
    EXPECT_EQ(page.handleEvent(sUiEvent{3, 0}), 0);
    EXPECT_EQ(page.getFocused(), b);
    EXPECT_EQ(sounds.playCount(), 1);
    // The release is needed before the next press: while a navigating button is held the page
    // takes no new one.
    page.handleEvent(sUiEvent{3, 1});
    // b to two refusing widgets that link round each other.
    LogWidget* x = Add("x", 0);
    LogWidget* y = Add("y", 0);
    page.addLink(b, 3, x);
    page.addLink(x, 3, y);
    page.addLink(y, 3, x);
    // x and y refuse the focus and point at each other under button 3, so following the links
    // would never end without a limit on the lookups. The press still returns 0, but the play
    // count stays at 1 because the focus did not move.
    EXPECT_EQ(page.handleEvent(sUiEvent{3, 0}), 0);
    EXPECT_EQ(page.getFocused(), b) << "the eleventh lookup brings it back";
    EXPECT_EQ(sounds.playCount(), 1);
    page.handleEvent(sUiEvent{3, 1});
    // A chain that runs out on a refusing widget without a link.
    page.addLink(b, 2, off);
    page.addLink(off, 2, x);
    // Returns 0 although the chain ends at x, which has no link under button 2. Only a press with
    // no link from the focused widget itself is left unused, as in the test before.
    EXPECT_EQ(page.handleEvent(sUiEvent{2, 0}), 0);
    EXPECT_EQ(page.getFocused(), b);
    cWidget::deactivate(&page);
}

TEST_F(Nav, WhileANavigatingButtonIsHeldTheChildrenGetNothing) {
    LogWidget* a = Add("a");
    LogWidget* b = Add("b");
    page.addLink(a, 3, b);
    page.setDefaultFocus(a);
    cWidget::activate(&page);
    log.clear();
    page.handleEvent(sUiEvent{3, 0});
    page.handleEvent(sUiEvent{4, 0});
    page.handleEvent(sUiEvent{4, 1});
    // The first press reaches a before it moves the focus. After that neither the press nor the
    // release of button 4 is passed to b.
    EXPECT_EQ(log, (Log{"a down 3", "a unfocus", "b focus"})) << "nothing reached b while a button was held";
    // Button 3 was never released, yet this press gets through: the release of button 4 was enough
    // to end the hold.
    page.handleEvent(sUiEvent{4, 0});
    EXPECT_EQ(log.back(), "b down 4") << "the release ended the hold";
    cWidget::deactivate(&page);
}

// Six widgets in a chain under button 3. The press itself moves to w1; the updates of 0.2 s then
// add up to 0.2 and 0.4 with no move, 0.6 with a move to w2 and 0.8 with a move to w3.
TEST_F(Nav, AHeldDirectionRepeatsAfterTheFirstDelay) {
    LogWidget* w[6];
    for (int i = 0; i < 6; ++i) w[i] = Add("w" + std::to_string(i));
    for (int i = 0; i < 5; ++i) page.addLink(w[i], 3, w[i + 1]);
    page.setDefaultFocus(w[0]);
    cWidget::activate(&page);
    page.handleEvent(sUiEvent{3, 0});
    ASSERT_EQ(page.getFocused(), w[1]);
    const LogWidget* after[] = {w[1], w[1], w[2], w[3]};
    for (int u = 0; u < 4; ++u) {
        page.update(0.2f);
        EXPECT_EQ(page.getFocused(), after[u]) << "update " << u + 1;
    }
    page.handleEvent(sUiEvent{3, 1});
    page.update(0.3f);
    // w3 still has a link on to w4, so the focus stays because the repeat has ended and not
    // because the chain has. The 0.3 s is longer than the step that moved it before.
    EXPECT_EQ(page.getFocused(), w[3]) << "a release stops the repeat";
    cWidget::deactivate(&page);
}

TEST_F(Nav, RetainSelectionBringsTheLastFocusBack) {
    for (int retain : {0, 1}) {
        // A new page for each pass, so a selection remembered in one cannot show up in the other.
        cLayoutPage p(nullptr);
        LogWidget a("a", &log), b("b", &log);
        p.addChild(&a);
        p.addChild(&b);
        p.addLink(&a, 3, &b);
        p.setDefaultFocus(&a);
        p.setRetainSelection(retain);
        cWidget::activate(&p);
        p.handleEvent(sUiEvent{3, 0});
        p.handleEvent(sUiEvent{3, 1});
        cWidget::deactivate(&p);
        // Empty with either setting, so the retained selection is kept apart from the focused
        // child that getFocused reports.
        EXPECT_EQ(p.getFocused(), nullptr);
        cWidget::activate(&p);
        EXPECT_EQ(p.getFocused(), retain ? &b : &a) << "retain " << retain;
        cWidget::deactivate(&p);
    }
}

TEST_F(Nav, ALoseFocusCycleEndsWithNoFocusedChildReportedOnce) {
    LogWidget* a = Add("a", 0);
    LogWidget* b = Add("b", 0);
    page.addLink(a, 14, b);
    page.addLink(b, 14, a);
    LogWidget* c = Add("c");
    page.setDefaultFocus(c);
    cWidget::activate(&page);
    // The assertion count runs on through the whole process, so only the difference from here
    // means anything.
    const int before = AssertFailureCount();
    // Setting the focus on a widget that refuses it follows the links under 14, here from a to b
    // and back. Unlike a press, which leaves the focus where it was, this ends with no focused
    // child at all.
    page.setFocus(a);
    EXPECT_EQ(page.getFocused(), nullptr);
    EXPECT_EQ(AssertFailureCount(), before + 1);
    // A missing link ends the same way.
    LogWidget* d = Add("d", 0);
    // Gives the page a focused child again; otherwise the null checked below could be left over
    // from the cycle above.
    page.setFocus(c);
    page.setFocus(d);
    EXPECT_EQ(page.getFocused(), nullptr);
    EXPECT_EQ(AssertFailureCount(), before + 2);
    cWidget::deactivate(&page);
}

// ---- top layout page ----

const char kTwoButtons[] =
    "button one\n position 100 100\n component face\n click go\n paddown two\nend\n"
    "button two\n position 100 200\n component face\n click go\n padup one\nend\n";

// Target for the callbacks in the tests below. It counts its calls, so a test can tell one call
// from none or from two.
struct Go {
    int n = 0;
    int go() { return ++n; }
};

TEST_F(LayoutPageTest, ATopPageLoadsOneStateAStep) {
    Write("t.layout", kTwoButtons);
    cTopLayoutPage page;
    EXPECT_EQ(page.getLoadState(), kLoadIdle);
    // A step before startLoad changes nothing, so a page may be stepped before it has a file.
    page.loadStep();
    EXPECT_EQ(page.getLoadState(), kLoadIdle);
    page.startLoad("t.layout", nullptr, nullptr);
    for (int s = 1; s <= 5; ++s) {
        // Checked before each step, so a step that skipped a state would be caught as well as one
        // that stood still.
        EXPECT_EQ(page.getLoadState(), s);
        page.loadStep();
    }
    EXPECT_EQ(page.getLoadState(), kLoadBuilt);
    EXPECT_EQ(page.fileName(), "t.layout");
    EXPECT_EQ(page.children().size(), 2u);
}

TEST_F(LayoutPageTest, AMissingPartFailsThePageWithTheAlwaysFailsAssertion) {
    const struct {
        const char* name;
        std::string text;
        bool bare;
        int failsAt;
    } cases[] = {
        {"missing page", "", true, 1},
        {"missing image file", "images nofile\n", true, 2},
        {"unknown component image", "images uiatlas\ncomponent c\n normal nosuch\nend\n", true, 3},
        {"missing font", "fontset f\n normal nofont 1 2 3 4\nend\n", true, 3},
        {"font set without lines", "fontset f\nend\n", true, 3},
        {"last line without font", "fontset f\n normal uifont 1 2 3 4\n highlight nofont 1 2 3 4\nend\n", true, 3},
        {"no normal font after filling", "fontset f\n highlight uifont 1 2 3 4\nend\n", true, 3},
    };
    // failsAt is the state in which the failing step is taken: 1 for the page file, 2 for the
    // image files, 3 for components and font sets. The texts are written bare so that the
    // prelude's own parts play no role. One absent font fails the page even when the set has a
    // working normal line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case writes no file; its page is pointed at a name that is not on the disc.
        if (c.failsAt > 1) Write("f.layout", c.text, c.bare);
        cTopLayoutPage page;
        page.startLoad(c.failsAt > 1 ? "f.layout" : "absent.layout", nullptr, nullptr);
        const int before = AssertFailureCount();
        // These steps must all succeed. An assertion raised in one of them would also break the
        // count of exactly one below.
        for (int s = 1; s < c.failsAt; ++s) page.loadStep();
        EXPECT_EQ(page.getLoadState(), c.failsAt);
        page.loadStep();
        EXPECT_EQ(page.getLoadState(), kLoadFailed);
        EXPECT_EQ(AssertFailureCount(), before + 1);
        EXPECT_NE(std::string(AssertLastReport()).find("Assertion - always fails at this point"), std::string::npos);
        // A failed page has no children, not even for the parts that did load.
        EXPECT_TRUE(page.children().empty());
    }
}

TEST_F(LayoutPageTest, FontSetColoursClampEachChannel) {
    auto page = Build("fontset hot\n normal uifont 300 -5 128 255\nend\n"
                      "text t\n position 0 0 100 20\n font hot\n content X\nend\n");
    ASSERT_EQ(page->getLoadState(), kLoadBuilt);
    auto* t = static_cast<cStaticText*>(Child(*page, 0));
    t->show();
    // From the top byte down the value holds alpha, blue, green and red: 255 is FF, 128 is 80, -5
    // becomes 00 and 300 becomes FF. Unclamped, 300 is 0x12C and needs more than its eight bits.
    EXPECT_EQ(t->text().builtColour(), 0xFF8000FFu) << "300 stays in red, -5 is 0 green";
}

TEST_F(LayoutPageTest, TheDefaultFocusIsNamedOrTheFirstFocusable) {
    Go go;
    cUiCallback1<Go> click(&go, &Go::go);
    cUiSourceRegistry sources;
    // Both buttons name "go" as their click source, so it is registered before a page is built.
    sources.insert("go", &click);
    const struct {
        const char* name;
        std::string text;
        int defaultChild;  // -1 none
    } cases[] = {
        {"named", std::string(kTwoButtons) + "default two\n", 1},
        {"first focusable", "image i\n position 0 0\n component wide\nend\n" + std::string(kTwoButtons), 1},
        {"none focusable", "image i\n position 0 0\n component wide\nend\n", -1},
        {"unknown name", std::string(kTwoButtons) + "default nosuch\n", 0},
        {"two of one name", "button a\n position 0 0\n component face\n paddown b\nend\n"
                            "button b\n position 0 40\n component face\nend\n"
                            "button b\n position 0 80\n component face\nend\n"
                            "default b\n", 1},
    };
    for (const auto& c : cases) {
        auto page = Build(c.text, &sources);
        ASSERT_EQ(page->getLoadState(), kLoadBuilt) << c.name;
        // The index counts every child, the image too: with an image first, button one is child 1.
        // A default name that matches nothing falls back to the first child that takes the focus,
        // here child 0.
        EXPECT_EQ(page->defaultChild(), c.defaultChild < 0 ? nullptr : Child(*page, c.defaultChild)) << c.name;
    }
    // Links resolve to the first of two sections of one name too.
    auto page = Build(cases[4].text, &sources);
    // The page above is built from cases[4], the row with two buttons called b; moving the rows
    // means changing that index.
    cWidget::activate(page.get());
    // That row's default is already the first b, so the focus goes back to a for the press to have
    // somewhere to move.
    page->setFocus(Child(*page, 0));
    page->handleEvent(sUiEvent{3, 0});
    EXPECT_EQ(page->getFocused(), Child(*page, 1));
    cWidget::deactivate(page.get());
}

TEST_F(LayoutPageTest, SixtyFourSectionsBuildAndSixtyFiveDoNot) {
    auto sections = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "border b" + std::to_string(i) + "\n position 0 0 10 10\nend\n";
        return text;
    };
    // Written bare, so these 64 sections are all the file holds.
    Write("s.layout", sections(64), true);
    cTopLayoutPage page;
    page.startLoad("s.layout", nullptr, nullptr);
    Step(page);
    EXPECT_EQ(page.getLoadState(), kLoadBuilt);
    EXPECT_EQ(page.children().size(), 64u);
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The compiler already refuses the 65th section, so no such file reaches the page.
    EXPECT_FALSE(layouttool::CompilePageText(sections(65), bytes, error));
    EXPECT_NE(error.find("at most 64"), std::string::npos) << error;
}

TEST_F(LayoutPageTest, ATitledBarLiesAboveTheWidgets) {
    const std::string widgets =
        "border top\n position 200 100 440 150\nend\nborder low\n position 200 250 440 300\nend\n";
    {
        auto page = Build(widgets + "title\n");
        EXPECT_EQ(page->children().size(), 2u) << "\"title\" alone makes no bar";
    }
    {
        auto page = Build(widgets + "title\ntitledimensions 20 30 4\n");
        ASSERT_EQ(page->children().size(), 3u);
        // The topmost widget starts at 100, not 250, and the bar begins 17 above it, at 83. It is
        // inserted ahead of the two borders as child 0, which moves their indices up by one.
        EXPECT_FLOAT_EQ(RectOf(Child(*page, 0)).top, 100 - 17) << "a bare bar does not move up";
        // 0 because this bar has no text widget to change; with a title text the same call returns
        // 1.
        EXPECT_EQ(page->setTitle("x"), 0);
    }
    auto page = Build(widgets + "title MENU_TITLE plain\ntitledimensions 20 30 4\n");
    ASSERT_EQ(page->children().size(), 4u);
    auto* border = dynamic_cast<cBorderWidget*>(Child(*page, 0));
    auto* title = dynamic_cast<cStaticText*>(Child(*page, 1));
    ASSERT_NE(border, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(page->titleWidget(), title);
    // The numbers fit together from the topmost widget at 100: the text starts 30 above it, at 70,
    // and is 20 high, so it ends at 90. The border begins 17 above the text, at 53.
    EXPECT_FLOAT_EQ(RectOf(border).top, 53);
    EXPECT_FLOAT_EQ(title->textRect().top, 70);
    EXPECT_FLOAT_EQ(title->textRect().bottom, 90);
    EXPECT_EQ(title->text().text(), "MENU_TITLE");
    ASSERT_EQ(border->hasFill(), 1);
    // The divider lies 4 above the widgets, 100 - 4 = 96, and its other edge is one unit lower.
    // With 5 it would be at 95, an odd line, and so goes to 96 as well.
    EXPECT_FLOAT_EQ(UiVertexY(border->fill().vertices()[0]), 96);
    EXPECT_FLOAT_EQ(UiVertexY(border->fill().vertices()[4]), 97);
    // An odd divider moves down to the even line.
    auto odd = Build(widgets + "title MENU_TITLE plain\ntitledimensions 20 30 5\n");
    EXPECT_FLOAT_EQ(UiVertexY(static_cast<cBorderWidget*>(Child(*odd, 0))->fill().vertices()[0]), 96);
    EXPECT_EQ(page->setTitle("Other"), 1);
    EXPECT_EQ(title->text().text(), "Other");
}

TEST_F(LayoutPageTest, PageEventsBindTheirButtons) {
    Go cancel, select, alt, opt;
    cUiCallback1<Go> c(&cancel, &Go::go), s(&select, &Go::go), a(&alt, &Go::go), o(&opt, &Go::go);
    cUiSourceRegistry sources;
    sources.insert("c", &c);
    sources.insert("s", &s);
    sources.insert("a", &a);
    sources.insert("o", &o);
    auto page = Build("image i\n position 0 0\n component wide\nend\n"
                      "oncancel c\nonselect s\nonaltsel a\nonoptsel nosuch\n",
                      &sources);
    // The order matches the counters below: 7 is cancel, 4 select, 5 altsel and 6 optsel. Press
    // and release together make one call, not two. The last event names a source that is not
    // registered, so its button calls nothing.
    for (int button : {7, 4, 5, 6}) {
        page->handleEvent(sUiEvent{button, 0});
        page->handleEvent(sUiEvent{button, 1});
    }
    EXPECT_EQ((std::vector<int>{cancel.n, select.n, alt.n, opt.n}), (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(LayoutPageTest, AWidgetMapSlotTakesOnlyItsKind) {
    cWidget* button = nullptr;
    cWidget* wrong = nullptr;
    cUiWidgetMap map;
    map.add("one", "button", &button);
    // Asks for a button under a name that the page gives to a text. The name holds printf
    // conversions and must come out letter for letter in the log line and in the text widget.
    map.add("%s%n", "button", &wrong);
    const std::string logPath = disc->HostPath("host.log");
    ASSERT_TRUE(HostLogOpen(logPath.c_str()));
    auto page = Build(std::string(kTwoButtons) + "text \"%s%n\"\n position 0 0 9 9\n font plain\n content %s%n\nend\n",
                      nullptr, &map);
    // Ends logging to the file before it is read back.
    HostLogOpen(nullptr);
    std::ifstream in(logPath);
    const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(button, Child(*page, 0));
    EXPECT_EQ(wrong, nullptr) << "a text is no button";
    EXPECT_NE(logged.find("the widget %s%n is a text where a button is wanted"), std::string::npos) << logged;
    EXPECT_EQ(static_cast<cStaticText*>(Child(*page, 2))->text().text(), "%s%n") << "texts from files are data";
}

// ---- page layer ----

TEST_F(LayoutPageTest, TheLayerActivatesItsTopPageAndDimsThoseBelow) {
    Log log;
    cUiProxyWidget layer;
    LogWidget a("a", &log), b("b", &log), c("c", &log), d("d", &log), e("e", &log);
    // The layer is activated before the first push, and its own entries are cleared, so the log
    // starts with what the pushes do. A push takes the focus from the old top before giving it to
    // the new one.
    cWidget::activate(&layer);
    log.clear();
    EXPECT_TRUE(layer.push(&a));
    EXPECT_TRUE(layer.push(&b));
    EXPECT_EQ(log, (Log{"a focus", "a unfocus", "b focus"}));
    log.clear();
    layer.remove(&b);
    EXPECT_EQ(log, (Log{"b unfocus", "a focus"}));
    layer.push(&b);
    layer.push(&c);
    log.clear();
    // The pages are a, b, c from the bottom up. b is neither on top nor focused, so taking it out
    // calls no focus method.
    layer.remove(&b);
    EXPECT_EQ(log, Log{}) << "a page from the middle goes quietly";
    layer.push(&b);
    layer.push(&d);
    EXPECT_FALSE(layer.push(&e)) << "a fifth page is refused";
    EXPECT_EQ(layer.count(), 4);
    layer.remove(&d);
    // a, c, b: the lower two, the dim, the top.
    log.clear();
    RwDrawRecordClear();
    // LogWidget only logs its draws, so with the record limited to 2D drawing the one entry can
    // only come from the layer: a single quad over both lower pages, not one for each.
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D));
    TestCamera cam = TestCamera::Create(512, 448, 1.0f, 100.0f);
    RwCameraBeginUpdate(cam.camera);
    RwDrawRecordEnable(true);
    cUiDrawContext context;
    context.begin();
    layer.draw(&context);
    // Read before the second draw, which has top only set and adds just the last "b draw" to the
    // log.
    const int dims = RwDrawRecordGetCount();
    layer.setTopOnly(1);
    layer.draw(&context);
    RwDrawRecordEnable(false);
    RwCameraEndUpdate(cam.camera);
    cam.Destroy();
    // The kinds filter is shared by all tests, so it goes back to recording everything.
    RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
    RwDrawRecordClear();
    EXPECT_EQ(log, (Log{"a draw", "c draw", "b draw", "b draw"}));
    EXPECT_EQ(dims, 1);
    EXPECT_EQ(context.dimQuad().vertices()[0].a, 0xA0);
    log.clear();
    layer.handleEvent(sUiEvent{3, 0});
    EXPECT_EQ(log, (Log{"b down 3"})) << "events reach the top only";
    layer.update(0.1f);
    // One update each for the three stacked pages: time runs on in those below, while events stop
    // at the top.
    EXPECT_EQ(a.updates + c.updates + b.updates, 3);
    cUiRepeatTimer::get().start();
    layer.remove(&b);
    EXPECT_EQ(cUiRepeatTimer::get().isActive(), 0) << "a removal stops repetition";
    cUiRepeatTimer::get().start();
    layer.push(&b);
    EXPECT_EQ(cUiRepeatTimer::get().isActive(), 0) << "a push stops repetition";
    // Filled with values of its own to show that an empty layer leaves them alone. A caller must
    // set the rectangle first, or it may read rubbish.
    sUiRect r{1, 2, 3, 4};
    cUiProxyWidget empty;
    empty.getRect(&r);
    EXPECT_EQ(r.left, 1) << "an empty layer writes nothing";
    EXPECT_EQ(empty.handleEvent(sUiEvent{4, 0}), 1);
}

TEST_F(LayoutPageTest, APageDestroyedOnTheLayerLeavesIt) {
    cUiProxyWidget layer;
    // Makes this the layer that a page's destructor looks for.
    SetUiProxyWidget(&layer);
    auto first = Build(kTwoButtons);
    auto second = Build(kTwoButtons);
    layer.push(first.get());
    layer.push(second.get());
    second.reset();
    EXPECT_EQ(layer.count(), 1);
    EXPECT_EQ(layer.top(), first.get());
    // Destroying the top page does what removing it does: the page below takes the focus.
    EXPECT_EQ(cWidget::isFocused(first.get()), 1);
    // first is taken off and the layer pointer cleared before the locals go, since first is
    // destroyed only after this.
    layer.remove(first.get());
    SetUiProxyWidget(nullptr);
}

// ---- named pages ----

TEST_F(LayoutPageTest, NamedPagesBindByNameAndBuildAtOnce) {
    cNamedLayoutPage none("", nullptr);
    BuildPageNow(&none);
    EXPECT_EQ(none.getLoadState(), kLoadIdle);
    {
        cNamedLayoutPage failing("absent.layout", nullptr);
        BuildPageNow(&failing);
        EXPECT_EQ(failing.getLoadState(), kLoadFailed);
    }
    Write("n.layout", "text t\n position 0 0 100 20\n font plain\n source Status\nend\n");

    // Declared ahead of the page, so it is destroyed after the page that shows its text.
    cUiTextSource status;
    status.setText("Waiting");
    cNamedLayoutPage page("n.layout", nullptr);
    // The constructor has only started the load and no step has run, so a name bound now is there
    // when the widgets are built.
    page.bind("Status", &status);
    EXPECT_EQ(page.getLoadState(), kLoadFile);
    BuildPageNow(&page);
    EXPECT_EQ(page.getLoadState(), kLoadBuilt);
    ASSERT_EQ(page.children().size(), 1u);
    EXPECT_EQ(static_cast<cStaticText*>(Child(page, 0))->text().text(), "Waiting");
    // A second call on a built page leaves it as it is.
    BuildPageNow(&page);
    EXPECT_EQ(page.getLoadState(), kLoadBuilt);
}

// A sound bank request waits in the loader's ring (served inline, with no
// loader services it loads nothing): a build from its first step waits for
// the loader to be idle; a page already built, failed or without a layout
// returns at once and leaves the request waiting.
TEST_F(LayoutPageTest, OnlyAPageStillToBuildWaitsForTheLoader) {
    // With a real sound bank service the queued request would load something; the test needs it to
    // do nothing but sit in the ring.
    ASSERT_EQ(GetLoaderServices().loadNextSoundBank, nullptr);
    // Kept for the end of the test, as the mode is shared with other users of the loader.
    const bool wasInline = LoaderInlineMode();
    LoaderSetInlineMode(true);
    // The semaphores are created before the thread starts and deleted only after it has stopped.
    CreateStartUpSemaphores();
    LoaderThreadStart();
    Write("n.layout", "text t\n position 0 0 100 20\n font plain\nend\n");
    {
        cNamedLayoutPage page("n.layout", nullptr);
        ASSERT_TRUE(QueueLoadRequest(eLoadSoundBank, "bank", 0));
        BuildPageNow(&page);
        EXPECT_EQ(page.getLoadState(), kLoadBuilt);
        EXPECT_FALSE(IsLoadRequestQueued(eLoadSoundBank, "bank", 0)) << "the first step waited for the loader";

        cNamedLayoutPage failed("absent.layout", nullptr);
        // Run while the ring is empty. This build takes steps and would use up the request queued
        // below.
        BuildPageNow(&failed);
        ASSERT_EQ(failed.getLoadState(), kLoadFailed);
        cNamedLayoutPage none("", nullptr);
        ASSERT_TRUE(QueueLoadRequest(eLoadSoundBank, "bank", 0));
        for (cNamedLayoutPage* done : {&page, &failed, &none}) {
            BuildPageNow(done);
            // The same request is checked in all three passes: if one page waited for the loader,
            // it would be gone for the next.
            EXPECT_TRUE(IsLoadRequestQueued(eLoadSoundBank, "bank", 0))
                << "state " << done->getLoadState() << " does not wait for the loader";
        }
    }
    LoaderThreadStop();
    // Stopping the loader also drops the request that was left waiting.
    EXPECT_FALSE(IsLoadRequestQueued(eLoadSoundBank, "bank", 0));
    DeleteStartUpSemaphores();
    LoaderSetInlineMode(wasInline);
}

TEST(AnimateDots, StepsFourTimesASecondOverOneSharedClock) {
    const float saved = AnimateDotsClock();
    SetAnimateDotsClock(0.0f);
    std::vector<std::string> dots;
    for (int i = 0; i < 5; ++i) dots.push_back(AnimateDots("Wait", 0.25f));
    // The clock moves on before the dots are counted, so the first call already shows one. At a
    // quarter of a second a call it reads 0.25, 0.5 and 0.75 for one to three dots, then wraps to
    // 0 for none.
    EXPECT_EQ(dots, (std::vector<std::string>{"Wait.", "Wait..", "Wait...", "Wait", "Wait."}));
    SetAnimateDotsClock(0.0f);
    AnimateDots("a", 0.25f);
    EXPECT_EQ(AnimateDots("b", 0.25f), "b..") << "two texts in one frame advance it twice";
    // Kept within a second, however long it runs.
    for (int i = 0; i < 100000; ++i) AnimateDots("", 0.0173f);
    EXPECT_LT(AnimateDotsClock(), 1.0f);
    EXPECT_GE(AnimateDotsClock(), 0.0f);
    // The clock is shared by every animated text, so its earlier value is put back.
    SetAnimateDotsClock(saved);
}

}  // namespace
