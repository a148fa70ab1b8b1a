/*
 * Checks how interface code finds its objects by name and how button events reach a page's
 * handlers. Tables hold pointers to objects owned elsewhere, and a lookup in the registry must
 * match the name and the kind. Bound callbacks call a member of their object, and the event table
 * fires them on a release that follows an accepted press, with a sound through the current player.
 * That player is a global pointer, so the tests that set it put it back to null.
 */
#include "ui/ui_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui_component_source.h"
#include "ui/ui_page_event_table.h"
#include "ui/ui_sound_player.h"
#include "ui/ui_targets.h"

namespace {

// Exists only to be a source that is not a handler, for the lookups where the kind does not fit.
class OptionSource : public cUiSource {
public:
    std::int32_t kind() const override { return kUiSourceOption; }
};

struct Page {
    int clicks = 0;
    int enabled = 1;
    // Returns the running count, so the result of invoke shows that the call reached this object
    // and how many came before it.
    int click() { return ++clicks; }
    int isOn() { return enabled; }
    virtual int spin() { return 1; }
    virtual ~Page() = default;
};

struct DerivedPage : Page {
    int spin() override { return 2; }
};

TEST(UiNameTable, KeepsTheFirstOfTwoNamesInByteOrder) {
    int a = 1, b = 2, c = 3;
    cUiNameTable<int> table;
    EXPECT_EQ(table.insert("back", &a), 1);
    // The second insert is refused and does not replace the pointer, as the lookup below shows.
    EXPECT_EQ(table.insert("back", &b), 0);
    EXPECT_EQ(table.insert("Back", &c), 1) << "names are case-sensitive";
    EXPECT_EQ(table.insert(nullptr, &c), 0);
    EXPECT_EQ(table.find("back"), &a);
    EXPECT_EQ(table.find("Back"), &c);
    EXPECT_EQ(table.find("none"), nullptr);
    EXPECT_EQ(table.find(nullptr), nullptr);
    std::vector<std::string> order;
    table.forEach([&](const char* name, int*) { order.push_back(name); });
    // Capital letters have the lower byte values: 'B' is 0x42 and 'b' is 0x62.
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "back"}));
    table.clear();
    EXPECT_EQ(table.find("back"), nullptr);
    EXPECT_EQ(a, 1) << "the objects are not the table's";
}

TEST(UiSources, FindsByKindAndReadsHandlerKeys) {
    Page page;
    cUiCallback<Page> click(&page, &Page::click, &Page::isOn);
    OptionSource options;
    cUiSourceRegistry registry;
    registry.insert("onok", &click);
    registry.insert("modes", &options);
    EXPECT_EQ(findSource(registry, "onok", kUiSourceHandler), &click);
    EXPECT_EQ(findSource(registry, "modes", kUiSourceHandler), nullptr) << "a kind mismatch finds none";
    EXPECT_EQ(findSource(registry, "modes", kUiSourceOption), &options);
    cUiHandler* handler = nullptr;
    // The three results: 0 when no name is given, 1 when a handler is found, 2 when the name leads
    // to none. A source of another kind, like "modes", counts as not found.
    const struct {
        const char* name;
        int result;
        cUiHandler* handler;
    } keys[] = {{nullptr, 0, nullptr}, {"onok", 1, &click}, {"modes", 2, nullptr}, {"missing", 2, nullptr}};
    for (const auto& k : keys) {
        EXPECT_EQ(ReadHandler(registry, k.name, &handler), k.result) << (k.name ? k.name : "(absent)");
        // After "onok" the variable still points to click, so the null expected for "modes" shows
        // that a failed read clears it.
        EXPECT_EQ(handler, k.handler);
    }
}

TEST(UiSources, BoundHandlersCallTheirObject) {
    Page page;
    cUiCallback<Page> checked(&page, &Page::click, &Page::isOn);
    cUiCallback<Page> unchecked(&page, &Page::click, nullptr);
    cUiCallback1<Page> plain(&page, &Page::click);
    EXPECT_EQ(checked.invoke(), 1);
    // Both callbacks are bound to the same page, so its count goes on from 1 to 2.
    EXPECT_EQ(plain.invoke(), 2);
    page.enabled = 0;
    EXPECT_EQ(checked.isEnabled(), 0);
    // Without a check function a handler counts as enabled, whatever the page says.
    EXPECT_EQ(unchecked.isEnabled(), 1);
    EXPECT_EQ(plain.isEnabled(), 1);
    DerivedPage derived;
    // The pointer names the base class member, but spin is virtual, so the object decides and the
    // derived version returns 2.
    cUiCallback1<Page> virtualCall(&derived, &Page::spin);
    EXPECT_EQ(virtualCall.invoke(), 2) << "dispatches on the object";
    EXPECT_EQ(plain.kind(), kUiSourceHandler);
}

struct ListTarget : cUiImageListTarget {
    int setImageList(const cUiImageList* list) override {
        got = list;
        return 1;
    }
    const cUiImageList* got = nullptr;
};

