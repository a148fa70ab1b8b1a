// The session option lists and the game settings group: entries and their
// order, the "Any" entries, enabling by game type, the search-and-destroy
// time limit rule, and the copy from and to the session settings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/settings_record.h"
#include "ui/online/game_settings_group.h"
#include "ui/online/net_settings.h"
#include "ui/online/session_option_lists.h"
#include "ui/ui_repeat_timer.h"

namespace {

// What a combo box would show: binding makes the lists able to change.
struct Display : cUiOptionDisplay {
    // Keeps the latest text alone; an earlier one is overwritten.
    void setText(const std::string& t) override { text = t; }
    std::string text;
};

// Follows the order of entries(), so the result also checks how a list sorts.
template <typename List>
std::vector<std::string> Labels(const List& list) {
    std::vector<std::string> out;
    for (const auto& [key, label] : list.entries()) out.push_back(label);
    return out;
}

class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProfileDefaults();
        ResetNetSettings();
        InitNetSettings();
        // This flag is static and shared by the groups, so one left set by an earlier test would
        // change how the time limit list is restored.
        cGameSettingsGroup::RemovedNoLimit() = 0;
    }
    void TearDown() override {
        cGameSettingsGroup::RemovedNoLimit() = 0;
        FreeNetSettings();
        ResetNetSettings();
        ProfileDefaults();
    }
};

// A group with every source bound to a display, as on the page.
struct NodeTable {
    // A base of its own so that the map exists before the group's constructor receives it and
    // outlives the group: bases are built in the order listed and destroyed in reverse.
    cUiWidgetMap nodes;
};

struct BoundGroup : NodeTable, cGameSettingsGroup {
    // The 1 lets the level be changed; a group made with 0 keeps it fixed.
    BoundGroup() : cGameSettingsGroup(1, nodes) {
        level.attach(&d[0]);
        gameTypes().attach(&d[1]);
        maxPlayers.attach(&d[2]);
        timeLimit.attach(&d[3]);
        scoreLimit.attach(&d[4]);
        respawnTime.attach(&d[5]);
        mapRotation.attach(&d[6]);
        friendlyFire.attach(&d[7]);
        swapSides.attach(&d[8]);
        teamBalancing.attach(&d[9]);
    }
    // The displays are members here while the sources belong to the base, which is destroyed
    // later. Detaching keeps the sources from pointing at dead displays.
    ~BoundGroup() override {
        for (cUiOptionSource* s : std::initializer_list<cUiOptionSource*>{
                 &level, &gameTypes(), &maxPlayers, &timeLimit, &scoreLimit, &respawnTime, &mapRotation,
                 &friendlyFire, &swapSides, &teamBalancing})
            s->detach(s->getComboBox());
    }
    // Steps forward as a player would. The types run 1, 2, 4, 8 and round again, so 8 steps are
    // more than enough; a type that is not in the list ends the loop without being reached.
    void stepTypeTo(int type) {
        for (int i = 0; i < 8 && gameType() != type; ++i) gameTypes().next(1);
    }
    Display d[10];
};

}  // namespace

