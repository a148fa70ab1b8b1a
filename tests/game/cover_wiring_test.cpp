// The cover points as the game wires them: a soldier of a level trigger
// that holds a cover point counts as in cover, or on its way there, for
// the AI's own services and for the performance player.

#include "test_game_start.h"
#include "test_level_assets.h"
#include "native_call.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/cover/ai_cover_services.h"
#include "ai/controller/ai_data.h"
#include "ai/services/ai_systems.h"
#include "ai/paths/path_graph.h"
#include "ai/paths/path_graph_node.h"
#include "ai/squads/squad.h"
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
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "pathgraph/path_graph_writer.h"
#include "platform/rw/rw_stream.h"
#include "script/natives/core/script_natives.h"
#include "script/vm/script_vm.h"
#include "script/objects/state_machine_object.h"
#include "world/animation/entity_anim_services.h"
#include "world/entity/entity_handle.h"
#include "platform/kernel/clock_source.h"
#include "script/objects/ai_object.h"
#include "script/objects/performance_services.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/banks/god_character_def.h"
#include "world/entity/entity_pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kClass = R"(blob class id=0x5734 name=CoverWiringClass
state 0
)";

constexpr const char* kClassKey = "Scripts+ClassList+CoverWiring+Filename";

bool LoadGraph(const char* text) {
    pathgraph::GraphDesc graph;
    std::string error;
    if (!pathgraph::ParseGraph(text, graph, error)) return false;
    Bytes bytes = pathgraph::WriteBlock(graph, pathgraph::Break::None);
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) return false;
    const bool loaded = PathGraph::Load(stream);
    RwStreamClose(stream, nullptr);
    return loaded;
}

// Cover points facing +z in a row ahead of the soldiers, a plain node to
// start from; their target stands far ahead.
constexpr const char* kField = R"(
cellsize 1000
node 1 200 0 0
node 2 200 0 400 type 5 flags cover
node 3 500 0 500 type 5 flags cover
node 4 -200 0 900 type 5 flags cover
node 5 200 0 -600 type 5 flags cover orient 0 1 0 0
link 1 2
link 1 3
link 2 4
link 1 5
)";

class CoverWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        ASSERT_NO_FATAL_FAILURE(StartTestLevel({{{"SoldierTrigger", 3}}, kPrintIntTestImage}));
        m_class = LoadTestScriptClass(kClassKey, kClass);
        m_character = LoadTestCharacter("Characters+CoverRifleman", 1);
        ASSERT_NE(GodAssetFind(m_character), nullptr);
    }
    void TearDown() override {
        CCESSPoolManager::LevelStop();
        StopTestGame();
    }
    SoldierTrigger* MakeSoldierTrigger(std::uint32_t n) {
        LevelObjectWriter w("SoldierTrigger", {0x5F, 0, 0, n});
        w.At(100.0f * n, 0.0f, 0.0f).Volume(0, 50, 0, 0);
        w.OwnId(3, {m_character.first, m_character.second}).OwnId(7, {m_class.first, m_class.second});
        w.OwnU32(22, 100).OwnU32(11, 0);
        return CreateTestInstance<SoldierTrigger>(w, {0x5F, 0, 0, n});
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

// Two soldiers of level triggers search cover against their target in the
// game's own frames: the cover queue's check finds each a point, its path
// confirms it, and the points are told apart; the cover test, the defend
// cover test, the directional point, the turn onto the point and the
// natives all reach the controller.
TEST_F(CoverWiringTest, SoldiersSearchTakeAndHoldCoverPointsAgainstTheirTargetInTheGamesFrames) {
    ASSERT_TRUE(LoadGraph(kField));
    SoldierEntity* a = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(2));
    SoldierEntity* b = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(3));
    SoldierEntity* enemy = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(4));
    ASSERT_TRUE(a && b && enemy);
    enemy->SetKindWord((enemy->KindWord() & ~0x7u) | 2u);
    const RwV3d far{300.0f, 0.0f, 5000.0f};
    enemy->SetPosition(&far);
    const ObjectHandle ownerA = a->GetAIObject()->GetStateMachine()->m_handle;
    const ObjectHandle ownerB = b->GetAIObject()->GetStateMachine()->m_handle;
    for (SoldierEntity* s : {a, b}) s->GetAIController()->SetTarget(enemy);
    EXPECT_EQ(CallNativeResult("GetCoverPointSearch", ownerA), 0u);
    CallNativeResult("SetCoverPointSearch", ownerA, {1});
    CallNativeResult("SetCoverPointSearch", ownerB, {1});
    EXPECT_EQ(CallNativeResult("GetCoverPointSearch", ownerA), 1u);

    AIData* ai = a->GetAIController();
    AIData* bi = b->GetAIController();
    for (int frame = 0; frame < 20 && !(ai->m_selectedCover && bi->m_selectedCover); ++frame) TickAISystems(1.0f);
    ASSERT_NE(ai->m_selectedCover, nullptr) << "the cover check searched and its path confirmed a point";
    EXPECT_EQ(ai->m_selectedCover, PathGraph::GetNode(2));
    // The first takes its point; the second's search then passes it over.
    ai->ChooseSelectedCoverPoint();
    ai->OccupyChosenCoverPoint();
    bi->m_selectedCover = nullptr;
    bi->m_lastCoverSearchPos = RwV3d{0.0f, 0.0f, 0.0f};
    for (int frame = 0; frame < 20 && !bi->m_selectedCover; ++frame) TickAISystems(1.0f);
    ASSERT_NE(bi->m_selectedCover, nullptr);
    EXPECT_NE(bi->m_selectedCover, ai->m_currentCover) << "a held point is not offered";
    EXPECT_EQ(CallNativeResult("GetCoverPointType", ownerA), 5u);

    // The AI's services answer through the controller.
    EXPECT_TRUE(AICover::IsGoodAgainst(ai, PathGraph::GetNode(2), enemy, 1));
    EXPECT_FALSE(AICover::IsGoodAgainst(ai, PathGraph::GetNode(5), enemy, 1)) << "it faces away";
    EXPECT_EQ(AICover::UsableSelected(bi, enemy), bi->m_selectedCover);
    EXPECT_FALSE(AICover::IsValidDefendCover(ai, nullptr)) << "no defend area";
    CallNativeResult("SetDefendAreaCurrentPosition", ownerA, {FloatToCell(1500.0f)});
    ai->m_aiMode = AIMODE_IN_DEFEND_COVER;
    ai->m_defendKind = 1;
    int playerThere = 0;
    EXPECT_TRUE(AICover::IsValidDefendCover(ai, &playerThere));
    RwV3d point{};
    const RwV3d ahead{0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(AICover::FindDirectionalPoint(ai, &ahead, &point));

    // A new animation settles a requested turn onto the point.
    CallNativeResult("OrientToCoverPoint", ownerA);
    ASSERT_EQ(ai->m_orientToCover, 1);
    ASSERT_TRUE(GetEntityAnimServices().settleCoverOrientation);
    GetEntityAnimServices().settleCoverOrientation(ai);
    EXPECT_EQ(ai->m_orientToCover, 0);
    EXPECT_NEAR(a->GetPosition()->z, 400.0f, 1e-3f) << "placed on its point";
    CallNativeResult("ClearCoverPoint", ownerA);
    EXPECT_EQ(ai->m_currentCover, nullptr);
    EXPECT_FALSE(PathGraph::GetNode(2)->Has(NODE_OCCUPIED));
}

