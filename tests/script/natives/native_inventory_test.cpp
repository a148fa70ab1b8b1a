// The inventory native: each thrown weapon type reaches its inventory
// slot of the local player; any other type, or no local player, nothing.

#include "script/natives_fixture.h"

#include "script/natives/player/script_inventory_natives.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Given {
    GameEntity* player;
    int slot, count;
};
// Filled by the giveItem hook and shared by the whole suite, so SetUp empties it and the test
// empties it again before each check.
std::vector<Given> g_given;

class InventoryNativesTest : public NativesTest {
protected:
    // The services are global, so the previous set is kept here and put back in TearDown.
    void SetUp() override {
        NativesTest::SetUp();
        g_given.clear();
        m_saved = GetInventoryNativeServices();
        InventoryNativeServices s;
        s.giveItem = [](GameEntity* player, int slot, int count) { g_given.push_back({player, slot, count}); };
        SetInventoryNativeServices(s);
    }
    void TearDown() override {
        // Drops the player pointer that the test stored, before the base fixture is torn down.
        ClearLevelGlobals();
        SetInventoryNativeServices(m_saved);
        NativesTest::TearDown();
    }
    InventoryNativeServices m_saved;
};

TEST_F(InventoryNativesTest, GivePlayerInventoryItemByItemType) {
    NativeEntity* player = NewEntity(0x10);
    LevelGlobalSet(player, 0);
    // Item types map to slots by a table, not an offset: 19 goes to slot 10 but 20 to slot 8. The
    // -1 rows cover the neighbours of the range, 18 and 39, and 23, which lies between mapped
    // types.
    const struct {
        int itemType;
        int slot;  // -1: nothing
    } rows[] = {{19, 10}, {20, 8}, {21, 2}, {22, 9}, {31, 5}, {33, 7}, {34, 11}, {38, 12},
                {23, -1}, {0, -1},  {18, -1}, {39, -1}, {-1, -1}};
    for (const auto& r : rows) {
        g_given.clear();
        EXPECT_EQ(Call("GivePlayerInventoryItem", {I(r.itemType), I(5)}), Cells{}) << r.itemType;
        if (r.slot < 0) {
            EXPECT_TRUE(g_given.empty()) << r.itemType;
            continue;
        }
        ASSERT_EQ(g_given.size(), 1u) << r.itemType;
        EXPECT_EQ(g_given[0].player, player);
        EXPECT_EQ(g_given[0].slot, r.slot);
        EXPECT_EQ(g_given[0].count, 5);
    }
    // No local player: nothing.
    ClearLevelGlobals();
    g_given.clear();
    // Type 19 gave slot 10 above, so an empty list here can only come from the missing player.
    Call("GivePlayerInventoryItem", {I(19), I(1)});
    EXPECT_TRUE(g_given.empty());
}

}  // namespace
