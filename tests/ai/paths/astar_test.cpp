/*
 * Runs A* searches over small graphs written as text, and calls the list and cost functions
 * directly where a whole search would hide the numbers. A search either ends inside
 * AStarRequests::Start (1 found, -1 failed or refused) or returns 0 and goes on in later Tick
 * calls, writing status and path into the request it was given. Node 1 is the usual start, and an
 * unlinked node is the usual goal when a search has to stay unfinished. The link budget and step
 * limit are static, so the fixture puts them back after each test.
 */
#include "ai/ai_fixture.h"

#include "ai/paths/astar_requests.h"
#include "framework/game_clock.h"

#include <sstream>
#include <vector>

namespace {

// A chain 1 - 2 - ... - n along x, 50 apart.
std::string Chain(int n) {
    // Chain(3) gives nodes at x 50, 100 and 150 with the links 1-2 and 2-3. The line order matters
    // to the budget test below, because a middle node lists its link back before its link on.
    std::ostringstream s;
    for (int i = 1; i <= n; ++i) s << "node " << i << " " << i * 50 << " 0 0\n";
    for (int i = 1; i < n; ++i) s << "link " << i << " " << i + 1 << "\n";
    return s.str();
}

// Holds one request and one path buffer for the whole test. A search that outlives Start writes
// into them later, so they have to live as long as the search does.
class AStarTest : public AITest {
protected:
    // 400 and 10 are the values the tests count on when they set nothing themselves; a lowered
    // budget left behind would cut the next test's searches short.
    void TearDown() override {
        AStarSearch::sm_linkBudget = 400;
        AStarSearch::sm_stepLimit = 10;
        AITest::TearDown();
    }
    // A request from node a to node b with cost type 0 into this fixture's path.
    AStarRequest& Request(int a, int b, int completion = 0, int cost = 0) {
        // Each call wipes and refills the same member and returns a reference to it, so the
        // results of one search must be read before the next call. A test that needs several
        // requests at once copies them.
        m_request = AStarRequest{};
        m_request.costFn = AStarSearch::GetCostFn(cost);
        m_request.heuristicFn = AStarSearch::GetHeuristicFn(0);
        m_request.completion = completion;
        m_request.pathCapacity = 100;
        m_request.path = m_path;
        m_request.startNode = PathGraph::GetNode(a);
        m_request.startIndex = a;
        m_request.endNode = PathGraph::GetNode(b);
        m_request.endIndex = b;
        return m_request;
    }
    // Entries run from the goal back to the start; a pathLength of 0 gives an empty vector.
    std::vector<int> Path() const { return std::vector<int>(m_path, m_path + m_request.pathLength); }

    AStarRequest m_request;
    std::int16_t m_path[100] = {};
};

TEST_F(AStarTest, FindsPathsGoalFirstThroughTheCheapestLinks) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 0 0 0
node 2 100 0 0
node 3 50 0 80
node 4 0 0 300
link 1 2 flagged
link 1 3
link 3 2
link 1 4
)"));
    EXPECT_EQ(AStarRequests::Start(&Request(2, 2), 1, eAStarKindPath, 0), 1);
    EXPECT_EQ(Path(), (std::vector<int>{2})) << "start equal to the end";

    // The direct link 1-2 would be 100 long and the way over node 3 about 189, so only the flag on
    // the direct link can explain this path.
    EXPECT_EQ(AStarRequests::Start(&Request(1, 2), 1, eAStarKindPath, 0), 1);
    EXPECT_EQ(m_request.status, 1);
    EXPECT_EQ(Path(), (std::vector<int>{2, 3, 1})) << "the flagged link is never followed";
    EXPECT_FALSE(AStarRequests::IsSlotBusy(1)) << "a search that ends at once frees its slot in the call";

    // The goal as a neighbour ends the search before the node's other links.
    EXPECT_EQ(AStarRequests::Start(&Request(1, 3), 0, eAStarKindPath, 1), 1);
    EXPECT_EQ(Path(), (std::vector<int>{3, 1}));
    // The one node counted is the start: a goal met as a neighbour is closed at once and never
    // enters the open list.
    EXPECT_EQ(AStarRequests::Slot(3).openAdded, 1) << "node 4, linked after 3, was not looked at";
}

