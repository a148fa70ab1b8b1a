// The demo's AI tank as the running level plays it: the tank and its
// target truck stand past the far wall from the start; ten seconds in, the
// tank's script names the truck its AI's target and sets the hold-and-fire
// mode, the turret turns onto the truck and the main gun's shells wear its
// armour down first, then its hit points, until the truck shows its wreck
// and the tank's AI rests. The player is never in the tank's zone.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "actors/defs/player_weapon_defs.h"
#include "actors/projectiles/projectile_params.h"
#include "actors/vehicles/tank_entity.h"
#include "ai/services/ai_actor_services.h"
#include "ai/vehicles/ai_vehicle_services.h"
#include "disctool/demo_tank.h"
#include "platform/rw/rp_atomic.h"
#include "world/banks/render_parts.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class RunningDemoTankTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 120 && !(Tank() && Target()); ++frame) Frame();
    }
    static TankEntity* Tank() {
        return FirstLive({eListVehiclesSide2, eListVehicles}, [](GameEntity* e) -> TankEntity* {
            TankEntity* t = e->AsTankEntity();
            return t && !t->AsFlakVehicleEntity() ? t : nullptr;
        });
    }
    static VehicleEntity* Target() {
        return FirstLive({eListVehiclesSide2, eListVehicles}, [](GameEntity* e) -> VehicleEntity* {
            VehicleEntity* v = e->AsVehicleEntity();
            return v && std::strcmp(v->m_name, kDemoTankTargetName) == 0 ? v : nullptr;
        });
    }
    static bool WreckShown(VehicleEntity* v) {
        RpClump* clump = v->m_renderClump.Get();
        RpAtomic* wreck = clump ? ClumpFindRenderPart(clump, "destroyed") : nullptr;
        return wreck && (RpAtomicGetFlags(wreck) & rpATOMICRENDER);
    }
    bool Logged(const std::string& text) const { return m_session->Log().Contains(text); }
};

// What the truck's armour and hit points were after each change.
struct Wear {
    int frame;
    int armour;
    int hitPoints;
};

}  // namespace

TEST_F(RunningDemoTankTest, TheTanksShellsTakeTheTrucksArmourFirstThenItsHitPointsUntilItIsAWreck) {
    TankEntity* tank = Tank();
    VehicleEntity* truck = Target();
    ASSERT_NE(tank, nullptr) << m_session->Log().Text();
    ASSERT_NE(truck, nullptr) << m_session->Log().Text();
    EXPECT_TRUE(Logged("vehicle 'TargetTruck': created at (2300, 0, 2900), control mode 3, hit points 200, armour 100"));
    // Shots of every class may touch a vehicle, and it takes damage.
    for (std::uint32_t shot : {kShotClassBullet, kShotClassGrenade, kShotClassExplosion, kShotClassHeavy})
        EXPECT_NE(truck->m_queryMask & shot, 0u) << std::hex << shot;
    EXPECT_TRUE(truck->m_ai.StateBit(35));
    EXPECT_FALSE(WreckShown(truck));
    // The player stands far outside the zone the tank may fire into, which
    // its script sets as it starts.
    GameEntity* player = LevelGlobalGet(0);
    ASSERT_NE(player, nullptr);
    int frame = 0;
    for (; frame < 60 && !tank->m_targetZoneOn; ++frame) Frame();
    ASSERT_EQ(tank->m_targetZoneOn, 1);
    EXPECT_EQ(AIActors::CanTarget(tank, player), false);
    EXPECT_EQ(AIActors::CanTarget(tank, truck), true);
    // And its shells make no blast: the level gives their definition none.
    const PlayerWeaponDef* shell = GetPlayerWeaponDef(TankEntity::kShellDefinition);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->blastRadius, 0.0f);
    EXPECT_EQ(shell->blastDamage, 0.0f);

    // Nothing happens before the tank's time.
    const int due = static_cast<int>(kDemoTankDue * 60.0f);
    std::vector<Wear> wear;
    auto step = [&] {
        const int armour = truck->m_armour, hitPoints = truck->m_hitPoints;
        Frame();
        ++frame;
        if (truck->m_armour != armour || truck->m_hitPoints != hitPoints)
            wear.push_back({frame, truck->m_armour, truck->m_hitPoints});
    };
    for (int i = 0; i < due - 180; ++i) step();
    EXPECT_TRUE(wear.empty());
    EXPECT_EQ(tank->m_ai.GetTarget(), nullptr);
    EXPECT_FLOAT_EQ(tank->m_turretYaw, 0.0f);

    // Then the tank holds and fires at the truck until it is a wreck.
    for (int i = 0; i < 1500 && !(truck->m_hitPoints == 0 && tank->m_ai.m_aiMode == 0); ++i) step();
    EXPECT_EQ(tank->m_ai.GetTarget(), truck);
    ASSERT_EQ(truck->m_hitPoints, 0) << m_session->Log().Text();
    EXPECT_EQ(tank->m_ai.m_aiMode, 0) << "the tank's script lets its AI rest";
    // The turret turned to the hull's left, until the gun pointed at the
    // truck (seen from above, and within the few degrees the AI counts as
    // aimed this close).
    EXPECT_GT(tank->m_turretYaw, 300.0f);
    EXPECT_LT(tank->m_turretYaw, 340.0f);
    RwMatrix muzzle{};
    ASSERT_TRUE(AIVehicles::FirePointMatrix(tank, 0, &muzzle));
    RwV3d aim{};
    truck->GetTargetPoint(&aim, tank);
    const RwV3d to{aim.x - muzzle.pos.x, 0.0f, aim.z - muzzle.pos.z};
    const float along = (to.x * muzzle.at.x + to.z * muzzle.at.z) /
                        (std::sqrt(to.x * to.x + to.z * to.z) *
                         std::sqrt(muzzle.at.x * muzzle.at.x + muzzle.at.z * muzzle.at.z));
    EXPECT_GT(along, 0.98f);

    // A shell of 80 on armour 100: 20 left, the hit points whole; the next
    // takes the armour's last 20 and 60 of the hit points; then 80 each.
    ASSERT_EQ(wear.size(), 4u);
    const Wear expected[] = {{0, 20, 200}, {0, 0, 140}, {0, 0, 60}, {0, 0, 0}};
    for (std::size_t i = 0; i < wear.size(); ++i) {
        EXPECT_EQ(wear[i].armour, expected[i].armour) << i;
        EXPECT_EQ(wear[i].hitPoints, expected[i].hitPoints) << i;
        if (i > 0) {
            EXPECT_GE(wear[i].frame - wear[i - 1].frame, 170) << "one shell a reload";
        }
    }
    EXPECT_TRUE(Logged("vehicle 'TargetTruck': hit for 80, armour 20, hit points 200\n"));
    EXPECT_TRUE(Logged("vehicle 'TargetTruck': hit for 80, armour 0, hit points 140\n"));
    EXPECT_TRUE(Logged("vehicle 'TargetTruck': hit for 80, armour 0, hit points 0, destroyed\n"));
    EXPECT_TRUE(Logged("vehicle 'TargetTruck': shows its \"destroyed\" part\n"));
    EXPECT_TRUE(WreckShown(truck));
}
