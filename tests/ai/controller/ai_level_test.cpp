/*
 * Runs path searches from the level data to the script: a path graph is written as a record,
 * replayed through the command stream and loaded by the hook, then a request is stepped frame by
 * frame until the AI entity's machine prints the result. Each frame ticks the requests first and
 * delivers messages after that, so a result posted in a tick is printed in the same frame. The
 * hooks and the link budget are global and are put back after each test.
 */
#include "ai/ai_script_fixture.h"

#include "ai/paths/astar_requests.h"
#include "cmdstream/command_stream_writer.h"
#include "framework/framework_hooks.h"
#include "framework/game_data_command.h"
#include "framework/level_load.h"
#include "god/god_database.h"
#include "support/framework_fixture.h"

#include <sstream>

namespace {

// The test level: a chain of twelve nodes in the level stream's path
// graph record, and the reporting script on an AI entity.
class AILevelTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        m_hooks = GetFrameworkHooks();
        // Only the path graph reader is changed in the copy; the other hooks stay as the base
        // fixture set them, and the saved originals go back in TearDown.
        FrameworkHooks withGraph = m_hooks;
        withGraph.readPathGraph = PathGraph::Load;
        SetFrameworkHooks(withGraph);
        // The command has to be registered before the replay below, which carries the graph as
        // game data.
        RegisterGameDataCommand();
        std::ostringstream graph;
        graph << "cellsize 200\n";
        for (int i = 1; i <= 12; ++i) graph << "node " << i << " " << i * 100 << " 0 0\n";
        // Each node's forward link first: a step that runs out of links then
        // leaves only the way back unvisited.
        for (int i = 10; i >= 1; --i) graph << "link " << i << " " << i + 1 << "\n";
        PendingLoadSteps = 1;
        Replay(CommandStreamWriter().GameData(pathgraph::WriteRecord(ParsedGraph(graph.str()))));
    }
    void TearDown() override {
        AStarSearch::sm_linkBudget = 400;
        UnregisterGameDataCommand();
        SetFrameworkHooks(m_hooks);
        ScriptedAITest::TearDown();
    }
    AStarRequest Request(AIEntity* requester, int end) {
        AStarRequest r;
        r.requester = requester->GetHandle();
        r.costFn = AStarSearch::GetCostFn(0);
        r.heuristicFn = AStarSearch::GetHeuristicFn(0);
        r.pathCapacity = 100;
        // The path is written to the fixture's array, whose 100 entries match the capacity given
        // above; changing one means changing the other.
        r.path = m_path;
        r.startNode = PathGraph::GetNode(1);
        r.startIndex = 1;
        r.endNode = PathGraph::GetNode(end);
        r.endIndex = end;
        r.postFound = 1;
        r.postNotFound = 1;
        return r;
    }
    FrameworkHooks m_hooks;
    std::int16_t m_path[100] = {};
};

TEST_F(AILevelTest, ASearchSteppedOverFramesPostsPathFoundToTheEntitysScript) {
    ASSERT_TRUE(PathGraph::IsLoaded()) << "the level's record brought the graph";
    EXPECT_EQ(PendingLoadSteps, 0);
    AIEntity* soldier = NewScriptedEntity({100, 0, 0});
    AStarSearch::sm_linkBudget = 3;  // a few links a frame, so the search takes frames
    AStarRequest r = Request(soldier, 11);
    // The request is handed over by address and its status and length are read from the same
    // object later, so it has to live until the search has ended.
    ASSERT_EQ(AStarRequests::Start(&r, AIData::NextSerial(), eAStarKindPath, 0), 0);
    int frames = 0;
    // The limit of 20 frames makes a search that never reports fail the test instead of looping
    // forever.
    while (Printed().empty() && frames < 20) {
        AStarRequests::Tick();
        Drain();
        ++frames;
    }
    EXPECT_EQ(Printed(), (std::vector<int>{kPrintedPathFound}));
    EXPECT_GT(frames, 3);
    EXPECT_EQ(r.status, 1);
    // The length counts nodes with both ends included: 1 to 11 makes 11.
    EXPECT_EQ(r.pathLength, 11);
}

TEST_F(AILevelTest, AnUnreachableGoalPostsPathNotFoundWhenItsStepsRunOut) {
    AIEntity* soldier = NewScriptedEntity({100, 0, 0});
    // The links join 1 to 11 only, so node 12 exists but no search can reach it.
    AStarRequest r = Request(soldier, 12);
    ASSERT_EQ(AStarRequests::Start(&r, AIData::NextSerial(), eAStarKindPath, 0), 0);
    // Ten frames pass without a message and the eleventh brings the refusal, so a requester must
    // not read silence as success.
    for (int frame = 0; frame < 10; ++frame) {
        AStarRequests::Tick();
        Drain();
    }
    EXPECT_TRUE(Printed().empty());
    AStarRequests::Tick();
    Drain();
    EXPECT_EQ(Printed(), (std::vector<int>{kPrintedPathNotFound}));
    EXPECT_EQ(r.status, -1);
}

}  // namespace