TEST_F(AStarTest, HeightStepsOf150BlockUnlessBothEndsClimb) {
    // The limit itself blocks: 149 passes and 150 does not. Types 6 and 10 lift it only when both
    // ends have the same one, so 6 to 10 stays blocked.
    const struct {
        int typeA, typeB;
        float height;
        int result;
    } cases[] = {{0, 0, 149.0f, 1}, {0, 0, 150.0f, 0}, {6, 6, 400.0f, 1}, {10, 10, 400.0f, 1}, {6, 10, 400.0f, 0},
                 {6, 0, 400.0f, 0}};
    for (const auto& c : cases) {
        std::ostringstream s;
        s << "node 1 0 0 0 type " << c.typeA << "\nnode 2 100 " << c.height << " 0 type " << c.typeB << "\nlink 1 2\n";
        ASSERT_TRUE(LoadGraph(s.str()));
        // Immediate: an open list that empties leaves the one step unfinished.
        EXPECT_EQ(AStarRequests::Start(&Request(1, 2), 0, eAStarKindPath, 1), c.result)
            << c.typeA << "/" << c.typeB << " " << c.height;
        // The status is -1 both for a failed search and for one not finished, so only Start's 0
        // tells the two apart here.
        EXPECT_EQ(m_request.status, c.result == 1 ? 1 : -1);
    }
}

TEST_F(AStarTest, OpenListKeepsItsHeadCheapestAndEqualsGoFirst) {
    // The slot is used by hand with no search in it, so its lists are emptied first, and again at
    // the end to leave none of these nodes behind.
    AStarSlot& slot = AStarRequests::Slot(1);
    AStarSearch::ResetLists(&slot);
    auto add = [&](int index, float f) {
        AStarNode* n = AStarSearch::NewNode(&slot, index);
        // The cost has to be set before AddOpen, which places the node by it.
        n->f = f;
        AStarSearch::AddOpen(&slot, n);
        return n;
    };
    AStarNode* a = add(1, 5.0f);
    AStarNode* b = add(2, 5.0f);
    EXPECT_EQ(slot.openHead, b) << "an equal f goes before the head";
    AStarNode* c = add(3, 9.0f);
    EXPECT_EQ(slot.openHead, b);
    AStarNode* d = add(4, 1.0f);
    EXPECT_EQ(slot.openHead, d);
    // Sharing bucket 1 (1025 AND 0x3FF): both are found.
    AStarNode* e = AStarSearch::NewNode(&slot, 1025);
    // Node 1025 is created but never opened, so it can be found by index yet is absent from the
    // pops below.
    EXPECT_EQ(AStarSearch::FindNode(&slot, 1), a);
    EXPECT_EQ(AStarSearch::FindNode(&slot, 1025), e);
    EXPECT_EQ(AStarSearch::FindNode(&slot, 7), nullptr);
    AStarSearch::RemoveOpen(&slot, d);
    // Taking out the head brings up the next cheapest: of b and a, both 5, the one that went in
    // front.
    EXPECT_EQ(slot.openHead, b);
    EXPECT_FALSE(d->flags & eAStarOpen);
    // The list now runs b, a, c; an equal f in front of the head makes b
    // second, still before a, the earlier of the equals.
    AStarNode* f = add(6, 5.0f);
    EXPECT_EQ(slot.openHead, f);
    std::vector<AStarNode*> popped;
    for (AStarNode* head; (head = slot.openHead) != nullptr;) {
        popped.push_back(head);
        AStarSearch::RemoveOpen(&slot, head);
    }
    EXPECT_EQ(popped, (std::vector<AStarNode*>{f, b, a, c}));
    AStarSearch::ResetLists(&slot);
}

TEST_F(AStarTest, APathMustBeShorterThanItsBuffer) {
    // Both searches visit fewer than 200 links, well within the budget of 400, so the failure with
    // 100 nodes comes from the buffer alone.
    ASSERT_TRUE(LoadGraph(Chain(100)));
    EXPECT_EQ(AStarRequests::Start(&Request(1, 99), 0, eAStarKindPath, 1), 1);
    EXPECT_EQ(m_request.pathLength, 99);
    EXPECT_EQ(m_path[0], 99);
    EXPECT_EQ(m_path[98], 1);
    EXPECT_EQ(AStarRequests::Start(&Request(1, 100), 0, eAStarKindPath, 1), -1) << "100 nodes into 100 entries";
    EXPECT_EQ(m_request.status, -1) << "what the caller reads says failed too";
    EXPECT_EQ(m_request.pathLength, 0) << "completion 0 keeps no path on failure";
    AStarRequest& none = Request(1, 5);
    none.pathCapacity = 0;
    EXPECT_EQ(AStarRequests::Start(&none, 0, eAStarKindPath, 1), -1) << "no room for even the goal";
    EXPECT_EQ(none.pathLength, 0);
}

