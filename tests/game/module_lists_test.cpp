/*
 * Runs the module start, restart and shutdown lists, directly or through the reset command, while
 * an observer appends each hook's list and name to g_steps. The tests then check the order and
 * number of hooks and the global state the lists leave: pools, loader, counters and the running
 * mark. Tests that run StartList clear g_steps before a later list they measure, since the start
 * list fills it too, and end with ShutdownList so that the pools go before TearDown stops the
 * framework.
 */
#include "actors/projectiles/generators/projectile_generators.h"
#include "ai/perception/ai_hearing.h"
#include "ai/squads/squad.h"
#include "core/heap_layer.h"
#include "framework/delete_events.h"
#include "framework/flow_events.h"
#include "framework/framework_start.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "framework/module_hook_trace.h"
#include "framework/run_state.h"
#include "framework/system_commands.h"
#include "game/game_main.h"
#include "game/module_lists.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "levelobjects/scenery/shrimps.h"
#include "render/fade.h"
#include "render/particles.h"
#include "render/particle_systems.h"
#include "script/objects/script_action_queue.h"
#include "script/messaging/tavimessman.h"
#include "shell/display_manager.h"
#include "shell/save_manager.h"
#include "support/framework_fixture.h"
#include "world/collision/zones.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// One observed hook. The names are copied into strings, so a step doesn't depend on how long the
// observer's pointers stay valid.
struct Step {
    std::string list;
    std::string hook;
};
// At file scope because the observer is a plain function with no context argument to carry a
// fixture.
std::vector<Step> g_steps;
void Observe(const char* list, const char* hook) { g_steps.push_back({list, hook}); }

// The hooks of one list in the order they ran, repeats included, so an index into the result is a
// position within that list alone.
std::vector<std::string> Hooks(const std::string& list) {
    std::vector<std::string> out;
    for (const Step& s : g_steps)
        if (s.list == list) out.push_back(s.hook);
    return out;
}

// The first position of a hook, as a name may occur twice: "purge free lists" both opens and
// closes the start list. An absent hook gives -1, which is below every real position.
long IndexOf(const std::vector<std::string>& hooks, const std::string& hook) {
    auto it = std::find(hooks.begin(), hooks.end(), hook);
    return it == hooks.end() ? -1 : it - hooks.begin();
}

class ModuleListsTest : public ::testing::Test {
protected:
    // The observer goes in last, so g_steps holds only what the test body runs and not the
    // framework's own start.
    void SetUp() override {
        LoaderSetInlineMode(true);
        FrameworkStart(512, 448, 32);
        RegisterFlowEvents();
        g_steps.clear();
        SetModuleHookObserver(Observe);
    }
    // Undoes SetUp in reverse, the observer first so that nothing is recorded during the stop. The
    // load flags and counters are globals that outlive the fixture, so they are zeroed for the
    // next test.
    void TearDown() override {
        SetModuleHookObserver(nullptr);
        UnregisterFlowEvents();
        FrameworkStop();
        ClearLoadSequenceFlags();
        PendingLoadSteps = 0;
        RestartCount = 0;
        LoaderSetInlineMode(false);
    }
};

