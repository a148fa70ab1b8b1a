// A level session in which the player dies leaves nothing behind for the
// next one: a new session's player hears the pad again.

#include "demo_level_session.h"

#include "actors/player_entity.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class DemoSessionRestartTest : public testing::Test {
protected:
    void TearDown() override {
        PadStandInSetSchedule({});
        m_session.reset();
    }
    void Start() {
        PadStandInSetSchedule({});
        m_session.reset();
        m_session.emplace(true);
        ASSERT_TRUE(m_session->Started()) << m_session->Log().Text();
        for (int frame = 0; frame < 400 && !(Player() && Player()->m_state == PlayerEntity::eOnFoot); ++frame)
            Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
        ASSERT_EQ(Player()->m_state, PlayerEntity::eOnFoot);
    }
    static void Frame() {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
    static PlayerEntity* Player() {
        GameEntity* e = LevelGlobalGet(0);
        return e ? e->AsPlayerEntity() : nullptr;
    }
    // Pushes the left stick forward for 30 frames from the next; the
    // distance the player walks along z in 40.
    static float WalkForward() {
        const std::uint32_t start = PadStandInFrame() + 1;
        std::vector<PadDeviceChange> changes;
        std::string error;
        const std::string script = "# forward\n" + std::to_string(start) + " 0 - 128 0 128 128\n" +
                                   std::to_string(start + 30) + " 0 - 128 128 128 128\n";
        EXPECT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
        const float z = Player()->GetPosition()->z;
        for (int frame = 0; frame < 40; ++frame) Frame();
        return Player()->GetPosition()->z - z;
    }

    std::optional<DemoLevelSession> m_session;
};

TEST_F(DemoSessionRestartTest, APlayerWhoDiedInOneSessionLeavesTheNextHearingThePad) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_GT(WalkForward(), 30.0f) << "the first session's player walks";
    Player()->SetHitPoints(0);
    Frame();
    ASSERT_EQ(Player()->m_state, PlayerEntity::eDead);
    for (int frame = 0; frame < 60; ++frame) Frame();  // at rest
    EXPECT_LT(WalkForward(), 1.0f) << "a dead player hears no pad";

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_GT(WalkForward(), 30.0f) << "the next session's player walks";
}

}  // namespace
