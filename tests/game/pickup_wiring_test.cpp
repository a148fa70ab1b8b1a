// The pickups as the game wires them, in the running demo level: the
// level's selector and behaviour fill the pickup types, the pickup
// trigger's script has its trigger make the box of grenades, which the
// player takes into its inventory as the pad script walks it off the
// crate; a dead rifleman's dropped rifle becomes a pickup that the player
// takes into its weapons with the action input; the script's inventory
// native reaches the player's inventory.

#include "running_demo.h"

#include "actors/pickups/pickup_entity.h"
#include "actors/pickups/pickup_spawn_services.h"
#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "bankwriter/model_writer.h"
#include "disctool/demo_pickups.h"
#include "disctool/demo_player.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "god/god_database.h"
#include "godwriter/god_writer.h"
#include "levelobjects/spawning/pickup_trigger.h"
#include "levelobjects/spawning/pickup_types.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "script/natives/player/script_inventory_natives.h"
#include "shell/text_manager.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"

#include <cstring>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class RunningPickupsTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
        for (int frame = 0; frame < 300 && Player()->m_state == PlayerEntity::eOnSpline; ++frame) Frame();
        for (int frame = 0; frame < 20; ++frame) Frame();
    }
    void TearDown() override {
        PadStandInSetSchedule({});
        RunningDemo::TearDown();
    }
    static PickupEntity* PickupOfType(int type) {
        return FirstLive({eListPickups}, [type](GameEntity* e) -> PickupEntity* {
            auto* p = static_cast<PickupEntity*>(e);
            return p->GetType() == type ? p : nullptr;
        });
    }
    // Frames until the pickup of the type lies in the world (at most n).
    static PickupEntity* WaitForPickup(int type, int n) {
        for (int frame = 0; frame < n && !PickupOfType(type); ++frame) Frame();
        return PickupOfType(type);
    }
    static void Schedule(const std::string& script) {
        std::vector<PadDeviceChange> changes;
        std::string error;
        ASSERT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
    }
};

TEST_F(RunningPickupsTest, TheLevelsGrenadesAreMadeByTheirTriggerAndTakenOnTheWalk) {
    // The selector's assets and the behaviour filled the grenades' type.
    const PickupType* grenades = GetPickupType(kDemoGrenadePickupType);
    EXPECT_FALSE(grenades->model.IsNone());
    EXPECT_FLOAT_EQ(grenades->size, 12.0f);
    EXPECT_FLOAT_EQ(grenades->rotation[1], 45.0f);
    EXPECT_FALSE(GetPickupType(5)->model.IsNone()) << "the rifle's too";

    PickupEntity* pickup = WaitForPickup(kDemoGrenadePickupType, 240);
    ASSERT_NE(pickup, nullptr) << m_session->Log().Text();
    ASSERT_NE(pickup->CreatingTrigger(), nullptr);
    EXPECT_EQ(pickup->CreatingTrigger()->m_spawnsLeft, 0) << "its one creation";
    EXPECT_EQ(pickup->m_info.amount, kDemoGrenadePickupCount);
    EXPECT_NEAR(pickup->GetPosition()->y, kDemoGrenadePickupAt[1] - 1.0f, 1e-3f) << "put, one lower";
    EXPECT_EQ(pickup->StateFlags() & 0xFFu, 4u) << "it never falls";

    PlayerEntity* p = Player();
    const int before = p->m_inventory[10];
    const std::uint32_t start = PadStandInFrame() + 1;
    Schedule(DemoPadScript(start));
    while (PadStandInFrame() < start + kDemoPadWalkTo + 30) Frame();
    EXPECT_EQ(PickupOfType(kDemoGrenadePickupType), nullptr) << "taken on the way: z " << p->GetPosition()->z;
    EXPECT_GT(p->m_inventory[10], before);
    EXPECT_TRUE(m_session->Log().Contains("player 0: takes pickup 88 x2"));
    // Its in-game text, named by the level's shell settings, types on the console.
    bool shown = false;
    for (int frame = 0; frame < 120 && !shown; ++frame) {
        Frame();
        for (int i = 0; i < textmanager::kLines && !shown; ++i)
            if (const ConsoleMessage* line = textmanager::Line(i))
                shown = std::strstr(line->text, kDemoGrenadePickupText) != nullptr;
    }
    EXPECT_TRUE(shown) << "the console shows \"" << kDemoGrenadePickupText << "\"";
}

TEST_F(RunningPickupsTest, ADeadRiflemansDroppedRifleIsTakenIntoTheWeapons) {
    PickupEntity* rifle = WaitForPickup(5, 900);
    ASSERT_NE(rifle, nullptr) << m_session->Log().Text();
    EXPECT_TRUE(m_session->Log().Contains("drops pickup 5 x1"));
    EXPECT_EQ(rifle->CreatingTrigger(), nullptr) << "a dropped weapon has no trigger";
    EXPECT_TRUE(rifle->HasState(0x20000));

    // Once it lies on the floor the player steps up to it, on its side
    // away from the rifleman: the body (or the next rifleman the pool
    // makes on the same spot) is solid, and a player put on the rifle
    // would stand inside it and be pushed out of reach.
    for (int frame = 0; frame < 120 && !rifle->HasState(eEntityOnGround); ++frame) Frame();
    ASSERT_TRUE(rifle->HasState(eEntityOnGround)) << "it falls to the floor";
    PlayerEntity* p = Player();
    ASSERT_EQ(PickupTypeToWeaponType(5), 10);
    RwV3d at = *rifle->GetPosition();
    at.x -= 20.0f;
    at.y += p->m_eyeHeight;
    p->SetPosition(&at);
    Frame();
    EXPECT_EQ(PickupOfType(5), rifle) << "a new weapon waits for the action";
    EXPECT_EQ(p->m_actions[12], 1);
    const std::uint32_t now = PadStandInFrame() + 1;
    Schedule("# take it\n" + std::to_string(now) + " 0 cross 128 128 128 128\n" + std::to_string(now + 3) +
             " 0 - 128 128 128 128\n");
    for (int frame = 0; frame < 6; ++frame) Frame();
    EXPECT_EQ(PickupOfType(5), nullptr);
    EXPECT_TRUE(p->m_carried[0] == 10 || p->m_carried[1] == 10);
    PlayerWeapon* w = p->Weapon(10);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rounds + w->reserve, 1) << "the drop's one round";
    EXPECT_TRUE(m_session->Log().Contains("takes weapon pickup 5 x1 (weapon 10)"));
}

TEST_F(RunningPickupsTest, TheInventoryNativeReachesThePlayer) {
    PlayerEntity* p = Player();
    const int before = p->m_inventory[2];
    ASSERT_NE(GetInventoryNativeServices().giveItem, nullptr);
    GetInventoryNativeServices().giveItem(p, InventorySlotOfItemType(21), 1);
    EXPECT_EQ(p->m_inventory[2], before + 1);
    EXPECT_EQ(p->m_inventory.m_selected, 2);
}

}  // namespace
