// The cover points as the game wires them: a soldier of a level trigger
// that holds a cover point counts as in cover, or on its way there, for
// the AI's own services and for the performance player.

#include "test_level_assets.h"
#include "actors/soldier_entity.h"
#include "ai/ai_cover_services.h"
#include "ai/ai_data.h"
#include "ai/path_graph_node.h"
#include "cmdstream/level_object_writer.h"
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
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "levelobjects/ccess_pool_manager.h"
#include "levelobjects/soldier_trigger.h"
#include "platform/kernel/clock_source.h"
#include "script/performance_services.h"
#include "script/script_image.h"
#include "script/script_objects.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/banks/god_character_def.h"
#include "world/entity/entity_pools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kImage = R"(image
native PrintInt index=0
)";

const char* const kClass = R"(blob class id=0x5734 name=CoverWiringClass
state 0
)";

constexpr const char* kClassKey = "Scripts+ClassList+CoverWiring+Filename";

GodID LoadCharacter(const std::string& key, std::uint32_t kind) {
    const GodID body = LoadTestBoxModel(key + "+Body", 40.0f, "cloth");
    const GodID head = LoadTestBoxModel(key + "+Head", 10.0f, "cloth");
    const GodID id = GodKey(key);
    GodAssetRequest(id, GodCharacterDef::kType, nullptr, nullptr, nullptr);
    GodRecordTree tree(id, GodBodies::Refs({{2, GodKey(key + "+Ref1")}, {1, GodKey(key + "+Ref0")}, {7, GodKey(key + "+Kind")}}));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref0"), GodBodies::Refs({{1, body}})));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref1"), GodBodies::Refs({{1, head}})));
    tree.Nest(GodRecords::Value(GodKey(key + "+Kind"), kind));
    DeliverTestRecords(tree);
    return id;
}

class CoverWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClockSourceSetMode(ClockMode::Virtual);
        ClockInterruptStart();
        ProfileDefaults();
        SetCurrentLevel(1);
        LoaderSetInlineMode(true);
        CreateStartUpSemaphores();
        ASSERT_TRUE(EngineStartup(512, 448, 32, 0x203));
        ASSERT_EQ(StartSystem(), 1);
        ScriptObjectsCreatePools();
        GameEntityPoolsInit();
        CCESSPoolManager::LevelStart();
        Replay(CommandStreamWriter().Preallocate({{"SoldierTrigger", 2}}));
        const Bytes image = AssembleTestScript(kImage);
        void* block = MemAllocRaw(image.size());
        std::memcpy(block, image.data(), image.size());
        ASSERT_TRUE(LoadScriptImage(block, static_cast<std::uint32_t>(image.size())));
        m_class = GodKey(kClassKey);
        GodAssetRequest(m_class, 10, nullptr, nullptr, nullptr);
        DeliverTestRecords(GodRecordTree(m_class, AssembleTestScript(kClass)));
        m_character = LoadCharacter("Characters+CoverRifleman", 1);
        ASSERT_NE(GodAssetFind(m_character), nullptr);
    }
    void TearDown() override {
        CCESSPoolManager::LevelStop();
        StopSystem();
        EngineShutdown();
        DeleteStartUpSemaphores();
        ClockInterruptStop();
        LoaderSetInlineMode(false);
        PendingLoadSteps = 0;
        RunState = 0;
        SetCurrentLevel(0);
    }
    SoldierTrigger* MakeSoldierTrigger(std::uint32_t n) {
        LevelObjectWriter w("SoldierTrigger", {0x5F, 0, 0, n});
        w.At(100.0f * n, 0.0f, 0.0f).Volume(0, 50, 0, 0);
        w.OwnId(3, {m_character.first, m_character.second}).OwnId(7, {m_class.first, m_class.second});
        w.OwnU32(22, 100).OwnU32(11, 0);
        Replay(CommandStreamWriter().CreateInstance(false, w.Bytes()));
        InstanceId id;
        id.words[0] = 0x5F;
        id.words[3] = n;
        return dynamic_cast<SoldierTrigger*>(InstanceRegistryFind(id));
    }

    TempDisc disc;
    GodID m_class;
    GodID m_character;
};

TEST_F(CoverWiringTest, ASoldierHoldingACoverPointIsInCoverForTheAIAndThePerformances) {
    ASSERT_TRUE(GetPerformanceServices().inCover);
    SoldierEntity* s = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(2));
    ASSERT_NE(s, nullptr);
    AIData* ai = s->GetAIController();
    ASSERT_NE(ai, nullptr);
    PathGraphNode point{};
    point.flags = NODE_COVER;
    struct Case {
        int mode;
        bool holds, inCover, moving;
    };
    const Case cases[] = {{AIMODE_IN_COVER, true, true, false},  {AIMODE_GO_TO_COVER, true, false, true},
                          {AIMODE_IN_COVER, false, false, false}, {AIMODE_IN_DEFEND_COVER, true, true, false},
                          {AIMODE_GO_TO_POINT, true, false, false}};
    for (const Case& c : cases) {
        ai->m_aiMode = c.mode;
        ai->m_currentCover = c.holds ? &point : nullptr;
        EXPECT_EQ(AICover::IsInCover(ai), c.inCover) << "mode " << c.mode;
        EXPECT_EQ(AICover::IsMovingToCover(ai), c.moving) << "mode " << c.mode;
        EXPECT_EQ(GetPerformanceServices().inCover(s), c.inCover ? 1 : 0) << "mode " << c.mode;
    }
    ai->m_currentCover = nullptr;
    EXPECT_EQ(GetPerformanceServices().inCover(nullptr), 0);
}

}  // namespace
