// The anti-aircraft gun as the game wires it, in the running demo level:
// its flak trigger makes it through the installed maker, it binds to its
// name, the AI layer sees a static gun, and it fires only while the
// soldier who takes its gunner's role through the crew natives stands by;
// once he gives the role up it stands. The crew natives of the table reach
// the real gun, and a flak trigger without values makes a gun that needs a
// gunner only and turns all round.

#include "running_demo.h"
#include "native_call.h"

#include "actors/flak_vehicle_entity.h"
#include "actors/soldier_entity.h"
#include "ai/ai_actor_services.h"
#include "disctool/demo_flak.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "god/god_id.h"
#include "godwriter/god_writer.h"
#include "levelobjects/vehicle_trigger.h"
#include "script/ai_object.h"
#include "script/named_asset.h"
#include "script/natives/script_natives.h"
#include "script/script_image.h"
#include "script/script_vm.h"
#include "script/state_machine_object.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<ScriptCell>;

ScriptCell I(int v) { return static_cast<ScriptCell>(v); }
ScriptCell F(float v) { return FloatToCell(v); }

class RunningFlakTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 120 && !Gun(); ++frame) Frame();
    }
    static FlakVehicleEntity* Gun() {
        return FirstLive({eListVehiclesSide2, eListVehicles}, [](GameEntity* e) { return e->AsFlakVehicleEntity(); });
    }
    static SoldierEntity* Gunner() {
        return FirstLive({eListSoldiers, eListSoldiersSide2}, [](GameEntity* e) -> SoldierEntity* {
            SoldierEntity* s = e->AsSoldierEntity();
            return s && std::strcmp(s->m_name, kDemoFlakGunnerName) == 0 ? s : nullptr;
        });
    }
    // The handle of the entity's machine: what its natives run under.
    static ObjectHandle Owner(GameEntity* e) {
        AIObject* ai = AIObject::Resolve(e->GetAIObjectHandle());
        StateMachineObject* machine = ai ? ai->GetStateMachine() : nullptr;
        return machine ? machine->m_handle : 0;
    }
    // Frames until the condition holds, at most the given number.
    template <typename F>
    static bool RunUntil(F done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) Frame();
        return done();
    }
};

}  // namespace

TEST_F(RunningFlakTest, TheGunFiresOnlyWhileItsGunnerStandsBy) {
    FlakVehicleEntity* gun = Gun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    EXPECT_NE(m_session->Log().Text().find("flak gun 'Flak': created at (600, 0, 2400), arc 90"), std::string::npos);
    // A tank of side 2 with the anti-aircraft bit, a half arc of 45, bound
    // to its name, not driven, and static to the AI.
    EXPECT_EQ(gun->KindWord(), 0x40002u | FlakVehicleEntity::kFlakClassBit);
    EXPECT_FLOAT_EQ(gun->GetTurretYawMax(), 45.0f);
    EXPECT_NEAR(gun->GetTargetConeCos(), 0.70711f, 1e-4f);
    EXPECT_EQ(NamedEntity(NamedAsset(GodKey(kDemoFlakNameKey))), gun) << "the vehicle binds to its name";
    EXPECT_EQ(gun->m_moveAllowed, 0);
    EXPECT_TRUE(GetAIActorServices().vehicleIsStationary(gun));
    EXPECT_EQ(gun->m_weapons.weapons[0].firePoint, VehicleTag("RIFA"));

    // No gunner yet: the gun stands, though its clip is full and its
    // script asks for a shot every half second.
    ASSERT_TRUE(RunUntil([&] { return gun->m_weapons.weapons[0].rounds > 0; }, 240));
    RunUntil([] { return false; }, 40);
    ASSERT_EQ(Gunner(), nullptr) << "the gunner comes after the clip is in";
    EXPECT_EQ(gun->m_attackAllowed, 0);
    EXPECT_EQ(gun->GetCrewMember(FlakVehicleEntity::eGunner), 0u);
    EXPECT_EQ(Count("prints 83"), 0) << "no shot without its gunner";
    EXPECT_FLOAT_EQ(gun->m_turretYaw, 0.0f) << "nor does it turn";

    // The gunner takes his role through the native and the gun may act.
    ASSERT_TRUE(RunUntil([&] { return Gunner() != nullptr; }, 240)) << m_session->Log().Text();
    SoldierEntity* gunner = Gunner();
    EXPECT_EQ(gun->GetCrewMember(FlakVehicleEntity::eGunner), gunner->GetAIObjectHandle());
    EXPECT_EQ(gun->m_crewStatus[FlakVehicleEntity::eGunner], FlakVehicleEntity::kStatusAssigned);
    ASSERT_TRUE(RunUntil([&] { return Count("prints 83") >= 2; }, 240)) << m_session->Log().Text();
    EXPECT_EQ(gun->m_attackAllowed, 1);
    EXPECT_GT(gun->m_turretYaw, 0.0f);
    // The turret keeps within its half arc.
    RunUntil([] { return false; }, 60);
    EXPECT_LE(gun->m_turretYaw, 45.0f + 1e-3f);
    EXPECT_GE(Count("flak gun 'Flak': fires"), 2);

    // He gives the role up with the disable flag: the gun is put out of
    // action and fires no more.
    ASSERT_TRUE(RunUntil([&] { return gun->m_crew[FlakVehicleEntity::eGunner] == 0; }, 600));
    EXPECT_EQ(gun->m_attackAllowed, 0);
    EXPECT_EQ(gun->m_crewStatus[FlakVehicleEntity::eGunner], FlakVehicleEntity::kStatusEmpty);
    EXPECT_NE(m_session->Log().Text().find("flak gun 'Flak': put out of action"), std::string::npos);
    const int shots = Count("prints 83");
    const float yaw = gun->m_turretYaw;
    RunUntil([] { return false; }, 240);
    EXPECT_EQ(Count("prints 83"), shots);
    EXPECT_EQ(gun->m_attackAllowed, 0);
    EXPECT_FLOAT_EQ(gun->m_turretYaw, yaw);
}