TEST_F(GameSettingsTest, ListsHoldTheirEntriesInKeyOrderWithAnyForFilters) {
    // A first argument of 1 makes a filter list with an "Any" entry, chosen at the start; 0 makes
    // a host's list without it.
    cGameTypeOptions filterTypes(1, nullptr);
    EXPECT_EQ(filterTypes.currentKey(), 32);
    std::vector<int> keys;
    for (const auto& [key, label] : filterTypes.entries()) keys.push_back(key);
    // "Any" has the key 32, the highest, and so comes last.
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 4, 8, 32}));
    cGameTypeOptions hostTypes(0, nullptr);
    EXPECT_EQ(hostTypes.currentKey(), 1);
    EXPECT_EQ(hostTypes.entries().size(), 4u);

    Display d;
    cMapRotationOptions rotation(nullptr);
    rotation.attach(&d);
    rotation.select(3);
    rotation.next(1);
    EXPECT_EQ(rotation.currentKey(), 0) << "Random next None";
    rotation.previous(1);
    EXPECT_EQ(rotation.currentKey(), 3);

    EXPECT_EQ(Labels(cMaxPlayersOptions(1, nullptr)), (std::vector<std::string>{"4", "8", "16", "Any"}));
    // Keys are not player counts: "Any" is 8 here, although "8" is also a label.
    EXPECT_EQ(cMaxPlayersOptions(1, nullptr).currentKey(), 8);
    EXPECT_EQ(cMaxPlayersOptions(0, nullptr).currentKey(), 1);
    EXPECT_EQ(Labels(cYesNoOptions(1, 2, nullptr)), (std::vector<std::string>{"No", "Yes", "Any"}));
    EXPECT_EQ(cYesNoOptions(1, 2, nullptr).currentKey(), 2);
    EXPECT_EQ(cYesNoOptions(0, 0, nullptr).currentKey(), 0);
    EXPECT_EQ(cRespawnModeOptions(1, nullptr).currentKey(), 4);
    EXPECT_EQ(cRespawnModeOptions(0, nullptr).currentKey(), 1);

    cMapOptions maps(1, nullptr);
    const std::vector<std::string> first{"Any", "MP_1", "MP_10", "MP_2"};
    const std::vector<std::string> labels = Labels(maps);
    // Eight maps and "Any".
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 4), first) << "name order";
    EXPECT_EQ(maps.currentIndex(), -1) << "Any gives map -1";
    cMapOptions hostMaps(0, nullptr);
    EXPECT_EQ(hostMaps.currentIndex(), 0) << "the table's first map";
    // Takes an index into the session's map table, not a place in the sorted list: table index 7
    // is "MP_10", which sorts right after "MP_1".
    EXPECT_TRUE(hostMaps.selectIndex(7));
    EXPECT_EQ(hostMaps.currentLabel(), "MP_10");
    // Valid indexes are 0 to 7. A refused one returns false, and -1 is refused as well because
    // this list has no "Any".
    EXPECT_FALSE(hostMaps.selectIndex(8));
    EXPECT_FALSE(hostMaps.selectIndex(-1));
}

TEST_F(GameSettingsTest, TheGameTypeLocksTheChoicesItHasNoUseFor) {
    BoundGroup g;
    const struct {
        int type;
        int friendly, balance, swap, score;
    } cases[] = {{1, 0, 0, 0, 1}, {2, 1, 1, 0, 1}, {4, 1, 1, 1, 1}, {8, 1, 1, 1, 0}};
    // The cases follow the order of the type list, so stepTypeTo moves at most one step for each.
    for (const auto& c : cases) {
        g.stepTypeTo(c.type);
        ASSERT_EQ(g.gameType(), c.type);
        EXPECT_EQ(g.friendlyFire.canChange(), c.friendly) << c.type;
        EXPECT_EQ(g.teamBalancing.canChange(), c.balance) << c.type;
        EXPECT_EQ(g.swapSides.canChange(), c.swap) << c.type;
        EXPECT_EQ(g.scoreLimit.canChange(), c.score) << c.type;
        EXPECT_EQ(g.level.canChange(), 1);
    }
    g.setMaxPlayersMayChange(0);
    EXPECT_EQ(g.maxPlayers.canChange(), 0);
    Display d;
    cUiWidgetMap fixedNodes;
    cGameSettingsGroup fixedLevel(0, fixedNodes);
    // Attached so that the 0 below comes from the group's fixed level and not from an unbound
    // source.
    fixedLevel.level.attach(&d);
    EXPECT_EQ(fixedLevel.level.canChange(), 0);
}

TEST_F(GameSettingsTest, SearchAndDestroyAlwaysHasATimeLimit) {
    BoundGroup g;
    // "No limit" is chosen before the type changes, so the group has to replace it as well as
    // remove the entry.
    g.timeLimit.select(0);
    g.stepTypeTo(8);
    EXPECT_EQ(g.timeLimit.currentKey(), 5u) << "No limit becomes 5 minutes";
    EXPECT_FALSE(g.timeLimit.contains(0));
    g.gameTypes().next(1);  // on to deathmatch
    EXPECT_EQ(g.gameType(), 1);
    EXPECT_EQ(g.timeLimit.currentKey(), 0u) << "No limit comes back chosen";
    // This time a real limit is chosen, so removing "No limit" leaves the choice alone and its
    // return must not select it.
    g.timeLimit.select(10);
    g.stepTypeTo(8);
    EXPECT_EQ(g.timeLimit.currentKey(), 10u);
    g.gameTypes().next(1);
    EXPECT_EQ(g.timeLimit.currentKey(), 10u) << "10 minutes survives the round trip";
    EXPECT_TRUE(g.timeLimit.contains(0)) << "No limit back as an entry only";
}

