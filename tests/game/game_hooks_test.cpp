/*
 * Checks that once the game installs its hooks, the lower layers can reach game state, spline
 * paths, script objects and asset records through query functions and service tables. Each test
 * installs the hooks itself, sets up a global or an object, then compares what the lower layer's
 * call returns with it. The globals, level camera, handle table and pools belong to the whole
 * process, so a test puts them back, clears them or shuts them down before it ends. Where a table
 * entry is called, the pointer is asserted first or compared with the expected function.
 */
#include "support/blank_ingame_pages.h"
#include "game/game_hooks.h"

#include "actors/player/game_input_block.h"
#include "ai/services/ai_spline_services.h"
#include "framework/framework_hooks.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "framework/run_state.h"
#include "game/game_main.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/sound_alias_player.h"
#include "input/input_services.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "script/objects/handle_table.h"
#include "script/objects/script_objects.h"
#include "script/natives/services/native_services.h"
#include "ui/ingame_page_stack.h"
#include "world/entity/entity_services.h"

#include <gtest/gtest.h>

namespace {

// The lower layers see the game's own state through what the game installs.
TEST(GameHooks, LowerLayersSeeTheGameThroughTheInstalledHooks) {
    InstallGameHooks();

    GameInputBlock = 1;
    EXPECT_TRUE(InputGameBlocked());
    GameInputBlock = 0;
    EXPECT_FALSE(InputGameBlocked());
    {
        // The inner braces end the page stack's life before the last pause check. The pause page
        // is left open here, so the false answer afterwards comes from the stack being gone and
        // not from a closed page.
        BlankPageStack pages;
        cIngamePageStack& stack = pages.stack;
        stack.setPauseOpen(true);
        EXPECT_TRUE(InputPausePageOpen());
        pages.openOverlay(0);
        EXPECT_TRUE(InputOverlayPageOpen());
    }
    EXPECT_FALSE(InputPausePageOpen()) << "no stack outside a multiplayer level";

    RunState = eRunPaused;
    EXPECT_TRUE(InputGamePaused());
    RunState = 0;

    // The clock globals outlive this test, so they are saved here and written back after the
    // checks. The three test values differ, so a query wired to the wrong global would show up.
    const float gameTime = GameTime;
    const float frameTime = FrameTime;
    const std::uint32_t frames = FrameCount;
    GameTime = 12.5f;
    FrameTime = 2.0f;
    FrameCount = 77;
    EXPECT_EQ(InputGameTime(), 12.5f);
    EXPECT_EQ(InputFrameTime(), 2.0f);
    EXPECT_EQ(InputFrameCount(), 77u);
    GameTime = gameTime;
    FrameTime = frameTime;
    FrameCount = frames;

    // The camera position is where the level camera's frame stands now.
    RwCamera* before = GetLevelCamera();
    RwCamera* camera = RwCameraCreate();
    RwFrame* frame = RwFrameCreate();
    RwCameraSetFrame(camera, frame);
    SetLevelCamera(camera);
    RwV3d seen{};
    // The position is written straight into the frame's matrix, which RenderWare does not notice
    // by itself. RwFrameUpdateObjects marks the frame as changed; without it, a world matrix
    // derived from the frame could stay stale.
    RwFrameGetMatrix(frame)->pos = RwV3d{1, 2, 3};
    RwFrameUpdateObjects(frame);
    EXPECT_TRUE(InputCameraPosition(&seen));
    EXPECT_EQ(seen.z, 3.0f);
    RwFrameGetMatrix(frame)->pos = RwV3d{4, 5, 6};
    RwFrameUpdateObjects(frame);
    EXPECT_TRUE(InputCameraPosition(&seen));
    EXPECT_EQ(seen.x, 4.0f) << "the camera moved";
    SetLevelCamera(nullptr);
    EXPECT_FALSE(InputCameraPosition(&seen));
    // The earlier camera goes back before the test camera is destroyed, so the global does not
    // point at a dead object. The frame is then detached before either is freed.
    SetLevelCamera(before);
    RwCameraSetFrame(camera, nullptr);
    RwFrameDestroy(frame);
    RwCameraDestroy(camera);

    // The scripts' QuitLevel and QuitAndLoadNextLevel end the level through the game flow.
    EXPECT_EQ(GetScriptNativeServices().requestQuitLevel, &RequestQuitLevel);
    EXPECT_EQ(GetScriptNativeServices().requestQuitAndLoadNextLevel, &RequestQuitAndLoadNextLevel);

    const FrameworkHooks& framework = GetFrameworkHooks();
    EXPECT_NE(framework.loadingStep, nullptr);
    EXPECT_NE(framework.startList, nullptr);
    EXPECT_NE(framework.shutdownList, nullptr);
    EXPECT_NE(framework.slowMotionSound, nullptr);
    EXPECT_NE(framework.clearLevelPlayers, nullptr);
    EXPECT_NE(GetSoundAliasPlayer(), nullptr);
}

// The AI and the world's entities reach the level's spline paths through
// the game; a path without a curve answers with nothing.
TEST(GameHooks, SplinePathsAreReachedThroughTheInstalledServices) {
    InstallGameHooks();
    SplinePath path;
    const AISplineServices& ai = GetAISplineServices();
    ASSERT_NE(ai.findClosestParameter, nullptr);
    ASSERT_NE(ai.getPointAt, nullptr);
    ASSERT_NE(ai.length, nullptr);
    RwV3d at{1, 2, 3};
    EXPECT_EQ(ai.findClosestParameter(&path, &at, 100, 1), 0.0f);
    EXPECT_EQ(ai.length(&path), 0.0f);
    // Filled with 9 so that an output left untouched can be told from one written as zero.
    RwV3d out{9, 9, 9};
    ai.getPointAt(&path, 0.5f, &out, nullptr);
    EXPECT_EQ(out.x, 9.0f) << "no curve, no point";

    const EntityServices& entities = GetEntityServices();
    ASSERT_NE(entities.splineLength, nullptr);
    ASSERT_NE(entities.splineEndMode, nullptr);
    ASSERT_NE(entities.splinePointAt, nullptr);
    ASSERT_NE(entities.sendMessageList, nullptr);
    EXPECT_EQ(entities.splineLength(&path), 0.0f);
    EXPECT_EQ(entities.splineEndMode(&path), 0);
}

// The world's own entity classes make and drop their script objects
// through the game's hooks.
TEST(GameHooks, TheWorldsEntityClassesGetTheirScriptObjects) {
    InstallGameHooks();
    // The handle table starts before the script objects, and the pools are created last. The end
    // of the test stops the two in reverse order.
    HandleTableStart();
    ScriptObjectsStart();
    ScriptObjectsCreatePools();
    const EntityServices& s = GetEntityServices();
    ASSERT_NE(s.createAIObject, nullptr);
    // Zero is the failure value of a handle. The null first argument is the owner, which is why
    // aiObjectOwner answers null below.
    std::uint32_t ai = s.createAIObject(nullptr, GodID{}, GodID{7, 7});
    ASSERT_NE(ai, 0u) << "a class or task list that is not there leaves a plain AI object";
    EXPECT_NE(s.aiObjectOf(ai), nullptr);
    EXPECT_EQ(s.aiObjectOwner(ai), nullptr);
    std::uint32_t player = s.createPObject(nullptr, 2);
    ASSERT_NE(player, 0u);
    EXPECT_NE(s.pObjectOf(player), nullptr);
    EXPECT_EQ(s.pObjectOf(ai), nullptr) << "an AI object is no performance player";
    s.destroyAIObject(ai);
    s.destroyPObject(player);
    // The old handles are looked up again on purpose: a handle kept after its object is destroyed
    // must resolve to null and not to a stale pointer.
    EXPECT_EQ(s.aiObjectOf(ai), nullptr);
    EXPECT_EQ(s.pObjectOf(player), nullptr);
    ScriptObjectsStop();
    HandleTableStop();
}

TEST(GameHooks, TheDatabaseMakesTheRecordTypesOfTheAreasAbove) {
    InstallGameHooks();
    GodAssetPoolsInit();
    for (int type : {10, 11, 12, 13, 14, 15, 16, 18, 24, 41}) {
        // The type is added into the key, so each record gets its own: type 10 gives 0x50A and
        // type 41 gives 0x529.
        GodAsset* record = GodAssetCreate(GodID{0x500u + static_cast<std::uint32_t>(type), 1}, type);
        ASSERT_NE(record, nullptr) << "type " << type;
        record->Release();
        GodAssetFreeRecord(record);
    }
    GodAssetPoolsShutdown();
}

}  // namespace