TEST_F(RunningFlakTest, TheCrewNativesOfTheTableReachTheGun) {
    FlakVehicleEntity* gun = Gun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    ASSERT_TRUE(RunUntil([&] { return Gunner() != nullptr; }, 300)) << m_session->Log().Text();
    SoldierEntity* gunner = Gunner();
    const ObjectHandle me = Owner(gunner);
    ASSERT_NE(me, 0u);
    const ScriptCell handle = gun->GetHandle();
    EXPECT_EQ(CallNative("FlakVehicle_GetCrewMember", me, {I(50), handle}), Cells{gunner->GetAIObjectHandle()});
    EXPECT_EQ(CallNative("FlakVehicle_GetCrewMember", me, {I(49), handle}), Cells{0u}) << "a code of no role";
    EXPECT_EQ(CallNative("FlakVehicle_GetCrewMember", me, {I(50), gunner->GetHandle()}), Cells{0u})
        << "a soldier is no gun";

    // The loader: the soldier takes that role too, and its status comes
    // from the script.
    EXPECT_EQ(CallNative("FlakVehicle_SetCrewMember", me, {I(51), handle}), Cells{});
    EXPECT_EQ(gun->m_crew[FlakVehicleEntity::eLoader], gunner->GetHandle());
    CallNative("FlakVehicle_SetCrewMemberStatus", me, {I(51), handle, I(1)});
    EXPECT_EQ(gun->m_crewStatus[FlakVehicleEntity::eLoader], FlakVehicleEntity::kStatusAtGun);
    CallNative("FlakVehicle_SetCrewMemberStatus", me, {I(53), handle, I(7)});
    CallNative("FlakVehicle_ClearCrewMember", me, {I(53), handle, I(1)});
    EXPECT_EQ(gun->m_attackAllowed, 1) << "a code of no role changes nothing";
    // The loader is not asked for: clearing him leaves the gun ready.
    CallNative("FlakVehicle_ClearCrewMember", me, {I(51), handle, I(1)});
    EXPECT_EQ(gun->m_crew[FlakVehicleEntity::eLoader], 0u);
    EXPECT_EQ(gun->m_attackAllowed, 1);
}

