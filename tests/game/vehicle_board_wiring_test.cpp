// Boarding and the vehicles' cover in the running demo level: the player
// walks into the truck's enter-exit volume, takes the seat with the action
// button, drives out of the volume and back and gets out again, all through
// the level's own scripts; the transition natives walk the player to a point
// beside the truck; an AI soldier takes one of the truck's cover points; and
// the maneuver module's start clears RedSquareHax's flag.

#include "running_demo.h"
#include "native_call.h"

#include "actors/player_entity.h"
#include "actors/soldier_entity.h"
#include "actors/vehicle_entity.h"
#include "ai/ai_cover_services.h"
#include "ai/ai_data.h"
#include "ai/maneuver.h"
#include "disctool/demo_vehicle_board.h"
#include "disctool/demo_vehicles.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "levelobjects/vehicle_enter_exit_trigger.h"
#include "pad_script/pad_script_writer.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rw_frame.h"
#include "script/natives/script_natives.h"
#include "script/script_image.h"
#include "script/script_vm.h"
#include "script/ai_object.h"
#include "script/state_machine_object.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<ScriptCell>;

ScriptCell I(std::int32_t v) { return IntToCell(v); }
ScriptCell F(float v) { return FloatToCell(v); }

class RunningVehicleBoardTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 400 && !(Truck() && Player() && Player()->m_state == PlayerEntity::eOnFoot);
             ++frame)
            Frame();
        ASSERT_NE(Truck(), nullptr) << m_session->Log().Text();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
    }
    void TearDown() override {
        PadStandInSetSchedule({});
        RunningDemo::TearDown();
    }
    static VehicleEntity* Truck() {
        return FirstLive({eListVehiclesSide2, eListVehicles}, [](GameEntity* e) { return e->AsVehicleEntity(); });
    }
    static SoldierEntity* ASoldier() {
        for (int list = 0; list < kEntityListCount; ++list)
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity(); s && !e->HasState(eEntityDestroyPending)) return s;
        return nullptr;
    }
    // The pad from the next frame on: one line of the pad script's form.
    static void Pad(const std::string& state) {
        std::vector<PadDeviceChange> changes;
        std::string error;
        const std::string script = "# test\n" + std::to_string(PadStandInFrame() + 1) + " 0 " + state + "\n";
        ASSERT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
    }
    // Runs frames until the condition holds; false after the limit.
    template <typename F>
    static bool RunUntil(F done, int limit) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // The owner handle a native sees: the entity's state machine.
    static ObjectHandle Owner(GameEntity* e) {
        AIObject* ai = AIObject::Resolve(e->GetAIObjectHandle());
        StateMachineObject* machine = ai ? ai->GetStateMachine() : nullptr;
        return machine ? machine->m_handle : 0;
    }
    static void Place(PlayerEntity* p, float x, float z) {
        const RwV3d at{x, p->GetPosition()->y, z};
        p->SetPosition(&at);
    }
};

}  // namespace