TEST(UiComponentSource, PassesListsOnlyOnceAttached) {
    cUiComponentSource source;
    EXPECT_EQ(source.kind(), kUiSourceComponent);
    // Only the address matters: the target stores it and the test compares it.
    const cUiImageList* list = reinterpret_cast<const cUiImageList*>(&source);
    source.setImageList(list);  // before attach: ignored
    ListTarget target;
    source.attach(&target);
    // Attaching does not pass on a list that was set earlier; it has to be set again.
    EXPECT_EQ(target.got, nullptr);
    source.setImageList(list);
    EXPECT_EQ(target.got, list);
}

// Two buttons, 7 and 4, each have a handler on a page of their own, so the click counts tell which
// one fired.
class UiPageEventTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        cUiSoundPlayer::setCurrent(&sounds);
        table.set(7, &cancel);
        table.set(4, &select);
    }
    // The player is a member of the fixture and is destroyed after this, so the global pointer
    // must be cleared first.
    void TearDown() override { cUiSoundPlayer::setCurrent(nullptr); }
    // Feeds the events; the results in order.
    std::vector<int> Feed(std::initializer_list<sUiEvent> events) {
        std::vector<int> results;
        for (const sUiEvent& e : events) results.push_back(table.handleEvent(e));
        return results;
    }

    cUiSoundPlayer sounds;
    Page cancelPage, selectPage;
    cUiCallback<Page> cancel{&cancelPage, &Page::click, &Page::isOn};
    cUiCallback<Page> select{&selectPage, &Page::click, &Page::isOn};
    cUiPageEventTable table;
};

TEST_F(UiPageEventTableTest, FiresOnTheReleaseOfAnAcceptedPressWithTheBackSound) {
    // The result 0 means that the button has a handler and 1 that it has none. It does not tell
    // whether the handler ran; the click count does.
    EXPECT_EQ(Feed({{7, 0}, {7, 1}}), (std::vector<int>{0, 0}));
    EXPECT_EQ(cancelPage.clicks, 1);
    EXPECT_EQ(sounds.lastPlayed(), kUiSoundBack);
    // Button 2 is in the table's range but was never set; 13 and -1 lie outside it. All are
    // answered alike and play nothing.
    EXPECT_EQ(Feed({{2, 0}, {2, 1}, {13, 0}, {-1, 1}}), (std::vector<int>{1, 1, 1, 1})) << "no handler";
    EXPECT_EQ(sounds.playCount(), 1);
    EXPECT_EQ(Feed({{7, 1}}), (std::vector<int>{0})) << "a second release needs a press";
    EXPECT_EQ(cancelPage.clicks, 1);
}

TEST_F(UiPageEventTableTest, AReleaseWithoutItsOwnAcceptedPressFiresNothing) {
    // Cancel pressed, select pressed, cancel released.
    Feed({{7, 0}, {4, 0}, {7, 1}});
    // The press of select took the place of the waiting cancel, so the release of cancel finds no
    // press of its own. Select is still waiting and fires on its release.
    EXPECT_EQ(cancelPage.clicks, 0);
    Feed({{4, 1}});
    EXPECT_EQ(selectPage.clicks, 1);
    // Disabled at the press: the release is ignored though enabled by then.
    cancelPage.enabled = 0;
    Feed({{7, 0}});
    cancelPage.enabled = 1;
    Feed({{7, 1}});
    EXPECT_EQ(cancelPage.clicks, 0);
    // Enabled at the press, disabled at the release: nothing either.
    Feed({{7, 0}});
    cancelPage.enabled = 0;
    Feed({{7, 1}});
    EXPECT_EQ(cancelPage.clicks, 0);
    // Of all these presses only select fired, and the ignored ones made no sound.
    EXPECT_EQ(sounds.playCount(), 1);
}

TEST_F(UiPageEventTableTest, ButtonsOutsideTheTableAreRefused) {
    // The table holds buttons 0 to 12.
    for (int button : {-1, 13, 14, 100}) EXPECT_FALSE(table.set(button, &cancel)) << button;
    EXPECT_TRUE(table.set(12, &cancel));
}

TEST(UiSoundPlayer, PlaysOnlyWhileSet) {
    cUiSoundPlayer player;
    // The player exists but is not the current one, so the sound goes nowhere.
    UiPlaySound(kUiSoundMove);
    EXPECT_EQ(player.playCount(), 0);
    cUiSoundPlayer::setCurrent(&player);
    UiPlaySound(kUiSoundSelect);
    cUiSoundPlayer::setCurrent(nullptr);
    EXPECT_EQ(player.lastPlayed(), kUiSoundSelect);
    EXPECT_EQ(player.playCount(), 1);
    // The sound above was counted before start was called, so playing does not depend on the
    // started flag.
    player.start();
    EXPECT_TRUE(player.started());
    player.stop();
    EXPECT_FALSE(player.started());
}

}  // namespace