// A gun carriage is not driven: crew counts that would let a troop vehicle
// drive, and the script's own permission, leave it standing, its engine on
// and its throttle and steering asked for.
TEST_F(RunningFlakTest, NeitherTheRiderCountsNorTheScriptsPermissionMakeTheGunDrivable) {
    FlakVehicleEntity* gun = Gun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    const ObjectHandle me = Owner(gun);
    ASSERT_NE(me, 0u) << "the gun runs the flak script";
    const GodID name = GodKey(kDemoFlakNameKey);
    const Cells byName{name.first, name.second};
    for (int i = 0; i < 3; ++i) CallNative("Vehicle_IncrementRiderCount", me, byName);
    EXPECT_EQ(gun->m_riderCount, 3);
    EXPECT_EQ(gun->m_moveAllowed, 0) << "three riders and none coming";
    CallNative("Vehicle_IncrementIncomingRiderCount", me, byName);
    CallNative("Vehicle_DecrementIncomingRiderCount", me, byName);
    EXPECT_EQ(gun->m_moveAllowed, 0) << "the last one aboard";
    CallNative("Vehicle_AllowMove", me, {name.first, name.second, I(1)});
    EXPECT_EQ(gun->m_moveAllowed, 0) << "the script's permission";

    const RwV3d at = *gun->GetPosition();
    for (int frame = 0; frame < 60; ++frame) {
        CallNative("VehicleSetEngine", me, {I(1)});
        CallNative("VehicleSetThrottle", me, {F(1.0f)});
        CallNative("VehicleSetSteering", me, {F(1.0f)});
        EXPECT_EQ(gun->m_body.throttle, 0.0f);
        EXPECT_EQ(gun->m_body.steering, 0.0f);
        Frame();
    }
    const RwV3d* now = gun->GetPosition();
    EXPECT_NEAR(now->x, at.x, 0.5f);
    EXPECT_NEAR(now->z, at.z, 0.5f);
}

TEST_F(RunningFlakTest, AFlakTriggerWithoutValuesMakesAGunForAGunnerAloneThatTurnsAllRound) {
    FlakVehicleEntity* demoGun = Gun();
    ASSERT_NE(demoGun, nullptr) << m_session->Log().Text();
    auto* trigger = new (std::nothrow) FlakTrigger();
    ASSERT_NE(trigger, nullptr);
    trigger->modelId = GodKey(kDemoFlakKey);
    trigger->physicsMode = 3;
    GameEntity* made = trigger->CreateEntity();
    FlakVehicleEntity* gun = made ? made->AsFlakVehicleEntity() : nullptr;
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    EXPECT_FLOAT_EQ(gun->GetTurretYawMin(), -180.0f);
    EXPECT_FLOAT_EQ(gun->GetTargetConeCos(), -1.0f);
    EXPECT_EQ(gun->RoleRequired(FlakVehicleEntity::eGunner), 1);
    EXPECT_EQ(gun->RoleRequired(FlakVehicleEntity::eLoader), 0);
    EXPECT_EQ(gun->RoleRequired(FlakVehicleEntity::eReserve), 0);
    // All round it may take the player behind it for a target; the demo's
    // gun, a quarter arc looking away from the level, may not.
    GameEntity* player = LevelGlobalGet(0);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(GetAIActorServices().vehicleCanTarget(gun, player));
    EXPECT_FALSE(GetAIActorServices().vehicleCanTarget(demoGun, player));
    EXPECT_TRUE(GetAIActorServices().vehicleCanTarget(demoGun, nullptr));
    GameEntity::Destroy(gun, 0);
    for (int frame = 0; frame < 3; ++frame) Frame();
    delete trigger;
}

// The gunner's trigger names the gun he belongs to: both vehicle-name
// natives give it from his machine, and the name finds the gun. The gun's
// own machine, no soldier's or puppet's, finds none.
TEST_F(RunningFlakTest, TheGunnersTriggerNamesTheGunHeBelongsTo) {
    FlakVehicleEntity* gun = Gun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    ASSERT_TRUE(RunUntil([&] { return Gunner() != nullptr; }, 300)) << m_session->Log().Text();
    const GodID name = GodKey(kDemoFlakNameKey);
    const ObjectHandle me = Owner(Gunner());
    ASSERT_NE(me, 0u);
    for (const char* native : {"SoldierTrigger_GetMyVehiclesName", "SoldierEntity_GetMyVehiclesName"}) {
        SCOPED_TRACE(native);
        const Cells got = CallNative(native, me, {});
        EXPECT_EQ(got, (Cells{name.first, name.second}));
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(NamedEntity(NamedAsset(GodID{got[0], got[1]})), gun) << "the name finds the gun";
        const ObjectHandle gunOwner = Owner(gun);
        ASSERT_NE(gunOwner, 0u);
        EXPECT_EQ(CallNative(native, gunOwner, {}), (Cells{0u, 0u}));
    }
}
