// The entities' animations and the performance players in the running
// game: the demo level through the game's own hooks, its performer playing
// the bow between its two performances, and the animation events that reach
// the script, the sound layer and the animated background objects.

#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "core/name_hash.h"
#include "core/settings_record.h"
#include "disctool/demo_level.h"
#include "framework/framework_clock.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/frame_tick.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "game/level_start.h"
#include "god/god_asset_factory.h"
#include "god/god_basic_sound_alias.h"
#include "god/god_database.h"
#include "levelobjects/level_sound.h"
#include "platform/kernel/clock_source.h"
#include "script/performance_services.h"
#include "script/pobject.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/anim_banks.h"
#include "world/anim_object.h"
#include "world/animated_bg_entity.h"
#include "world/entity_animation.h"
#include "world/entity_list.h"
#include "world/game_entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::uint32_t ClipKey(const std::string& name) {
    std::string cut;
    for (char c : name) {
        if (c == '.') break;
        cut.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    }
    return Fnv1Hash32(cut.c_str());
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The demo level started as the game starts it, on the inline loader.
class AnimationWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGameHooks();
        WriteDemoLevelFiles(disc, true);
        ClockSourceSetMode(ClockMode::Virtual);
        ClockInterruptStart();
        ProfileDefaults();
        SetCurrentLevel(1);
        LoaderSetInlineMode(true);
        CreateStartUpSemaphores();
        ASSERT_TRUE(EngineStartup(512, 448, 32, 0x203));
        ASSERT_EQ(StartSystem(), 1);
        ASSERT_EQ(RunState & eRunRunning, static_cast<std::uint32_t>(eRunRunning)) << log.Text();
    }
    void TearDown() override {
        StopSystem();
        EngineShutdown();
        DeleteStartUpSemaphores();
        ClockInterruptStop();
        LoaderSetInlineMode(false);
        PendingLoadSteps = 0;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            GameFrameTick();
            LoaderPoll(false);
        }
    }
    // Frames until the level runs; the performer stands from its first frame.
    void RunUntilRunning() {
        for (int frame = 0; frame < 200 && !LevelRunning; ++frame) Frames(1);
        ASSERT_EQ(LevelRunning, 1) << log.Text();
    }
    static AnimatedBGEntity* Performer() {
        for (GameEntity* e = GetEntityList(eListAnimatedBG).head; e; e = e->m_next)
            if (AnimatedBGEntity* bg = e->AsAnimatedBGEntity()) return bg;
        return nullptr;
    }
    TempDisc disc;
    LogCapture log;
};

// The test trigger's performer starts performance 1, which asks for 2; the
// transition map's bow plays between them, and when it ends performance 2
// runs and "PerformanceFinished" reaches the performer's script.
TEST_F(AnimationWiringTest, TheDemosPerformerPlaysItsTransitionAndFinishes) {
    RunUntilRunning();
    AnimatedBGEntity* performer = Performer();
    ASSERT_NE(performer, nullptr) << log.Text();
    PObject* player = performer->GetPObject();
    ASSERT_NE(player, nullptr);
    bool bowed = false;
    for (int frame = 0; frame < 120 && !log.Contains(": prints 4\n"); ++frame) {
        Frames(1);
        if (player->TransitionPlaying()) {
            EXPECT_EQ(player->CurrentId(), 2) << "the bow leads into performance 2";
            EXPECT_EQ(performer->GetCurrentAnimKey(), ClipKey(kDemoBowClip));
            bowed = true;
        }
    }
    EXPECT_TRUE(bowed) << log.Text();
    EXPECT_EQ(Count(log.Text(), ": prints 4\n"), 1) << "PerformanceFinished, once: " << log.Text();
    EXPECT_EQ(player->Done(), 1);
    EXPECT_FALSE(player->TransitionPlaying());
}

}  // namespace
