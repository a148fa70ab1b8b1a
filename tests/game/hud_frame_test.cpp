// The HUD's words in frames of the running demo: the action text that
// names a weapon underfoot and the ammunition counts stand whole inside the
// frame and apart from each other, and the console's lines (the
// end-of-level trigger's among them) stand below the match's top counters.

#include "frame_difference.h"
#include "running_demo.h"

#include "actors/pickup_entity.h"
#include "actors/player_entity.h"
#include "levelobjects/help_message_queue.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "shell/text_manager.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kActionText = 129;
constexpr int kScoreBorder = 69;  // the player's score in its border, top left
constexpr int kTeamScores = 71;   // the two team frames with their scores, top middle
constexpr int kMargin = 4;        // pixels a word keeps from the frame's edges

PixelBox WhereElementShows(Hud* hud, int element) {
    return FrameDifference([hud, element] { hud->SetElementVisible(element, false); },
                           [hud, element] { hud->SetElementVisible(element, true); });
}

void ExpectInsideTheFrame(const PixelBox& b, const char* what) {
    EXPECT_FALSE(b.Empty()) << what << " shows";
    EXPECT_GE(b.left, kMargin) << what << " " << b;
    EXPECT_GE(b.top, kMargin) << what << " " << b;
    EXPECT_LE(b.right, 511 - kMargin) << what << " " << b;
    EXPECT_LE(b.bottom, 447 - kMargin) << what << " " << b;
}

class HudFrameTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
        for (int frame = 0; frame < 300 && Player()->m_state == PlayerEntity::eOnSpline; ++frame) Frame();
        hud = DisplayManager::Get().GetHud();
        ASSERT_NE(hud, nullptr);
    }
    Hud* hud = nullptr;
};

TEST_F(HudFrameTest, AWeaponsNameUnderfootStandsWholeAboveTheBottomEdgeApartFromTheCounts) {
    // A dead rifleman's dropped rifle, and the player stepped up beside it
    // (on its side away from the body, which is solid).
    const auto rifle = [] {
        return FirstLive({eListPickups}, [](GameEntity* e) -> PickupEntity* {
            auto* p = static_cast<PickupEntity*>(e);
            return p->GetType() == 5 && p->HasState(eEntityOnGround) ? p : nullptr;
        });
    };
    for (int frame = 0; frame < 1200 && !rifle(); ++frame) Frame();
    PickupEntity* pickup = rifle();
    ASSERT_NE(pickup, nullptr) << m_session->Log().Text();
    PlayerEntity* p = Player();
    RwV3d at = *pickup->GetPosition();
    at.x -= 20.0f;
    at.y += p->m_eyeHeight;
    p->SetPosition(&at);
    Frames(2);
    ASSERT_STRNE(hud->Element(kActionText).text, "") << "the action text names the weapon";
    ASSERT_TRUE(hud->Element(kActionText).visible);

    const PixelBox name = WhereElementShows(hud, kActionText);
    const PixelBox rounds = WhereElementShows(hud, kHudAmmoText);
    const PixelBox clips = WhereElementShows(hud, kHudClipText);
    ExpectInsideTheFrame(name, hud->Element(kActionText).text);
    ExpectInsideTheFrame(rounds, "the rounds");
    ExpectInsideTheFrame(clips, "the clips");
    EXPECT_FALSE(name.Overlaps(clips)) << name << " and " << clips;
    EXPECT_FALSE(name.Overlaps(rounds)) << name << " and " << rounds;
    EXPECT_FALSE(rounds.Overlaps(clips)) << rounds << " and " << clips;
}

TEST_F(HudFrameTest, TheEndOfLevelLineStandsBelowTheTopCounters) {
    // Three seconds in, the end-of-level trigger's script switches it on with
    // the player inside: its line types on the console, which shows once the
    // help texts that take its place have gone.
    const auto typed = [] {
        if (HelpMessageQueue::GetCurrent()) return false;
        for (int i = 0; i < textmanager::kLines; ++i)
            if (const ConsoleMessage* line = textmanager::Line(i))
                if (line->complete && std::strcmp(line->text, "You reached the end of the level") == 0) return true;
        return false;
    };
    for (int frame = 0; frame < 600 && !typed(); ++frame) Frame();
    ASSERT_TRUE(typed()) << m_session->Log().Text();

    const PixelBox score = WhereElementShows(hud, kScoreBorder);
    const PixelBox teams = WhereElementShows(hud, kTeamScores);
    // Last, as it empties the console.
    const PixelBox console = FrameDifference([] { textmanager::Clear(); }, [] {});
    EXPECT_FALSE(score.Empty());
    EXPECT_FALSE(teams.Empty());
    ExpectInsideTheFrame(console, "the console");
    EXPECT_FALSE(console.Overlaps(score)) << console << " and " << score;
    EXPECT_FALSE(console.Overlaps(teams)) << console << " and " << teams;
    EXPECT_GT(console.top, std::max(score.bottom, teams.bottom)) << "the lines stand below the counters";
}

}  // namespace