TEST_F(RunningVehicleBoardTest, ThePlayerBoardsTheTruckDrivesOutAndBackAndGetsOut) {
    VehicleEntity* truck = Truck();
    PlayerEntity* player = Player();
    EXPECT_EQ(truck->m_body.enabled, 0) << "frozen until the player boards";
    EXPECT_EQ(player->m_vehicleTrigger, nullptr);

    // Into the volume: the player's class hands the native the volume's
    // slot, and the action to get in is on offer.
    Place(player, kDemoBoardAt[0], kDemoBoardAt[2]);
    ASSERT_TRUE(RunUntil([&] { return player->m_vehicleTrigger != nullptr; }, 30)) << m_session->Log().Text();
    EXPECT_NE(dynamic_cast<VehicleEnterExitTrigger*>(player->m_vehicleTrigger), nullptr);
    Frame();
    EXPECT_EQ(player->m_actions[1], 1);

    // The action: "EntityToAttach" reaches the truck's class, which seats
    // the player, starts the engine and lets the body move.
    Pad("cross");
    ASSERT_TRUE(RunUntil([&] { return player->GetVehicle() == truck; }, 30)) << m_session->Log().Text();
    Pad("-");
    EXPECT_EQ(player->m_state, PlayerEntity::eInVehicle);
    EXPECT_EQ(truck->m_body.enabled, 1);
    EXPECT_EQ(truck->m_engineOn, 1);
    EXPECT_EQ(player->m_vehicleTrigger, nullptr) << "the trigger was used";
    EXPECT_NE(m_session->Log().Text().find("player: enters vehicle 'Truck' (seat 0)"), std::string::npos);

    // Forward out of the volume and back in again: the seat leaves it
    // and comes back.
    const RwV3d start = truck->m_body.matrix.pos;
    const RwV3d along = truck->m_body.matrix.at;
    auto driven = [&] {
        const RwV3d& p = truck->m_body.matrix.pos;
        return (p.x - start.x) * along.x + (p.z - start.z) * along.z;
    };
    Pad("- 128 0 128 128");
    ASSERT_TRUE(RunUntil([&] { return driven() > 60.0f; }, 120)) << "it drove away: " << driven() << "\n"
                                                                 << m_session->Log().Text();
    EXPECT_GT(truck->m_body.velocity.x * along.x + truck->m_body.velocity.z * along.z, 1.0f)
        << "the body keeps its speed from frame to frame";
    EXPECT_EQ(player->m_vehicleTrigger, nullptr) << "out of the volume";
    Pad("- 128 255 128 128");
    ASSERT_TRUE(RunUntil([&] { return player->m_vehicleTrigger != nullptr; }, 240))
        << "back in the volume: " << driven();
    Frame();
    EXPECT_EQ(player->m_actions[2], 1) << "the action to get out";
    EXPECT_NE(m_session->Log().Text().find("vehicle 'Truck': driven at"), std::string::npos);

    // The action as it backs through the volume.
    Pad("cross 128 255 128 128");
    ASSERT_TRUE(RunUntil([&] { return player->GetVehicle() == nullptr; }, 30))
        << "trigger " << player->m_vehicleTrigger << " action " << player->m_actions[2] << " armed "
        << player->m_actionArmed << " driven " << driven() << "\n"
        << m_session->Log().Text();
    Pad("-");
    // Let out above the truck, it comes down on its feet.
    EXPECT_TRUE(RunUntil([&] { return player->m_state == PlayerEntity::eOnFoot; }, 120)) << player->m_state;
    EXPECT_EQ(truck->m_engineOn, 0);
    EXPECT_NE(m_session->Log().Text().find("player: leaves vehicle 'Truck'"), std::string::npos);
}

// Let out of the truck standing back where it was, as the demo's pad does,
// he is lifted above its seat, inside its body: pushed out onto its roof,
// he stands there, on his feet from then on.
TEST_F(RunningVehicleBoardTest, OutOfTheStandingTruckThePlayerComesToRestOnItsRoof) {
    VehicleEntity* truck = Truck();
    PlayerEntity* player = Player();
    Place(player, kDemoBoardAt[0], kDemoBoardAt[2]);
    ASSERT_TRUE(RunUntil([&] { return player->m_vehicleTrigger != nullptr; }, 30)) << m_session->Log().Text();
    Frame();
    Pad("cross");
    ASSERT_TRUE(RunUntil([&] { return player->GetVehicle() == truck; }, 30)) << m_session->Log().Text();
    // The demo's drive: forward, a pause, back again, and at rest.
    const std::uint32_t at = PadStandInFrame() + 1;
    PadScriptWriter drive;
    drive.State(at, 0, "-", 128, 0).State(at + 15, 0, "-");
    drive.State(at + 35, 0, "-", 128, 255).State(at + 50, 0, "-");
    std::vector<PadDeviceChange> changes;
    std::string error;
    ASSERT_TRUE(PadScriptParse(drive.Text(), &changes, &error)) << error;
    PadStandInSetSchedule(std::move(changes));
    while (PadStandInFrame() < at + 100) Frame();
    ASSERT_EQ(player->m_actions[2], 1) << "the action to get out, back in the volume";
    Pad("cross");
    ASSERT_TRUE(RunUntil([&] { return player->GetVehicle() == nullptr; }, 30)) << m_session->Log().Text();
    Pad("-");
    ASSERT_TRUE(RunUntil([&] { return player->m_state == PlayerEntity::eOnFoot && player->m_onGround; }, 120));
    Frames(30);
    const float feet = player->m_feetHeight;
    EXPECT_GT(feet, truck->GetPosition()->y + 30.0f) << "up on the truck, not on the floor";
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        ASSERT_EQ(player->m_state, PlayerEntity::eOnFoot) << "frame " << frame << ": he bounces";
        ASSERT_NEAR(player->m_feetHeight, feet, 1.0f) << "frame " << frame;
    }
}

