/*
 * Starts the engine, the game's modules and a level in stages, each resting on the one before, so
 * a test can stop at the stage it needs. Level contents go through the command stream: packets are
 * built in memory and replayed, first to reserve room, later to create single objects.
 */
#include "test_game_start.h"

#include "test_level_assets.h"

#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/game_main.h"
#include "god/god_database.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "platform/kernel/clock_source.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "support/framework_fixture.h"
#include "world/entity/entity_pools.h"

#include <gtest/gtest.h>

#include <cstring>

void StartTestEngine(bool inlineLoading) {
    ClockSourceSetMode(ClockMode::Virtual);
    ClockInterruptStart();
    ProfileDefaults();
    SetCurrentLevel(1);
    LoaderSetInlineMode(inlineLoading);
    CreateStartUpSemaphores();
    ASSERT_TRUE(EngineStartup(512, 448, 32, 0x203));
}

// Reverses the start order: the engine shuts down while its semaphores and the clock interrupt
// still exist. The globals are reset last, so the next test starts from zero.
void StopTestEngine() {
    EngineShutdown();
    DeleteStartUpSemaphores();
    ClockInterruptStop();
    LoaderSetInlineMode(false);
    PendingLoadSteps = 0;
    RunState = 0;
    SetCurrentLevel(0);
}

void StartTestGame(bool inlineLoading) {
    // A fatal assertion returns only from the function it is in; without this wrapper StartSystem
    // would run on an engine that failed to start.
    ASSERT_NO_FATAL_FAILURE(StartTestEngine(inlineLoading));
    ASSERT_EQ(StartSystem(), 1);
}

void StopTestGame() {
    StopSystem();
    StopTestEngine();
}

void StartTestLevel(const TestLevelStart& level) {
    ScriptObjectsCreatePools();
    GameEntityPoolsInit(level.entityCounts);
    if (level.triggerTrackers) CCESSPoolManager::LevelStart();
    Replay(CommandStreamWriter().Preallocate(level.objects));
    // The image defaults to null, so a level that names none stops here, with its pools already
    // made.
    ASSERT_NE(level.image, nullptr);
    // The image lives in the level's heap, as the loader leaves it.
    const std::vector<std::uint8_t> image = AssembleTestScript(level.image);
    void* block = MemAllocRaw(image.size());
    std::memcpy(block, image.data(), image.size());
    ASSERT_TRUE(LoadScriptImage(block, static_cast<std::uint32_t>(image.size())));
}

CBehavior* CreateTestInstance(const LevelObjectWriter& writer, const CmdId16& id) {
    // The packet alone decides what is created; the id only looks the result up afterwards, so it
    // must match the one inside the packet.
    Replay(CommandStreamWriter().CreateInstance(false, writer.Bytes()));
    InstanceId instance;
    for (int k = 0; k < 4; ++k) instance.words[k] = id[static_cast<std::size_t>(k)];
    return InstanceRegistryFind(instance);
}
