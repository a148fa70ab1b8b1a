// A soldier made before the section under it has loaded, in the running
// game: however long its first frames take (a level still loading runs
// long frames), it holds its height with nothing under it, and it stands
// on the thin floor once the section brings it.

#include "test_game_start.h"
#include "test_level_assets.h"

#include "actors/soldiers/soldier_entity.h"
#include "cmdstream/level_object_writer.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_stream.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"
#include "support/rw_engine_fixture.h"
#include "world/entity/entity_update.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kIdleClass = R"(blob class id=0x5B01 name=FloorIdle
state 0
)";

class UnloadedFloorTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        ASSERT_NO_FATAL_FAILURE(StartTestLevel({{{"SoldierTrigger", 1}}, kPrintIntTestImage, nullptr}));
    }
    void TearDown() override {
        if (m_soldier) GameEntity::DestroyNow(m_soldier);
        SectionSlot& slot = GetSectionSlot(0);
        slot.collision = nullptr;
        slot.loaded = 0;
        if (m_floor) RpWorldDestroy(m_floor);
        CCESSPoolManager::LevelStop();
        StopTestGame();
    }
    // A frame of the game's clock that took the given number of sixtieths.
    static void Frame(int sixtieths) {
        ClockSourceAdvance(kBusCyclesPerFrame * static_cast<std::uint64_t>(sixtieths));
        GameClockUpdate();
        UpdateEntities();
        GameClockEndFrame();
    }
    // The section's floor: one face at height 0, as thin as the demo's.
    void FloorArrives() {
        rwwriter::WorldDesc desc = rwwriter::SurfaceWorld({0});
        rwwriter::AddFloor(desc, -1000.0f, -1000.0f, 1000.0f, 1000.0f, 0.0f);
        desc.box = RwBBox{{5000.0f, 5000.0f, 5000.0f}, {-5000.0f, -5000.0f, -5000.0f}};
        m_floor = ReadChunk(rwwriter::WriteWorld(desc), rwID_WORLD,
                            [](RwStream* stream, RwUInt32 length) { return RpWorldStreamRead(stream, nullptr, length); });
        ASSERT_NE(m_floor, nullptr);
        SectionSlot& slot = GetSectionSlot(0);
        slot.collision = m_floor;
        slot.loaded = 1;
    }

    SoldierEntity* m_soldier = nullptr;
    RpWorld* m_floor = nullptr;
};

TEST_P(UnloadedFloorTest, ASoldierMadeBeforeItsFloorHoldsItsHeightAndStandsOnTheFloorWhenItComes) {
    const int sixtieths = GetParam();
    Frame(1);  // the clock running
    const GodID cls = LoadTestScriptClass("Scripts+ClassList+FloorIdle+Filename", kIdleClass);
    const GodID figure = LoadTestCharacter("Characters+FloorSoldier", 1);
    LevelObjectWriter w("SoldierTrigger", {0x5B, 0, 0, 1});
    w.At(100.0f, 0.0f, 0.0f).Volume(0, 50, 0, 0);
    w.OwnId(3, {figure.first, figure.second}).OwnId(7, {cls.first, cls.second}).OwnU32(22, 100).OwnU32(11, 0);
    auto* trigger = CreateTestInstance<SoldierTrigger>(w, {0x5B, 0, 0, 1});
    ASSERT_NE(trigger, nullptr);
    GameEntity* made = trigger->CreateEntity();
    m_soldier = made ? made->AsSoldierEntity() : nullptr;
    ASSERT_NE(m_soldier, nullptr);

    float lowest = 0.0f;
    for (int frame = 0; frame < 10; ++frame) {
        Frame(sixtieths);
        lowest = std::min(lowest, m_soldier->GetPosition()->y);
    }
    EXPECT_GT(lowest, -0.5f) << "with nothing under it, frames of " << sixtieths << " sixtieths";
    ASSERT_NO_FATAL_FAILURE(FloorArrives());
    for (int frame = 0; frame < 20; ++frame) Frame(1);
    EXPECT_NEAR(m_soldier->GetPosition()->y, 0.0f, 0.5f) << "on the floor";
    EXPECT_TRUE(m_soldier->HasState(eEntityOnGround));
}

// One sixtieth, a frame that ran a little long, and long loading frames.
INSTANTIATE_TEST_SUITE_P(FrameLengths, UnloadedFloorTest, ::testing::Values(1, 2, 4));

}  // namespace
