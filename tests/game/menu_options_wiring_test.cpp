// The menus' profile options in the running demo level: the turn speed
// reaches the level's player at once.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "core/settings_record.h"
#include "levelobjects/spawning/player_trigger.h"
#include "ui/online/net_settings.h"

#include <gtest/gtest.h>

namespace {

class MenuOptionsWiringTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
        const SettingsRecord* settings = GetSettingsRecord();
        ASSERT_NE(settings, nullptr);
        m_turnSpeed = settings->turnSpeed;
    }
    void TearDown() override {
        if (SettingsRecord* settings = GetSettingsRecord()) settings->turnSpeed = m_turnSpeed;
        RunningDemo::TearDown();
    }
    std::uint32_t m_turnSpeed = 1;
};

// "Turn": Slow and Fast scale the player trigger's turn rate by the level's
// low and high factors (its attributes 51 and 52), Normal takes it back.
TEST_F(MenuOptionsWiringTest, TheTurnSpeedOptionReachesThePlayerAtOnce) {
    PlayerTrigger* trigger = Player()->Trigger();
    ASSERT_NE(trigger, nullptr);
    trigger->m_turnFactorLow = 0.5f;
    trigger->m_turnFactorHigh = 1.5f;
    const float base = trigger->m_turnRateBase;
    SetTurnSpeedOption(2);
    EXPECT_FLOAT_EQ(trigger->m_turnRate, base * 1.5f);
    SetTurnSpeedOption(1);
    EXPECT_FLOAT_EQ(trigger->m_turnRate, base * 0.5f);
    SetTurnSpeedOption(0);
    EXPECT_FLOAT_EQ(trigger->m_turnRate, base);
    Frames(2);
    EXPECT_FLOAT_EQ(trigger->m_turnRate, base) << "and keeps it";
}

}  // namespace
