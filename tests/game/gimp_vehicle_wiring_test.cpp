// Puppet vehicles as the game wires them, in the running demo level: its
// puppet trigger makes an armed puppet tank from the tank's definition
// through the installed maker, whose script drives it between its go-to
// points ("IHaveArrived") and later aims and fires at the player without
// killing him; and the puppet-vehicle natives of the table reach the real
// vehicle of their owner.

#include "native_call.h"
#include "running_demo.h"

#include "actors/puppets/armed_gimp_vehicle_entity.h"
#include "actors/puppets/gimp_vehicle_entity.h"
#include "actors/player/player_entity.h"
#include "disctool/demo_gimp_vehicle.h"
#include "levelobjects/spawning/gimp_vehicle_trigger.h"
#include "script/objects/ai_object.h"
#include "script/vm/script_cell.h"
#include "script/objects/script_object.h"
#include "script/objects/state_machine_object.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Cells = std::vector<ScriptCell>;

class RunningGimpVehicleTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 120 && !(Vehicle() && Player()); ++frame) Frame();
        ASSERT_NE(Vehicle(), nullptr) << m_session->Log().Text();
    }
    static ArmedGimpVehicleEntity* Vehicle() {
        for (int list : {eListGimpVehiclesSide2, eListGimpVehicles})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (ArmedGimpVehicleEntity* v = e->AsArmedGimpVehicleEntity()) return v;
        return nullptr;
    }
};

TEST_F(RunningGimpVehicleTest, TheLevelsPuppetTankDrivesBetweenItsPointsAndFiresAtThePlayerLate) {
    ArmedGimpVehicleEntity* v = Vehicle();
    GimpVehicleTrigger* t = v->CreatingTrigger();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTriggerType(), 35);
    // Made from the tank's definition: its turret, gun and three fire points.
    EXPECT_GE(v->m_turretBone, 0);
    EXPECT_GE(v->m_gunBone, 0);
    for (int i = 0; i < 3; ++i) EXPECT_NE(v->m_guns.weapons[i].firePoint, 0u) << i;
    EXPECT_GT(v->m_wheelBoneCount, 0);
    EXPECT_EQ(v->m_hitPoints, 200);
    EXPECT_EQ(v->m_armour, 500);
    // Its script sets it going toward the far point.
    Frames(120);
    EXPECT_EQ(v->m_moveState, GimpVehicleEntity::eGoto);
    EXPECT_FLOAT_EQ(v->m_moveSpeed, kDemoGimpVehicleSpeed);
    EXPECT_FLOAT_EQ(v->m_gotoPoint.x, kDemoGimpVehicleGotoB[0]);
    // It arrives, and turns back for the other point.
    for (int frame = 0; frame < 900 && v->m_gotoPoint.x != kDemoGimpVehicleGotoA[0]; ++frame) Frame();
    EXPECT_FLOAT_EQ(v->m_gotoPoint.x, kDemoGimpVehicleGotoA[0]) << m_session->Log().Text();
    EXPECT_GE(Count("puppet vehicle: arrived"), 1);
    // Late in the level it aims at the player and fires, and stops again.
    PlayerEntity* p = Player();
    ASSERT_NE(p, nullptr);
    const int fireOn = static_cast<int>(kDemoGimpVehicleFireOn * 60.0f);
    const int fireOff = static_cast<int>(kDemoGimpVehicleFireOff * 60.0f);
    for (int frame = 0; frame < fireOn + 30 && v->m_fireState == 0; ++frame) Frame();
    EXPECT_EQ(v->m_fireState, 1);
    EXPECT_EQ(v->m_target, p->GetHandle());
    for (int frame = 0; frame < fireOff - fireOn + 60 && v->m_fireState == 1; ++frame) Frame();
    EXPECT_EQ(v->m_fireState, 0);
    EXPECT_GE(Count("puppet vehicle: fires gun"), 1) << m_session->Log().Text();
    EXPECT_GT(p->GetHealthFraction(), 0.0f);
}

TEST_F(RunningGimpVehicleTest, TheTablesNativesReachTheVehicleOfTheirOwner) {
    ArmedGimpVehicleEntity* v = Vehicle();
    // The natives' owner is the vehicle's running script.
    AIObject* ai = v->GetAIObject();
    ASSERT_NE(ai, nullptr);
    ASSERT_NE(ai->GetStateMachine(), nullptr);
    const ObjectHandle owner = ai->GetStateMachine()->m_handle;
    CallNative("SetGimpVehicleMoveState", owner, {IntToCell(2)});
    EXPECT_EQ(v->m_moveState, 2);
    CallNative("SetGimpVehicleFireState", owner, {IntToCell(1)});
    EXPECT_EQ(v->m_fireState, 1);
    // The speeds take the cell as it is: a float stays a float.
    CallNative("SetGimpVehicleMoveSpeed", owner, {FloatToCell(7.5f)});
    EXPECT_FLOAT_EQ(v->m_moveSpeed, 7.5f);
    CallNative("SetGimpVehicleRotSpeed", owner, {FloatToCell(1.25f)});
    EXPECT_FLOAT_EQ(v->m_rotSpeed, 1.25f);
    CallNative("SetupGotoPoint", owner, {FloatToCell(1.0f), FloatToCell(2.0f), FloatToCell(3.0f), FloatToCell(50.0f)});
    EXPECT_FLOAT_EQ(v->m_gotoPoint.x, 1.0f);
    EXPECT_FLOAT_EQ(v->m_gotoPoint.z, 3.0f);
    // Without an AI controller the target goes to the vehicle itself.
    ASSERT_NE(Player(), nullptr);
    CallNative("SetMyTarget", owner, {Player()->GetAIObjectHandle()});
    EXPECT_EQ(v->m_target, Player()->GetHandle());
    CallNative("FireWeaponContinuous", owner, {IntToCell(0)});
    EXPECT_EQ(v->m_fireState, 0);
    CallNative("FireWeaponContinuous", owner, {IntToCell(1)});
    EXPECT_EQ(v->m_fireState, 1);
    // The increment is its path step; a path native without a path finds none.
    CallNative("SetSplineIncrement", owner, {FloatToCell(0.25f)});
    EXPECT_FLOAT_EQ(v->m_splineStep, 0.25f);
    const Cells length = CallNative("GetSplineLength", owner, {});
    ASSERT_EQ(length.size(), 1u);
    EXPECT_FLOAT_EQ(CellToFloat(length[0]), 0.0f);
    // An owner that is no puppet vehicle changes nothing.
    AIObject* playerAI = Player()->GetAIObject();
    ASSERT_NE(playerAI, nullptr);
    ASSERT_NE(playerAI->GetStateMachine(), nullptr);
    CallNative("SetGimpVehicleMoveState", playerAI->GetStateMachine()->m_handle, {IntToCell(1)});
    EXPECT_EQ(v->m_moveState, 2);
}

}  // namespace
