// The puppet vehicle trigger: its defaults and settings from level data,
// what it keeps of the base trigger's answers, and the kinds and missing
// definitions that make no vehicle.

#include "levelobjects/level_object_fixture.h"

#include "levelobjects/spawning/gimp_vehicle_trigger.h"

#include <gtest/gtest.h>

namespace {

int g_made = 0;
int g_lastArmed = -1;

class GimpVehicleTriggerTest
    : public TriggerClassTest<GimpVehicleTrigger, GimpVehicleTriggerServices, SetGimpVehicleTriggerServices> {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        g_made = 0;
        g_lastArmed = -1;
        GimpVehicleTriggerServices services;
        services.createVehicle = [](GimpVehicleTrigger*, int armed) -> GameEntity* {
            ++g_made;
            g_lastArmed = armed;
            return nullptr;
        };
        SetGimpVehicleTriggerServices(services);
    }
};

TEST_F(GimpVehicleTriggerTest, DefaultsAndTheBaseTriggersAnswers) {
    auto* t = Make(Writer(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTriggerType(), 35);
    EXPECT_EQ(t->m_kind, -1);
    EXPECT_EQ(t->m_hitPoints, 200);
    EXPECT_EQ(t->m_armour, 500);
    EXPECT_TRUE(t->m_vehicleDef.IsNone());
    EXPECT_EQ(t->GetPoolBank(), 4);
    EXPECT_EQ(t->GetPoolSlot(), -1);
    EXPECT_EQ(t->GetMaxPoolCount(), 0x7fffffff);
    EXPECT_EQ(t->IsOnlyLiveOnce(), 0);
    // The model id is the trigger's own name.
    EXPECT_NE(t->GetModelId(), &t->m_objectId);
    // No attribute 5: kind -1, never a vehicle.
    EXPECT_EQ(t->CreateEntity(), nullptr);
    EXPECT_EQ(g_made, 0);
}

TEST_F(GimpVehicleTriggerTest, SettingsFromLevelData) {
    LevelObjectWriter w = Writer(2);
    w.OwnId(0, {0x46, 1})
        .OwnId(2, {0x39, 2})
        .OwnU32(3, 1)
        .OwnU32(4, 7)
        .OwnU32(5, 1)
        .OwnFloat(6, 12.5f)
        .OwnFloat(7, 2.0f)
        .OwnId(8, {0x10, 3})
        .OwnId(9, {0x12, 4})
        .OwnU32(10, 350)
        .OwnU32(11, 0)
        .OwnU32(12, 99);  // past the table: ignored
    auto* t = CreateAs<GimpVehicleTrigger>(w);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_objectId, (GodID{0x46, 1}));
    EXPECT_EQ(t->m_vehicleDef, (GodID{0x39, 2}));
    EXPECT_EQ(t->m_keepLoaded, 1);
    EXPECT_EQ(t->m_attr4, 7);
    EXPECT_EQ(t->m_kind, 1);
    EXPECT_FLOAT_EQ(t->m_moveSpeed, 12.5f);
    EXPECT_FLOAT_EQ(t->m_rotSpeed, 2.0f);
    EXPECT_EQ(t->m_scriptClass, (GodID{0x10, 3}));
    EXPECT_EQ(t->m_task, (GodID{0x12, 4}));
    EXPECT_EQ(t->m_hitPoints, 350);
    EXPECT_EQ(t->m_armour, 0);
    // The definition is requested but not loaded: no vehicle.
    EXPECT_EQ(t->CreateEntity(), nullptr);
    EXPECT_EQ(g_made, 0);
}

TEST_F(GimpVehicleTriggerTest, KindsOtherThanPlainAndArmedMakeNothing) {
    for (std::uint32_t kind : {2u, 0xFFFFFFFFu, 7u}) {
        LevelObjectWriter w = Writer(10 + kind % 16);
        w.OwnU32(5, kind);
        auto* t = CreateAs<GimpVehicleTrigger>(w);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->m_kind, static_cast<std::int32_t>(kind));
        EXPECT_EQ(t->CreateEntity(), nullptr);
    }
    EXPECT_EQ(g_made, 0);
}

}  // namespace
