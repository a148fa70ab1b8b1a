// The steering couple of a vehicle the local player drives: 0.52 of the
// power at each arm, where an AI driver gets 0.7.
#include "actors/player/player_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "actors/vehicles/vehicle_physics_body.h"
#include "actors/vehicle_drive_fixture.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class VehicleCoupleTest : public VehicleDriveTest {};

}  // namespace

TEST_F(VehicleCoupleTest, TheLocalPlayersVehicleTurnsWithTheCoupleOfFiftyTwoHundredths) {
    VehicleEntity* v = MakeVehicle(RwV3d{0.0f, 40.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    ASSERT_NE(MakePlayer(), nullptr);
    LevelGlobalSet(player, 0);
    const RwMatrix start = v->m_body.matrix;
    const RwV3d wheels[4] = {{150, -10, 250}, {-150, -10, 250}, {150, -10, -250}, {-150, -10, -250}};
    // The couple's force against the body's mass, at arms of 150 each side.
    auto turn = [&](float steering) {
        VehiclePhysicsBody& b = v->m_body;
        VehiclePhysicsBody::Init(&b, nullptr, &start);
        VehiclePhysicsBody::LayOutPoints(&b, wheels);
        b.differential = 0;  // tracked: the couple does not grow with speed
        b.steering = steering;
        VehiclePhysicsBody::Step(&b, nullptr, v, 1.0f);
        return b.angularAcceleration.y;
    };
    v->AttachDriver(player);
    ASSERT_EQ(player->m_state, PlayerEntity::eInVehicle);
    const float full = turn(1.0f);
    EXPECT_EQ(v->m_body.playerDriven, 1);
    EXPECT_NEAR(std::fabs(full), 2.0f * 150.0f * 7500.0f * 0.52f / 10000.0f, 1e-2f);
    EXPECT_NEAR(turn(-0.5f), -0.5f * full, 1e-3f) << "the couple follows the steering";
    // A passenger does not drive: the body takes no couple of the player's.
    player->m_state = PlayerEntity::ePassenger;
    turn(1.0f);
    EXPECT_EQ(v->m_body.playerDriven, 0);
    player->m_state = PlayerEntity::eInVehicle;
    v->DetachDriver();
}