// The pursue action asks the controller whether its target can be seen
// from the edge of its defend area: node 1 lies inside, node 2 beyond the
// area shrunk by 100, and nothing stands between the edge and the target.
TEST_F(CoverWiringTest, ThePursuitAsksTheControllerWhetherTheTargetIsSeenFromTheDefendEdge) {
    ASSERT_TRUE(LoadGraph(kField));
    ASSERT_TRUE(GetAICoverServices().canSeeTargetFromDefendEdge);
    SoldierEntity* s = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(2));
    SoldierEntity* enemy = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(3));
    ASSERT_TRUE(s && enemy);
    enemy->SetKindWord((enemy->KindWord() & ~0x7u) | 2u);
    const RwV3d far{200.0f, 0.0f, 3000.0f};
    enemy->SetPosition(&far);
    AIData* ai = s->GetAIController();
    ai->SetTarget(enemy);
    ai->m_pursuePath.path[0] = 2;
    ai->m_pursuePath.path[1] = 1;
    ai->m_pursuePath.astar.pathLength = 2;
    StoreEntityHandle(&ai->m_pursuePath.endEntity, enemy);
    ai->SetDefendAreaHere(PathGraph::GetNode(1)->position, 300.0f, 0.0f, 0.0f);
    EXPECT_TRUE(AICover::CanSeeFromDefendEdge(ai, enemy));
    EXPECT_FALSE(AICover::CanSeeFromDefendEdge(ai, s)) << "not the AI's target";
    ai->SetDefendAreaHere(PathGraph::GetNode(1)->position, 100.0f, 0.0f, 0.0f);
    EXPECT_FALSE(AICover::CanSeeFromDefendEdge(ai, enemy)) << "no edge to see from";
}

// Soldiers keep their squad's member chain: every soldier of a side is
// one of its squad's members, so that the squad's maneuver drives each.
TEST_F(CoverWiringTest, EverySoldierOfASideIsInItsSquadsChain) {
    std::vector<GameEntity*> made;
    for (std::uint32_t n = 2; n <= 4; ++n) made.push_back(SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(n)));
    Squad* squad = Squad::FindBySide(1);
    ASSERT_NE(squad, nullptr);
    std::vector<GameEntity*> chain;
    for (GameEntity* m = squad->m_firstMember; m && chain.size() < 10; m = m->GetNextAIEntity()) chain.push_back(m);
    ASSERT_EQ(chain.size(), 3u);
    for (GameEntity* s : made) EXPECT_NE(std::find(chain.begin(), chain.end(), s), chain.end());
}

}  // namespace