TEST_F(RunningVehicleBoardTest, TheTransitionsWalkThePlayerToAPointOfTheTrucksOrOfTheWorld) {
    VehicleEntity* truck = Truck();
    PlayerEntity* player = Player();
    const ObjectHandle owner = Owner(truck);
    ASSERT_NE(owner, 0u) << "the truck runs its class";
    RwMatrix* m = RwFrameGetMatrix(truck->GetRootFrame());
    const RwMatrix saved = *m;
    // The truck turned a quarter round: its own x is the world's -z.
    m->right = RwV3d{0.0f, 0.0f, -1.0f};
    m->at = RwV3d{1.0f, 0.0f, 0.0f};
    RwFrameUpdateObjects(truck->GetRootFrame());
    const RwV3d from = *player->GetLocalPosition();
    CallNative("PlayerEnterVehicleTransition", owner, {F(100.0f), F(0.0f), F(0.0f), F(1.5f)});
    EXPECT_EQ(player->m_state, PlayerEntity::eScriptedWalk);
    EXPECT_NEAR(player->m_walkTarget.x, kDemoTruckAt[0], 1e-3f);
    EXPECT_NEAR(player->m_walkTarget.z, kDemoTruckAt[2] - 100.0f, 1e-3f);
    // The transition's record: where it heads and starts, that it enters,
    // and its time in frames.
    const PlayerEntity::VehicleTransition& record = player->m_vehicleTransition;
    EXPECT_NEAR(record.target.z, kDemoTruckAt[2] - 100.0f, 1e-3f);
    EXPECT_EQ(record.entering, 1);
    EXPECT_FLOAT_EQ(record.duration, 90.0f);
    EXPECT_EQ(record.elapsed, 0.0f);
    EXPECT_EQ(record.scale, 1.0f);
    EXPECT_FLOAT_EQ(record.start.x, from.x);
    EXPECT_FLOAT_EQ(record.start.z, from.z);
    player->StopScriptedWalk();

    // Leaving: a world point unless the point is the truck's.
    CallNative("PlayerExitVehicleTransition", owner, {F(10.0f), F(0.0f), F(20.0f), I(0)});
    EXPECT_EQ(player->m_state, PlayerEntity::eScriptedWalk);
    EXPECT_NEAR(player->m_walkTarget.x, 10.0f, 1e-3f);
    EXPECT_NEAR(player->m_walkTarget.z, 20.0f, 1e-3f);
    EXPECT_EQ(player->m_weaponEnabled, 0) << "the weapon is put away";
    EXPECT_EQ(record.entering, 0);
    EXPECT_NEAR(record.target.z, 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(record.duration, 90.0f) << "leaving keeps the way in's time";
    CallNative("PlayerExitVehicleTransition", owner, {F(0.0f), F(0.0f), F(50.0f), I(1)});
    EXPECT_NEAR(player->m_walkTarget.x, kDemoTruckAt[0] + 50.0f, 1e-3f);
    player->StopScriptedWalk();

    // The player's own class is no vehicle: a local point has no frame.
    const RwV3d before = player->m_walkTarget;
    CallNative("PlayerEnterVehicleTransition", Owner(player), {F(1.0f), F(2.0f), F(3.0f), F(1.0f)});
    EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot);
    EXPECT_FLOAT_EQ(player->m_walkTarget.x, before.x);
    *m = saved;
    RwFrameUpdateObjects(truck->GetRootFrame());
}