TEST_F(ModuleListsTest, TheStartListBuildsTheModulesPools) {
    // Non-zero values on purpose: the zero checks at the end then prove that StartList resets
    // them.
    PendingLoadSteps = 4;
    RestartCount = 3;
    LevelRunning = 1;
    EXPECT_EQ(StartList(), 1);
    std::vector<std::string> start = Hooks(kStartListName);
    // An exact count, so adding or removing a start hook means changing this number too. ASSERT
    // stops here on a mismatch, before start[1] could index a list that is too short.
    ASSERT_EQ(start.size(), 65u);
    EXPECT_EQ(start.front(), "purge free lists");
    EXPECT_EQ(start[1], "ClockReset");
    EXPECT_EQ(start.back(), "purge free lists");
    EXPECT_LT(IndexOf(start, "LoaderThreadStart"), IndexOf(start, "GodAssetPoolsInit"));
    EXPECT_LT(IndexOf(start, "HandleTableStart"), IndexOf(start, "tavimessman::Start"));
    EXPECT_LT(IndexOf(start, "AIAStarChecks::Start"), IndexOf(start, "AIData::Start"));

    // Each row binds a reference to the live pool, so the loop below reads the capacity StartList
    // gave it.
    const struct {
        const char* pool;
        const FixedPool& p;
        int count;
    } pools[] = {
        {"m_actionPool", ScriptActionQueue::ActionPool(), 1000},
        {"m_freeHearingParams", AIHearing::HearingParamsPool(), 25},
        {"m_freeLongSound", AIHearing::LongSoundPool(), 10},
        {"m_freeSquadList", Squad::SquadPool(), 25},
        {"m_freeGeneratorList", ProjectileGeneratorPool(), 40},
        {"Shrimps", Shrimps::ShrimpPool(), 500},
        {"m_dppSystemFreeList", ParticleSystemPool(), 700},
        {"m_dppSystemFreeListPriority", ParticlePrioritySystemPool(), 50},
    };
    for (const auto& p : pools) EXPECT_EQ(p.p.Capacity(), p.count) << p.pool;
    // Particle system records start on 32 bytes, each of them.
    for (const FixedPool* p : {&ParticleSystemPool(), &ParticlePrioritySystemPool()})
        for (int i : {0, 1, p->Capacity() - 1}) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p->At(i)) % 32, 0u) << i;
    EXPECT_EQ(Squad::SquadPool().Size(), 864);
    EXPECT_TRUE(tavimessman::HasIndex());
    EXPECT_GE(LoaderRingSemaphore(), 0) << "the loader started";
    EXPECT_NE(SystemCommandFind(eCmdGameData), nullptr) << "the game data command is registered";
    EXPECT_TRUE(FlowMemoryCard().IsStarted());
    EXPECT_NE(DisplayManager::Get().GetHud(), nullptr) << "game mode brings the HUD";
    EXPECT_EQ(PendingLoadSteps, 0);
    EXPECT_EQ(RestartCount, 0u);
    EXPECT_EQ(LevelRunning, 0);
    ShutdownList();
}

TEST_F(ModuleListsTest, TheRestartListKeepsThePoolsAndArmsTheRestartEvent) {
    StartList();
    // Kept to compare addresses after the restart: the same block shows that the pool was not
    // rebuilt.
    const void* squads = Squad::SquadPool().Block();
    std::vector<std::string> log;
    // Both recorders write to one log, so its contents show the order of the two events as well as
    // that each fired once.
    Recorder begin("begin", &log), end("end", &log);
    begin.LinkTo(FlowEventHandle(eFlowRestartSystemBegin));
    end.LinkTo(FlowEventHandle(eFlowRestartSystemEnd));
    g_steps.clear();
    RestartList();
    EXPECT_EQ(Hooks(kRestartListName).size(), 72u);
    EXPECT_EQ(RestartCount, 1u);
    EXPECT_EQ(LoadingProgressCount, 2);
    EXPECT_EQ(Squad::SquadPool().Block(), squads) << "a restart keeps the system and its pools";
    EXPECT_GE(LoaderRingSemaphore(), 0) << "the loader goes on";
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(LoadStageRestartEvent, 1);
    EXPECT_TRUE(FadeRunning()) << "the restart fades in";
    // StartList zeroed the count and each restart adds one, so the second run gives 2.
    RestartList();
    EXPECT_EQ(RestartCount, 2u);
    // The recorders are locals linked into event lists that outlive them, so they must be unlinked
    // before they go out of scope.
    begin.UnlinkAll(FlowEventHandle(eFlowRestartSystemBegin));
    end.UnlinkAll(FlowEventHandle(eFlowRestartSystemEnd));
    ShutdownList();
}

