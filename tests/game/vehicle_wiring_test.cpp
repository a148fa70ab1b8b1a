// The vehicles as the game wires them, in the running demo level: the
// truck's trigger script makes the truck through the vehicle trigger, it
// stands settled on the floor where the level put it, and triggers learn
// from the vehicle who drives it once the player sits in it.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "disctool/demo_vehicles.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "levelobjects/trigger/trigger.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

class RunningVehiclesTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 120 && !Truck(); ++frame) Frame();
    }
    static VehicleEntity* Truck() {
        // Side 2 vehicles keep their own list; the level has more vehicles
        // than the truck.
        return FirstLive({eListVehiclesSide2, eListVehicles}, [](GameEntity* e) -> VehicleEntity* {
            VehicleEntity* v = e->AsVehicleEntity();
            return v && std::strcmp(v->m_name, kDemoTruckName) == 0 ? v : nullptr;
        });
    }
};

}  // namespace

TEST_F(RunningVehiclesTest, TheTriggerMakesTheTruckStandingOnTheFloor) {
    VehicleEntity* truck = Truck();
    ASSERT_NE(truck, nullptr) << m_session->Log().Text();
    EXPECT_STREQ(truck->m_name, kDemoTruckName);
    EXPECT_NE(m_session->Log().Text().find("vehicle 'Truck': created at (850, 0, 45)"), std::string::npos)
        << m_session->Log().Text();
    EXPECT_EQ(truck->KindWord(), 130u) << "nationality 0: side 2, the vehicle class";
    EXPECT_EQ(truck->m_hasCoverPoints, 1);
    EXPECT_EQ(truck->m_coverPoints[0].flags, 0u) << "front cover never usable";
    ASSERT_EQ(truck->m_wheelBoneCount, 4);
    EXPECT_EQ(truck->m_steerBoneCount, 2);
    // Sides kept per list entry: left (x > 0) is 2, right 1, front then rear.
    EXPECT_EQ(truck->m_wheelBoneSide[0], 2);
    EXPECT_EQ(truck->m_wheelBoneSide[1], 1);
    EXPECT_EQ(truck->m_steerBoneSide[0], 2);
    EXPECT_GE(truck->m_steeringWheelBone, 0);
    EXPECT_GE(truck->m_bodyBone, 0);
    // The wheel points from the model's tags, the centre of mass below it.
    EXPECT_NEAR(truck->m_body.points[0].x, 45.0f, 1e-3f);
    EXPECT_NEAR(truck->m_body.points[0].z, 75.0f, 1e-3f);
    EXPECT_NEAR(truck->m_body.centreOfMassOffset.y, -12.0f, 1e-3f);
    // A weapon without a rate never fires.
    EXPECT_GT(truck->m_weapons.weapons[0].fireInterval, 1e20f);
    EXPECT_EQ(truck->m_weapons.selected, -1);
    for (int frame = 0; frame < 60; ++frame) Frame();
    // Frozen (physics mode 3), it stands where the level put it.
    EXPECT_EQ(truck->m_body.enabled, 0);
    EXPECT_FLOAT_EQ(truck->m_body.matrix.pos.x, kDemoTruckAt[0]);
    EXPECT_FLOAT_EQ(truck->m_body.matrix.pos.y, kDemoTruckAt[1]);
    EXPECT_FLOAT_EQ(truck->m_body.matrix.pos.z, kDemoTruckAt[2]);
    EXPECT_FLOAT_EQ(truck->m_body.velocity.x, 0.0f);
    EXPECT_GT(truck->m_body.matrix.up.y, 0.99f);
    EXPECT_NE(m_session->Log().Text().find("prints 70"), std::string::npos);
}

TEST_F(RunningVehiclesTest, TriggersSeeThePlayerDrivingTheTruck) {
    VehicleEntity* truck = Truck();
    ASSERT_NE(truck, nullptr) << m_session->Log().Text();
    for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
    PlayerEntity* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(Trigger::DrivenByPlayer(truck));
    truck->AttachDriver(player);
    EXPECT_EQ(player->GetVehicle(), truck);
    EXPECT_TRUE(Trigger::DrivenByPlayer(truck));
    truck->DetachDriver();
    EXPECT_EQ(player->GetVehicle(), nullptr);
    EXPECT_FALSE(Trigger::DrivenByPlayer(truck));
}

// Sound behaviour: the vehicle's end unseats the player whatever its
// control mode, before the frame the seat hangs under goes.
TEST_F(RunningVehiclesTest, TheTrucksEndUnseatsThePlayer) {
    VehicleEntity* truck = Truck();
    ASSERT_NE(truck, nullptr) << m_session->Log().Text();
    for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
    PlayerEntity* player = Player();
    ASSERT_NE(player, nullptr);
    truck->AttachDriver(player);
    ASSERT_EQ(player->GetVehicle(), truck);
    GameEntity::Destroy(truck, 0);
    EXPECT_EQ(player->GetVehicle(), nullptr);
    EXPECT_NE(player->m_state, PlayerEntity::eInVehicle);
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_EQ(Truck(), nullptr);
    EXPECT_NE(m_session->Log().Text().find("vehicle 'Truck': gone"), std::string::npos);
}
