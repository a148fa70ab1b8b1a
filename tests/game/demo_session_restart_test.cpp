// A level session in which the player dies leaves nothing behind for the
// next one: a new session's player hears the pad again.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each session starts in the test.
class DemoSessionRestartTest : public RunningDemo {
protected:
    void SetUp() override {}
    void TearDown() override {
        PadStandInSetSchedule({});
        RunningDemo::TearDown();
    }
    void Start() {
        ASSERT_NO_FATAL_FAILURE(Restart());
        ASSERT_EQ(Player()->m_state, PlayerEntity::eOnFoot);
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