TEST_F(ModuleListsTest, TheShutdownListRunsItsGroupsBetweenNetworkPumps) {
    StartList();
    int deaths = 0;
    struct Level : CEventHandler {
        int* deaths;
        explicit Level(int* d) : deaths(d) {}
        ~Level() override { ++*deaths; }
        void HandleEvents(const CEventMessage&) override {}
    };
    (new (std::nothrow) Level(&deaths))->Link(DeleteEventHandlerEvent());
    // Gives the shutdown something to release: a surface table and zone arrays, both checked for
    // null afterwards.
    ASSERT_TRUE(LevelSurfaceTableMake(3, 2));
    LevelZones = ZoneData{1, MemAllocArray(4), MemAllocArray(64)};
    LevelRunning = 1;
    PendingLoadSteps = 5;
    g_steps.clear();
    ShutdownList();

    std::vector<std::string> hooks = Hooks(kShutdownListName);
    std::vector<int> groups;
    // Counts the hooks between pumps; -1 means no pump has been seen yet, so the first one opens a
    // group without closing any. Pump, a, b, pump, c, pump gives {2, 1}.
    int n = -1;
    for (const std::string& h : hooks) {
        if (h == kShutdownPumpHook) {
            if (n >= 0) groups.push_back(n);
            n = 0;
        } else {
            ++n;
        }
    }
    EXPECT_EQ(hooks.front(), kShutdownPumpHook);
    EXPECT_EQ(hooks.back(), kShutdownPumpHook);
    // Ten groups holding 68 hooks between eleven pumps. Moving a hook across a pump changes two of
    // these numbers even though the total stays the same.
    EXPECT_EQ(groups, (std::vector<int>{11, 10, 12, 16, 4, 1, 1, 1, 8, 4}));
    // The loader has to stop before the asset pools and sections it could still be filling are
    // taken down.
    long loaderStop = IndexOf(hooks, "LoaderThreadStop");
    EXPECT_LT(loaderStop, IndexOf(hooks, "GodAssetPoolsShutdown"));
    EXPECT_LT(loaderStop, IndexOf(hooks, "SectionsShutdown"));
    EXPECT_LT(IndexOf(hooks, "InstanceRegistryClear"), IndexOf(hooks, "tavimessman::Stop"))
        << "level objects go before the script run-time they talk to";

    EXPECT_EQ(LoaderRingSemaphore(), -1) << "the loader stopped";
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Squad::SquadPool().Capacity(), 0) << "the pools are destroyed";
    EXPECT_EQ(ScriptActionQueue::ActionPool().Capacity(), 0);
    EXPECT_FALSE(tavimessman::HasIndex());
    EXPECT_EQ(SystemCommandFind(eCmdGameData), nullptr);
    EXPECT_EQ(GetLevelSurfaceTable().rows, nullptr);
    EXPECT_EQ(LevelZones.offsets, nullptr);
    EXPECT_EQ(LevelZones.count, 0u);
    EXPECT_EQ(LevelRunning, 0);
    EXPECT_EQ(PendingLoadSteps, 0);
    EXPECT_FALSE(FlowMemoryCard().IsStarted());
    EXPECT_EQ(DisplayManager::Get().GetHud(), nullptr);
}

TEST_F(ModuleListsTest, TheResetCommandRunsTheListsOnlyOnceTheLevelRuns) {
    LevelRunning = 0;
    Replay(CommandStreamWriter().Reset());
    EXPECT_TRUE(g_steps.empty()) << "before the level has started the lists do not run";
    StartList();
    // Set by hand because StartList leaves it at 0, and the reset would then be ignored like the
    // first one.
    LevelRunning = 1;
    g_steps.clear();
    Replay(CommandStreamWriter().Reset());
    ASSERT_FALSE(g_steps.empty());
    // Shutdown hooks first and start hooks last: the reset tears everything down before building
    // it again.
    EXPECT_EQ(g_steps.front().list, kShutdownListName);
    EXPECT_EQ(g_steps.back().list, kStartListName);
    EXPECT_EQ(Squad::SquadPool().Capacity(), 25) << "the start list built the pools again";
    EXPECT_EQ(LevelRunning, 0) << "the start list clears the running mark";
    ShutdownList();
}

}  // namespace
