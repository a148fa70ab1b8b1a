// The player's view weapons in frames of the running demo: the demo disc's
// rifle (its view model in the rifle's weapon bank) shows in the player's
// hands at the lower right of the view from the start, and keeps its place
// there as the view turns down; once the pad takes out a grenade, the stick
// grenade is there in its place.

#include "frame_difference.h"
#include "running_demo.h"

#include "actors/player_entity.h"
#include "actors/player_weapon.h"
#include "disctool/demo_player.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "render/renderer_hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kGrenade = 19;

// Where the player's view model shows: the frame without the view pass's
// drawing of it.
PixelBox WhereTheViewModelShows() {
    RendererHooks& hooks = GetRendererHooks();
    const auto draws = hooks.playerDrawsViewModel;
    return FrameDifference([&hooks] { hooks.playerDrawsViewModel = [](GameEntity*) { return false; }; },
                           [&hooks, draws] { hooks.playerDrawsViewModel = draws; });
}

class ViewModelFrameTest : public RunningDemo {
protected:
    // Pad lines from the next frame on: frames after it, and the rest of
    // the line (buttons and sticks of port 0).
    static void Pad(std::initializer_list<std::pair<std::uint32_t, const char*>> lines) {
        const std::uint32_t now = PadStandInFrame() + 1;
        std::string script;
        for (const auto& [after, rest] : lines) script += std::to_string(now + after) + " 0 " + rest + "\n";
        std::vector<PadDeviceChange> changes;
        std::string error;
        ASSERT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
        for (int frame = 0; frame < 300 && Player()->m_state == PlayerEntity::eOnSpline; ++frame) Frame();
        Frames(20);
    }
    void TearDown() override {
        PadStandInSetSchedule({});
        RunningDemo::TearDown();
    }
};

TEST_F(ViewModelFrameTest, TheRifleAndThenTheGrenadeShowInThePlayersHands) {
    PlayerEntity* p = Player();
    PlayerWeapon* rifle = p->CurrentWeapon();
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(p->m_currentWeapon, kDemoPlayerRifleType);
    ASSERT_NE(rifle->ViewModel(), nullptr) << "the rifle's view model came in its weapon bank\n"
                                           << m_session->Log().Text();
    EXPECT_NE(p->m_body.Get(), nullptr) << "the arms the view draws under it";
    const PixelBox held = WhereTheViewModelShows();
    EXPECT_GT(held.pixels, 3000) << "the rifle and the hands";
    EXPECT_GT(held.left, 256) << "at the lower right";
    EXPECT_GT(held.top, 224);
    EXPECT_EQ(held.bottom, 447) << "held up from below the frame";

    // Looking down, the hands keep their place in the view.
    const float pitch = p->m_pitch;
    Pad({{0, "- 128 128 128 255"}, {20, "-"}});
    Frames(25);
    EXPECT_GT(std::fabs(p->m_pitch - pitch), 10.0f) << "the view turned down";
    const PixelBox down = WhereTheViewModelShows();
    EXPECT_GT(down.top, 224) << down << ", level " << held;
    EXPECT_NEAR(down.pixels, held.pixels, held.pixels / 4) << down << ", level " << held;

    // The grenade comes out with L2, as the demo's pad script takes it out.
    Pad({{0, "l2"}, {1, "-"}});
    for (int frame = 0; frame < 180 && !(p->m_currentWeapon == kGrenade && p->CurrentWeapon() &&
                                         p->CurrentWeapon()->switchState == PlayerWeapon::eSwitchNone);
         ++frame)
        Frame();
    ASSERT_EQ(p->m_currentWeapon, kGrenade) << m_session->Log().Text();
    ASSERT_NE(p->CurrentWeapon()->ViewModel(), nullptr) << "the grenade's view model came with the level";
    Frames(5);
    const PixelBox grenade = WhereTheViewModelShows();
    EXPECT_GT(grenade.pixels, 300) << "the grenade and the hand";
    EXPECT_LT(grenade.pixels, held.pixels) << "smaller than the rifle";
    EXPECT_GT(grenade.left, 256) << "in the same hand";
    EXPECT_GT(grenade.top, 224);
}

}  // namespace