TEST_F(AStarTest, CompletionsChooseWhatPathIsKept) {
    ASSERT_TRUE(LoadGraph("node 1 0 0 0\nnode 2 50 0 0\nnode 3 100 0 0\nnode 4 900 0 0\nlink 1 2\nlink 2 3\n"));
    // Completion 0 keeps the path only on success, 1 only on failure, 2 keeps it here on success,
    // and 3 keeps none.
    EXPECT_EQ(AStarRequests::Start(&Request(1, 3, 1), 0, eAStarKindPath, 1), 1);
    EXPECT_EQ(m_request.pathLength, 0) << "completion 1 clears the path on success";
    // Unreachable: a normal slot fails after its steps run out, keeping the
    // path to the last expanded node.
    EXPECT_EQ(AStarRequests::Start(&Request(1, 4, 1), 7, eAStarKindPath, 0), 0);
    // The first tick skips it (it stepped when it began); ten steps later it fails.
    for (int i = 0; i < 10; ++i) {
        AStarRequests::Tick();
        ASSERT_TRUE(AStarRequests::IsSearchRunning(7)) << "tick " << i;
    }
    // Ten steps are done by now: one in Start, none in the first tick and nine in the nine after
    // it. This tick makes the eleventh, one more than the limit of 10.
    AStarRequests::Tick();
    EXPECT_FALSE(AStarRequests::IsSearchRunning(7)) << "failed after its 11th step";
    EXPECT_EQ(m_request.status, -1);
    EXPECT_EQ(Path(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(AStarRequests::Start(&Request(1, 3, 3), 0, eAStarKindPath, 1), 1);
    EXPECT_EQ(m_request.pathLength, 0) << "completion 3 copies nothing";
    EXPECT_EQ(AStarRequests::Start(&Request(1, 3, 2), 0, eAStarKindPath, 1), 1);
    EXPECT_EQ(Path(), (std::vector<int>{3, 2, 1}));
}

TEST_F(AStarTest, PenaltiesMultiplyTheWholeCost) {
    ASSERT_TRUE(LoadGraph("node 1 0 0 0\nnode 2 10 0 0\n"));
    PathGraphNode* from = PathGraph::GetNode(1);
    PathGraphNode* to = PathGraph::GetNode(2);
    AStarNode current{};
    current.g = 10.0f;
    current.node = from;
    AStarRequest copy;
    float extra = 0.0f;
    GameTime = 5.0f;
    // The base cost is 110, of which 10 is the cost so far. A penalty multiplies the sum: occupied
    // gives 110 * 30 = 3300, not 10 + 100 * 30 = 3010. A node blocked until 6 counts as blocked at
    // game time 5. Penalties also multiply each other, so the last row is 110 * 720 = 79200.
    const struct {
        std::uint32_t flags;
        std::int32_t blockedUntil;
        float cost;
    } cases[] = {
        {0, 0, 110.0f},          {0, 6, 440.0f},           {NODE_OCCUPIED, 0, 3300.0f},
        {NODE_VEHICLE, 0, 165.0f}, {NODE_COVER, 0, 440.0f}, {NODE_CORNER, 0, 440.0f},
        {NODE_OCCUPIED | NODE_VEHICLE | NODE_COVER, 6, 110.0f * 4 * 30 * 1.5f * 4},
    };
    for (const auto& c : cases) {
        to->flags = c.flags;
        to->blockedUntil = c.blockedUntil;
        EXPECT_FLOAT_EQ(AStarSearch::NodeCost(&current, to, 2, 9, &copy, &extra), c.cost) << c.flags;
        // Here the end index is the neighbour's own index, 2, which makes it the goal.
        EXPECT_FLOAT_EQ(AStarSearch::NodeCost(&current, to, 2, 2, &copy, &extra), 110.0f) << "the goal is never penalised";
    }
    // Clears the last row's penalties so that the factors below stand alone.
    to->flags = 0;
    to->blockedUntil = 0;

    // Near a target every step costs 10 times, a little farther 3 times.
    AIEntity* me = NewEntity({0, 0, 0});
    // The requester's handle is the cost function's way to the entity and so to its target.
    copy.requester = me->GetHandle();
    for (auto [distance, factor] : {std::pair{400.0f, 10.0f}, {800.0f, 3.0f}, {1200.0f, 1.0f}}) {
        AIEntity* target = NewEntity({distance, 0, 0});
        me->ai.SetTarget(target);
        EXPECT_FLOAT_EQ(AStarSearch::NodeCostNearTarget(&current, to, 2, 9, &copy, &extra), 110.0f * factor) << distance;
    }
    me->ai.SetTarget(nullptr);
    EXPECT_FLOAT_EQ(AStarSearch::NodeCostNearTarget(&current, to, 2, 9, &copy, &extra), 110.0f) << "no target";

    // Cover cost: far from cover, a step off cover costs 3 times.
    current.extra = 2000000.0f;
    EXPECT_FLOAT_EQ(AStarSearch::NodeCostCover(&current, to, 2, 9, &copy, &extra), 110.0f * 3.0f);
    // The extra value is a running sum handed from node to node: 2000000 plus the 100 this step
    // adds.
    EXPECT_FLOAT_EQ(extra, 2000100.0f);
    current.extra = 0.0f;
    EXPECT_FLOAT_EQ(AStarSearch::NodeCostCover(&current, to, 2, 9, &copy, &extra), 110.0f);
    to->flags = NODE_COVER;
    current.extra = 2000000.0f;
    EXPECT_FLOAT_EQ(AStarSearch::NodeCostCover(&current, to, 2, 9, &copy, &extra), 110.0f) << "no multiplier into cover";
    EXPECT_EQ(AStarSearch::GetCostFn(3), nullptr);
    EXPECT_EQ(AStarSearch::GetHeuristicFn(1), nullptr);
    // A null filter just means that no node is filtered out, while Start refuses a request with a
    // null cost or heuristic function.
    EXPECT_EQ(AStarSearch::GetSearchFilter(0), nullptr);
}

TEST_F(AStarTest, SlotsTakeTheirKindsAndStepOncePerFrame) {
    ASSERT_TRUE(LoadGraph("node 1 0 0 0\nnode 2 50 0 0\nnode 3 900 0 0\nlink 1 2\n"));
    // Three copies, as all have to exist at once; their path pointers still share the fixture's
    // one buffer. Node 3 has no links, which keeps the searches running.
    AStarRequest cover = Request(1, 3), second = Request(1, 3), path = Request(1, 3);
    EXPECT_EQ(AStarRequests::Start(&cover, 11, eAStarKindCover, 0), 0);
    EXPECT_EQ(AStarRequests::IsSlotBusy(0), 1);
    EXPECT_EQ(AStarRequests::Start(&second, 12, eAStarKindCover, 0), -1) << "slots 1 and 2 take no cover searches";
    EXPECT_FALSE(AStarRequests::HasFreeSlot(eAStarKindCover));
    EXPECT_TRUE(AStarRequests::HasFreeSlot(eAStarKindPath));
    EXPECT_EQ(AStarRequests::Start(&path, 13, eAStarKindPath, 0), 0);
    EXPECT_EQ(AStarRequests::IsSlotBusy(1), 1);
    EXPECT_EQ(AStarRequests::SlotAcceptsKind(0, eAStarKindPath), 0);
    // The answer is the kind itself rather than 1, and 0 for a kind the slot does not take.
    EXPECT_EQ(AStarRequests::SlotAcceptsKind(2, eAStarKindPath), eAStarKindPath);

    // Started after this frame's tick: the next tick skips it.
    EXPECT_EQ(AStarRequests::Slot(0).steps, 1);
    AStarRequests::Tick();
    EXPECT_EQ(AStarRequests::Slot(0).steps, 1);
    AStarRequests::Tick();
    EXPECT_EQ(AStarRequests::Slot(0).steps, 2);

    // Cancelled by key: nothing more is written into the request.
    AStarRequests::CancelSearch(13);
    EXPECT_FALSE(AStarRequests::IsSearchRunning(13));
    EXPECT_EQ(AStarRequests::IsSlotBusy(1), 0);
    // The cover search stands at 2 steps, so the ninth of these ticks brings its eleventh and ends
    // it.
    for (int i = 0; i < 12; ++i) AStarRequests::Tick();
    EXPECT_EQ(path.status, -1);
    EXPECT_EQ(path.pathLength, 0);
    EXPECT_FALSE(AStarRequests::IsSearchRunning(11)) << "the cover search failed meanwhile";
    AStarRequests::CancelSearch(11);  // a finished search's key: nothing to do
    // An index outside the slots reads as not busy.
    EXPECT_EQ(AStarRequests::IsSlotBusy(-1), 0);
}

TEST_F(AStarTest, AnImmediateSearchGetsOneStepOnly) {
    ASSERT_TRUE(LoadGraph(Chain(40)));
    AStarSearch::sm_linkBudget = 10;
    AStarRequest& r = Request(1, 40);
    EXPECT_EQ(AStarRequests::Start(&r, 0, eAStarKindPath, 1), 0);
    EXPECT_EQ(AStarRequests::IsSlotBusy(3), 0) << "slot 3 is never reported busy";
    // Ticks pass slot 3 by, so the search stays at the one step it made in Start.
    for (int i = 0; i < 20; ++i) AStarRequests::Tick();
    EXPECT_EQ(r.status, -1) << "not continued";
    EXPECT_EQ(AStarRequests::Slot(3).steps, 1);
}

TEST_F(AStarTest, ANodeCutOffByTheLinkBudgetIsNotExpandedFurther) {
    // Node 3's list holds 2 then 4; the budget runs out on its first link.
    ASSERT_TRUE(LoadGraph(Chain(6)));
    // Node 1 uses one visit and node 2 two, its links to 1 and 3. The first link of node 3 is the
    // fourth visit, over the budget of 3, and node 3 is closed by then, so later steps find the
    // open list empty.
    AStarSearch::sm_linkBudget = 3;
    AStarRequest& r = Request(1, 6);
    ASSERT_EQ(AStarRequests::Start(&r, 4, eAStarKindPath, 0), 0);
    for (int i = 0; i < 12; ++i) AStarRequests::Tick();
    EXPECT_EQ(r.status, -1) << "the way on through node 3 was never looked at";
    AStarSearch::sm_linkBudget = 400;
    EXPECT_EQ(AStarRequests::Start(&Request(1, 6), 4, eAStarKindPath, 0), 1);
}

TEST_F(AStarTest, StartRefusesWhatCannotBeSearched) {
    AStarRequest r;
    // Has to come before the graph is loaded. Start and end are the same node in all these
    // requests, which would otherwise be found at once, so each -1 is a refusal.
    EXPECT_EQ(AStarRequests::Start(&Request(1, 1), 0, eAStarKindPath, 0), -1) << "no graph";
    ASSERT_TRUE(LoadGraph("node 1 0 0 0\n"));
    r = Request(1, 1);
    r.costFn = nullptr;
    EXPECT_EQ(AStarRequests::Start(&r, 0, eAStarKindPath, 0), -1);
    r = Request(1, 1);
    r.heuristicFn = nullptr;
    EXPECT_EQ(AStarRequests::Start(&r, 0, eAStarKindPath, 1), -1);
    EXPECT_EQ(r.pathLength, 0);
}

TEST_F(AStarTest, FreeingTheGraphOrDetachingStopsSearchesThatWouldWriteLater) {
    ASSERT_TRUE(LoadGraph("node 1 0 0 0\nnode 2 50 0 0\nnode 3 900 0 0\nlink 1 2\n"));
    AIEntity* soldier = NewEntity({0, 0, 0});
    PathRequest& goal = soldier->ai.m_goalPath;
    // The serial is the key the search runs under, and Detach cancels by it.
    goal.serial = AIData::NextSerial();
    goal.astar.costFn = AStarSearch::GetCostFn(0);
    goal.astar.heuristicFn = AStarSearch::GetHeuristicFn(0);
    goal.astar.startNode = PathGraph::GetNode(1);
    goal.astar.startIndex = 1;
    goal.astar.endNode = PathGraph::GetNode(3);
    goal.astar.endIndex = 3;
    ASSERT_EQ(AStarRequests::Start(&goal.astar, goal.serial, eAStarKindPath, 0), 0);
    AStarRequest& cover = soldier->ai.m_coverPath.astar;
    cover.costFn = goal.astar.costFn;
    cover.heuristicFn = goal.astar.heuristicFn;
    cover.startNode = goal.astar.startNode;
    cover.startIndex = 1;
    cover.endNode = goal.astar.endNode;
    cover.endIndex = 3;
    // Started with key 0, so there is no serial of its own to cancel it by; Detach has to stop it
    // in another way.
    ASSERT_EQ(AStarRequests::Start(&cover, 0, eAStarKindPath, 1), 0);
    soldier->ai.Detach();
    EXPECT_FALSE(AStarRequests::IsSearchRunning(goal.serial)) << "cancelled by its serial";
    // Reads the field itself, because IsSlotBusy(3) would give 0 in either case.
    EXPECT_EQ(AStarRequests::Slot(3).busy, 0) << "and the immediate slot's search of the cover path";

    ASSERT_EQ(AStarRequests::Start(&Request(1, 3), 5, eAStarKindPath, 0), 0);
    PathGraph::Free();
    EXPECT_FALSE(AStarRequests::IsSearchRunning(5)) << "a freed graph leaves no search over its nodes";
    // A search left in its slot would step here over nodes that are gone.
    AStarRequests::Tick();
}

}  // namespace
