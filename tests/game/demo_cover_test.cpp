// The demo level's path graph in the running game: its cover points, door
// and named point load with the level; the officer, given the player as
// its target as its squad would, searches cover in the game's frames from
// across the floor and its path confirms a point that faces the player, and the path, door and
// defend-area natives work on the demo's nodes.

#include "running_demo.h"
#include "native_call.h"

#include "actors/soldiers/soldier_entity.h"
#include "ai/paths/path_graph.h"
#include "ai/paths/path_graph_node.h"
#include "disctool/demo_cover.h"
#include "disctool/demo_cover_fight.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "god/god_named_object.h"
#include "godwriter/god_writer.h"
#include "script/image/named_asset.h"
#include "script/natives/core/script_natives.h"
#include "script/image/script_image.h"
#include "script/vm/script_vm.h"
#include "script/objects/ai_object.h"
#include "script/objects/state_machine_object.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

class DemoCoverTest : public RunningDemo {
protected:
    static SoldierEntity* OfSide(int side) {
        for (int list : {eListSoldiers, eListSoldiersSide2})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity(); s && s->Side() == side && !s->HasState(eEntityDead))
                    return s;
        return nullptr;
    }

    static SoldierEntity* Named(const char* name) {
        for (int list : {eListSoldiers, eListSoldiersSide2})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity(); s && std::strcmp(s->m_name, name) == 0) return s;
        return nullptr;
    }
};

TEST_F(DemoCoverTest, TheOfficerFindsCoverFacingThePlayerAndTheDemosNodesAnswerTheNatives) {
    ASSERT_TRUE(PathGraph::IsLoaded()) << "the level's path graph record";
    int cover = 0;
    for (int i = 1; i < PathGraph::NodeCount(); ++i) cover += PathGraph::GetNode(i)->Has(NODE_COVER) ? 1 : 0;
    EXPECT_EQ(cover, 5) << "by the crates, the far pillars and the runner's by the middle wall";
    SoldierEntity* officer = nullptr;
    for (int frame = 0; frame < 300 && !(officer = OfSide(2)); ++frame) Frame();
    ASSERT_NE(officer, nullptr) << m_session->Log().Text();
    GameEntity* player = LevelGlobalGet(0);
    ASSERT_NE(player, nullptr);
    AIData* ai = officer->GetAIController();
    const ObjectHandle owner = officer->GetAIObject()->GetStateMachine()->m_handle;

    // From its start the officer sees the player about 210 away, and no
    // cover is good against a target remembered that near. Across the floor
    // by the far pillars it stands more than 500 from the player's frame
    // (120 under the eye), and its sight refreshes the record before the
    // search starts.
    const RwV3d start = *officer->GetPosition();
    const RwV3d across{1100.0f, 0.0f, 300.0f};
    officer->SetPosition(&across);
    for (int frame = 0; frame < 10; ++frame) Frame();
    const AIData* seen = player->GetAIController();
    ASSERT_NE(seen, nullptr);
    ASSERT_GE(seen->m_aiSlot, 0);
    const TargetRecord& record = ai->m_targetMemory[seen->m_aiSlot];
    EntityHandle recorded = record.entity;
    ASSERT_EQ(EntityFromHandle(&recorded), player) << "the officer has seen the player";
    EXPECT_GT(record.distance, 500.0f);

    ai->m_target = player->GetHandle();
    CallNativeResult("SetCoverPointSearch", owner, {1});
    for (int frame = 0; frame < 60 && !ai->m_selectedCover; ++frame) Frame();
    ASSERT_NE(ai->m_selectedCover, nullptr) << "a cover point confirmed by its path";
    EXPECT_TRUE(ai->m_selectedCover->Has(NODE_COVER));
    EXPECT_TRUE(ai->IsCoverPointGoodAgainst(ai->m_selectedCover, player, 1, nullptr));

    // The hold point is a named node; a defend area round it holds the
    // point and a path there is found at once.
    const GodID hold = GodKey(kDemoHoldPointKey);
    CallNativeResult("SetDefendArea", owner, {hold.first, hold.second, FloatToCell(400.0f)});
    EXPECT_NE(ai->m_aiFlags & 0x2000u, 0u);
    EXPECT_EQ(ai->m_defendCentre.x, 700.0f);
    CallNativeResult("SetupDefendAreaGotoPoint", owner);
    EXPECT_EQ(CellToInt(CallNativeResult("FindAStarPathToPoint", owner,
                                   {FloatToCell(2000.0f), 0, 0, 0, 0, 1, 2, FloatToCell(0.0f)})),
              1);
    // The door closes and opens again, for an officer back at its start
    // within 500 of it.
    officer->SetPosition(&start);
    NodeQuery q;
    q.position = RwV3d{580.0f, 0.0f, 175.0f};
    q.radius = 10.0f;
    PathGraphNode* door = PathGraph::FindNearestNode(&q, 1);
    ASSERT_NE(door, nullptr);
    CallNativeResult("SetDoorPathNodeState", owner, {1});
    EXPECT_TRUE(door->Has(NODE_DISABLED)) << "the officer stands within 500 of the door";
    CallNativeResult("SetDoorPathNodeState", owner, {0});
    EXPECT_FALSE(door->Has(NODE_DISABLED));
}