TEST_F(RunningVehicleBoardTest, ASoldierTakesATrucksCoverPointThatShieldsItFromItsTarget) {
    VehicleEntity* truck = Truck();
    ASSERT_TRUE(RunUntil([] { return ASoldier() != nullptr; }, 900)) << "the cover fight's soldiers come in";
    SoldierEntity* soldier = ASoldier();
    AIData* ai = soldier->GetAIController();
    ASSERT_NE(ai, nullptr);
    const AICoverServices& cover = GetAICoverServices();
    ASSERT_NE(cover.usableSelectedVehicleCover, nullptr) << "the game's";
    // A point the truck offers, and a target in front of it.
    int index = -1;
    for (int i = 0; i < VehicleEntity::kCoverPoints && index < 0; ++i)
        if ((truck->m_coverPoints[i].flags & 3u) == 3u) index = i;
    ASSERT_GE(index, 0) << "the truck offers cover";
    VehicleCoverPoint& point = truck->m_coverPoints[index];
    point.direction = RwV3d{-1.0f, 0.0f, 0.0f};
    const RwV3d saved = *soldier->GetPosition();
    // The soldier stands 200 behind the point, facing away from it.
    const RwV3d behind{point.position.x + 200.0f, point.position.y, point.position.z};
    soldier->SetPosition(&behind);
    RwMatrix* sm = RwFrameGetMatrix(soldier->GetRootFrame());
    sm->at = RwV3d{1.0f, 0.0f, 0.0f};
    sm->right = RwV3d{0.0f, 0.0f, -1.0f};
    RwFrameUpdateObjects(soldier->GetRootFrame());
    PlayerEntity* target = Player();
    Place(target, point.position.x - 1500.0f, point.position.z);

    const VehicleCoverPlace savedSelected = ai->m_selectedVehicleCover;
    const VehicleCoverRef savedCurrent = ai->m_currentVehicleCover;
    ai->m_selectedVehicleCover.Clear();
    ai->m_selectedVehicleCover.vehicle = truck->GetHandle();
    ai->m_selectedVehicleCover.index = index;
    ai->m_currentVehicleCover.Clear();
    EXPECT_TRUE(AICover::UsableSelectedVehicleCover(ai, target));
    EXPECT_TRUE(AICover::VehicleCoverApproachable(ai, target)) << "200 behind: within reach";
    // 300 behind and facing away it is not.
    const RwV3d farther{point.position.x + 300.0f, point.position.y, point.position.z};
    soldier->SetPosition(&farther);
    EXPECT_FALSE(AICover::VehicleCoverApproachable(ai, target));
    // A point facing away from the target is not approachable either.
    point.direction = RwV3d{1.0f, 0.0f, 0.0f};
    soldier->SetPosition(&behind);
    EXPECT_FALSE(AICover::VehicleCoverApproachable(ai, target));
    point.direction = RwV3d{-1.0f, 0.0f, 0.0f};

    // Taking it: the soldier holds it, and nobody else gets it.
    const EntityHandle savedUser = point.user;
    const std::uint32_t savedFlags = point.flags;
    EXPECT_TRUE(AICover::OccupyVehicleCoverPoint(ai, &ai->m_selectedVehicleCover));
    EXPECT_EQ(point.user, soldier->GetHandle());
    EXPECT_NE(point.flags & VehicleCoverPoint::eOccupied, 0u);
    EXPECT_TRUE(AICover::OccupyVehicleCoverPoint(ai, &ai->m_selectedVehicleCover)) << "its own again";
    point.user = target->GetHandle();
    EXPECT_FALSE(AICover::OccupyVehicleCoverPoint(ai, &ai->m_selectedVehicleCover)) << "held by another";
    point.user = savedUser;
    point.flags = savedFlags;

    // Held as the current point, it is good against the target while no
    // usable bit is missing.
    ai->m_currentVehicleCover = ai->m_selectedVehicleCover;
    EXPECT_TRUE(AICover::VehicleCoverGoodAgainst(ai, target));
    point.flags &= ~VehicleCoverPoint::eUsable;
    EXPECT_FALSE(AICover::VehicleCoverGoodAgainst(ai, target));
    point.flags = savedFlags;
    ai->m_currentVehicleCover.Clear();
    EXPECT_FALSE(AICover::VehicleCoverGoodAgainst(ai, target)) << "no current point";

    ai->m_selectedVehicleCover = savedSelected;
    ai->m_currentVehicleCover = savedCurrent;
    soldier->SetPosition(&saved);
}

TEST_F(RunningVehicleBoardTest, TheManeuversStartClearsRedSquareHaxsFlag) {
    CallNative("RedSquareHax", Owner(Player()), {I(7)});
    EXPECT_EQ(Maneuver::sm_redSquareHax, 7);
    m_session.reset();
    m_session.emplace(true);
    ASSERT_TRUE(m_session->Started());
    EXPECT_EQ(Maneuver::sm_redSquareHax, 0);
}