TEST_F(GameSettingsTest, LoadingHoldsValuesToTheSourcesRangesAndStoringWritesThemBack) {
    sNetSessionSettings& s = GetNetSettings();
    s.gameType = 2;
    // Settings hold seconds and the list holds minutes: 90 / 60 = 1.5, cut to 1.
    s.timeLimit = 90.0f;
    // Out-of-range values are treated differently: this score falls back to 0, while the respawn
    // time below is held to its maximum.
    s.scoreLimit = 150;
    s.respawnTime = 500.0f;
    s.mapRotation = 2;
    s.mapIndex = 3;
    s.friendlyFire = 1;
    SetMaxPlayersChoice(2);
    SetSessionName("Room");
    BoundGroup g;
    g.loadFromSettings();
    EXPECT_EQ(g.timeLimit.currentKey(), 1u) << "90 s loads as 1 minute";
    EXPECT_EQ(g.scoreLimit.value(), 0) << "a score above 100 loads as No limit";
    EXPECT_EQ(g.respawnTime.value(), 120) << "500 s is held to the source's range";
    EXPECT_EQ(g.level.currentIndex(), 3);
    EXPECT_EQ(g.name.text(), "Room");
    EXPECT_EQ(g.maxPlayers.currentKey(), 2);
    EXPECT_EQ(g.friendlyFire.currentKey(), 1);

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.0f}) {
        s.respawnTime = bad;
        s.timeLimit = bad;
        // Moves the choice away from 0, so the 0 expected below has to come from loading the bad
        // value.
        g.timeLimit.select(10);
        g.loadFromSettings();
        EXPECT_EQ(g.respawnTime.value(), 0) << bad;
        EXPECT_EQ(g.timeLimit.currentKey(), 0u) << bad;
    }

    g.name.setText("   ");
    g.timeLimit.select(15);
    g.respawnTime.setValue(20);
    g.storeToSettings();
    EXPECT_STREQ(GetSessionName(), "   ") << "spaces are stored as they are";
    // 15 minutes are stored as 15 * 60 = 900 seconds.
    EXPECT_EQ(s.timeLimit, 900.0f);
    EXPECT_EQ(s.respawnTime, 20.0f);
    // Map and type were not touched after loading, so they come back as they were.
    EXPECT_EQ(s.mapIndex, 3);
    EXPECT_EQ(s.gameType, 2);
    EXPECT_EQ(GetMaxPlayersChoice(), 2);
}

TEST_F(GameSettingsTest, AdvancedValuesAreSavedAndRestored) {
    BoundGroup g;
    // Type 4 allows friendly fire, swapping sides and team balancing.
    g.stepTypeTo(4);
    g.respawnTime.setValue(15);
    g.friendlyFire.select(1);
    g.saveAdvanced();
    g.friendlyFire.select(0);
    g.swapSides.select(1);
    g.respawnTime.setValue(30);
    g.restoreAdvanced();
    EXPECT_EQ(g.friendlyFire.currentKey(), 1);
    // The saved value is the 0 that swapSides had before it was changed, so restoring covers
    // choices the test never set itself.
    EXPECT_EQ(g.swapSides.currentKey(), 0);
    EXPECT_EQ(g.respawnTime.value(), 15);
}

TEST_F(GameSettingsTest, AMapListMakesTheSessionsTableWhenNoneIsThereAndFillsOnce) {
    // Drops the table SetUp made, so the first list has to make it.
    FreeNetSettings();
    cMapOptions early(0, nullptr);
    cMapOptions earlyAny(1, nullptr);
    EXPECT_EQ(early.currentIndex(), 0) << "the table is made at first use";
    FreeNetSettings();
    InitNetSettings();
    early.fill();
    earlyAny.fill();
    EXPECT_EQ(early.currentIndex(), 0) << "the table's first map";
    // Still 8 and not 16: filling again adds no second set of entries.
    EXPECT_EQ(early.entries().size(), 8u);
    EXPECT_EQ(earlyAny.currentIndex(), -1);
    early.selectIndex(5);
    early.fill();
    EXPECT_EQ(early.currentIndex(), 5) << "a second fill changes nothing";
}