// The far section's fight in the game's frames: the two cover soldiers
// take the player as their target and search cover; the one by the pillar
// takes its point and its script hears it arrive, and holds it; the other
// finds the friend standing on its way: its script hears the way blocked
// once, and the friend's script is asked to move.
TEST_F(DemoCoverTest, TheFarSoldiersSearchCoverAndAFriendStandsInTheWay) {
    for (int frame = 0; frame < 600 && (Count(": prints 62\n") < 1 || Count(": prints 65\n") < 1); ++frame) Frame();
    EXPECT_EQ(Count("soldier 'Coverman': appears"), 1) << m_session->Log().Text();
    EXPECT_EQ(Count("soldier 'Walker': appears"), 1);
    EXPECT_EQ(Count("soldier 'Blocker': appears"), 1);
    EXPECT_EQ(Count(": prints 60\n"), 2) << "both search cover";
    EXPECT_EQ(Count(": prints 61\n"), 2) << "both take the point their search selected";
    EXPECT_EQ(Count(": prints 64\n"), 1);
    ASSERT_EQ(Count(": prints 62\n"), 1) << "arrived at its point";
    ASSERT_EQ(Count(": prints 65\n"), 1) << "the friend is asked to move";
    EXPECT_EQ(Count(": prints 63\n"), 1) << "the way is blocked once";

    SoldierEntity* coverman = Named("Coverman");
    SoldierEntity* walker = Named("Walker");
    SoldierEntity* blocker = Named("Blocker");
    ASSERT_TRUE(coverman && walker && blocker);
    const AIData* held = coverman->GetAIController();
    ASSERT_NE(held->m_currentCover, nullptr);
    EXPECT_EQ(held->m_currentCover->position.x, 1180.0f) << "the pillar's point";
    EXPECT_TRUE(held->m_currentCover->Has(NODE_COVER));
    EXPECT_TRUE(held->m_currentCover->Has(NODE_OCCUPIED));
    EXPECT_EQ(held->m_aiMode, AIMODE_IN_COVER);
    GameEntity* player = LevelGlobalGet(0);
    EXPECT_EQ(EntityFromHandleValue(held->m_target), player);
    const AIData* blocked = walker->GetAIController();
    EXPECT_EQ(EntityFromHandleValue(blocked->m_blockingEntity), blocker);
    EXPECT_NE(blocked->m_pathBlocked, 0);
    EXPECT_EQ(blocked->m_aiMode, AIMODE_GO_TO_COVER);
}

// A grenade throw point given in the cover point's own space: the pillar
// soldier, holding its point, has it turned by the point's facing and
// placed at the point; the soldier still on its way, with no point, keeps
// it as given.
TEST_F(DemoCoverTest, AThrowPointInTheCoverPointsSpaceIsTurnedAndPlacedByThePoint) {
    for (int frame = 0; frame < 600 && (Count(": prints 62\n") < 1 || Count(": prints 63\n") < 1); ++frame) Frame();
    SoldierEntity* coverman = Named("Coverman");
    SoldierEntity* walker = Named("Walker");
    ASSERT_TRUE(coverman && walker) << m_session->Log().Text();
    const PathGraphNode* point = coverman->GetAIController()->m_currentCover;
    ASSERT_NE(point, nullptr) << "it holds the pillar's point";
    RwV3d facing;
    ASSERT_NE(PathGraphNodeDirection(point, &facing), nullptr) << "the point faces the player's start";
    ASSERT_EQ(walker->GetAIController()->m_currentCover, nullptr);

    const ObjectHandle owner = coverman->GetAIObject()->GetStateMachine()->m_handle;
    CallNativeResult("SetGrenadeThrowPoint", owner, {FloatToCell(0.0f), FloatToCell(50.0f), FloatToCell(200.0f), 2});
    EXPECT_EQ(coverman->m_throwPointSet, 1);
    EXPECT_NEAR(coverman->m_throwPoint.x, point->position.x + 200.0f * facing.x, 1e-3f);
    EXPECT_NEAR(coverman->m_throwPoint.y, point->position.y + 50.0f, 1e-3f);
    EXPECT_NEAR(coverman->m_throwPoint.z, point->position.z + 200.0f * facing.z, 1e-3f);

    const ObjectHandle other = walker->GetAIObject()->GetStateMachine()->m_handle;
    CallNativeResult("SetGrenadeThrowPoint", other, {FloatToCell(10.0f), FloatToCell(20.0f), FloatToCell(30.0f), 2});
    EXPECT_EQ(walker->m_throwPointSet, 1);
    EXPECT_EQ(walker->m_throwPoint.x, 10.0f);
    EXPECT_EQ(walker->m_throwPoint.y, 20.0f);
    EXPECT_EQ(walker->m_throwPoint.z, 30.0f);
}

}  // namespace
