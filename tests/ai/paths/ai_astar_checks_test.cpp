/*
 * Drives the queues of pending path checks from registration, through a tick, to the search they
 * start, and then looks at what is left. A soldier's check is registered, the queues are ticked,
 * and the queue counts, the request records in AIData and the running searches are read back. The
 * key that a registration returns ties these together: it is the queue entry's key, the request's
 * serial and the number a search is asked about or cancelled by. Queues and search slots are
 * shared by all soldiers, so the fixture starts and shuts them down round each test.
 */
#include "ai/ai_script_fixture.h"

#include "ai/paths/ai_astar_checks.h"
#include "ai/cover/ai_cover_search.h"
#include "ai/services/ai_systems.h"
#include "ai/paths/astar_requests.h"
#include "script/objects/state_machine_object.h"
#include "world/entity/entity_handle.h"

namespace {

// The far node stands apart, so a search to it keeps running (its open
// list empties, and it runs until its step limit).
constexpr const char* kApart = R"(
node 1 0 0 0
node 2 500 0 0
node 3 2500 0 0
link 1 2
)";

class AStarChecksTest : public ScriptedAITest {
protected:
    // The graph is loaded last. A failed ASSERT in SetUp makes googletest skip the test body but
    // still run TearDown, which undoes the starts in reverse order.
    void SetUp() override {
        ScriptedAITest::SetUp();
        AIAStarChecks::Start();
        AICoverSearch::Start();
        ASSERT_TRUE(LoadGraph(kApart));
    }
    void TearDown() override {
        AICoverSearch::Shutdown();
        AIAStarChecks::Shutdown();
        ScriptedAITest::TearDown();
    }
    ScriptObject* MachineOf(AIEntity* e) { return e->aiObject->GetStateMachine(); }
    // A soldier with a goal point at the far node.
    AIEntity* Walker() {
        // The soldier stands on node 1 and its goal is on node 3, which has no link, so a goal
        // search cannot end early by arriving.
        AIEntity* e = NewScriptedEntity({0, 0, 0});
        e->ai.m_goalPoint = RwV3d{2500, 0, 0};
        return e;
    }
    // Takes every path slot with a search of its own.
    void FillPathSlots(AStarRequest* requests, int n) {
        for (int i = 0; i < n; ++i) {
            AStarRequest& r = requests[i];
            r.costFn = AStarSearch::GetCostFn(0);
            r.heuristicFn = AStarSearch::GetHeuristicFn(0);
            r.startIndex = 1;
            r.startNode = PathGraph::GetNode(1);
            r.endIndex = 3;
            r.endNode = PathGraph::GetNode(3);
            ASSERT_EQ(AStarRequests::Start(&r, 900 + i, eAStarKindPath, 0), 0);
        }
    }
};

TEST_F(AStarChecksTest, OneShotChecksStartTheirRequestAndGoWhileStandingChecksStay) {
    // The pointer to member lets one loop read either the goal or the pursue record. It is null
    // for type 13, which writes no request.
    struct Case {
        int type;
        bool stays;
        PathRequest AIData::* record;  // the one it writes
        bool searches;                 // types 4 and 8 want vehicle nodes, which this graph has not
    };
    const Case cases[] = {
        {6, false, &AIData::m_goalPath, true},     {7, false, &AIData::m_goalPath, true},
        {8, false, &AIData::m_goalPath, false},    {12, false, &AIData::m_goalPath, true},
        {0, true, &AIData::m_pursuePath, true},    {4, true, &AIData::m_pursuePath, false},
        {2, false, &AIData::m_goalPath, true},     {13, true, nullptr, false},
    };
    for (const Case& c : cases) {
        // The slots are shared by the cases, so a search left over from one type would change what
        // the next tick can start.
        AStarRequests::ResetAll();
        AIEntity* me = Walker();
        AIEntity* target = NewEntity({2500, 0, 0}, 2);
        me->ai.SetTarget(target);
        // Pursue checks are refused while this marker is 0, so types 0 and 4 depend on it.
        me->ai.m_pursueChecks = 1;
        const int key = me->ai.RegisterAStarCheck(c.type, target, 0, 100.0f);
        me->ai.m_aStarCheckSerial = key;
        if (c.type == 2) {
            EXPECT_EQ(EntityFromHandleValue(me->ai.m_faceEntity), target) << "the entity checks go to the faced entity";
        }
        ASSERT_EQ(AIAStarChecks::MainCount(), 1) << "type " << c.type;
        // The result counts entries served, not searches started: types 4, 8 and 13 start none and
        // still give 1.
        EXPECT_EQ(AIAStarChecks::Tick(1.0f), 1) << "type " << c.type;
        EXPECT_EQ(AIAStarChecks::MainCount(), c.stays ? 1 : 0) << "type " << c.type;
        if (c.record) {
            EXPECT_EQ((me->ai.*c.record).serial, key) << "the request has the check's key, type " << c.type;
        }
        EXPECT_EQ(AStarRequests::IsSearchRunning(key), c.searches ? 1 : 0) << "type " << c.type;
        // A served one-shot check also zeroes the soldier's own copy of the key, while a standing
        // check leaves it in place.
        EXPECT_EQ(me->ai.m_aStarCheckSerial, c.stays ? key : 0) << "type " << c.type;
        // A staying entry takes its search along; a dropped one's goes by key.
        if (c.stays)
            AIAStarChecks::Unregister(MachineOf(me), c.type);
        else
            AIAStarChecks::UnregisterSerial(key);
        EXPECT_FALSE(AStarRequests::IsSearchRunning(key)) << "type " << c.type;
        EXPECT_EQ(AIAStarChecks::MainCount(), 0) << "type " << c.type;
    }
}

TEST_F(AStarChecksTest, ServingStopsAtTheFirstSearchAndAStandingCheckWaitsForItsSearch) {
    AIEntity* a = Walker();
    AIEntity* b = Walker();
    AIEntity* target = NewEntity({2500, 0, 0}, 2);
    a->ai.SetTarget(target);
    a->ai.m_pursueChecks = 1;
    const int pursueKey = AIAStarChecks::Register(MachineOf(a), 0, 0, 100.0f);
    const int goalKey = AIAStarChecks::Register(MachineOf(b), 6, 0, 100.0f);
    const int idleKey = AIAStarChecks::Register(MachineOf(b), 13, 0, 100.0f);

    EXPECT_EQ(AIAStarChecks::Tick(1.0f), 1) << "one new search per queue and frame";
    EXPECT_TRUE(AStarRequests::IsSearchRunning(pursueKey));
    EXPECT_FALSE(AStarRequests::IsSearchRunning(goalKey));
    // The pursue check is kept without acting while its search runs; the
    // goal check starts the second slot's search; the idle check is served
    // after it only on the next frame.
    EXPECT_EQ(AIAStarChecks::Tick(1.0f), 1);
    EXPECT_TRUE(AStarRequests::IsSearchRunning(goalKey));
    EXPECT_EQ(AIAStarChecks::MainCount(), 2);
    // The idle check was registered last but is now in front: the goal entry left when it was
    // served, and the standing pursue entry lies behind.
    EXPECT_EQ(AIAStarChecks::MainEntry(0)->key, idleKey);
    EXPECT_EQ(AIAStarChecks::Tick(1.0f), 0) << "both path slots are busy: nothing is served, not even type 13";
    // The goal entry has already left the queue, so its search can be reached only by key.
    AStarRequests::CancelSearch(goalKey);
    EXPECT_EQ(AIAStarChecks::Tick(1.0f), 2) << "a free slot again: every entry once, none starting a search";
}

TEST_F(AStarChecksTest, BusySlotsServeNothingAndTheCoverQueueHasItsOwnSlot) {
    AStarRequest busy[2];
    FillPathSlots(busy, 2);
    AIEntity* me = Walker();
    const int key = AIAStarChecks::Register(MachineOf(me), 6, 0, 100.0f);
    AICoverSearch::Register(MachineOf(me));
    // The result adds up both queues. The goal check is still waiting in the main queue, so the 1
    // comes from the cover queue.
    EXPECT_EQ(AIAStarChecks::Tick(1.0f), 1) << "only the cover check is served";
    EXPECT_EQ(AIAStarChecks::MainCount(), 1);
    EXPECT_NE(me->ai.m_goalPath.serial, key) << "the goal request was never made";
    EXPECT_EQ(AIAStarChecks::CoverCount(), 1) << "the cover check stays";
}

TEST_F(AStarChecksTest, UnregisteringByKeyCancelsTheSearchOfADroppedEntry) {
    AIEntity* me = Walker();
    const int key = me->ai.RegisterAStarCheck(6, nullptr, 0, 100.0f);
    // A key passed in is shared, so this standing entry carries the goal check's key. The 0 in the
    // next call draws a fresh one.
    AIAStarChecks::Register(MachineOf(me), 13, key, 1.0f);
    AIAStarChecks::Register(MachineOf(me), 13, 0, 1.0f);
    AIAStarChecks::Tick(1.0f);
    ASSERT_TRUE(AStarRequests::IsSearchRunning(key));
    ASSERT_EQ(AIAStarChecks::MainCount(), 2) << "the one-shot entry is gone";
    // One call does two things here: it cancels the search whose entry is already gone and removes
    // the standing entry with the same key, taking the count from 2 to 1.
    AIAStarChecks::UnregisterSerial(key);
    EXPECT_FALSE(AStarRequests::IsSearchRunning(key));
    ASSERT_EQ(AIAStarChecks::MainCount(), 1) << "only the other key's entry is left";
    EXPECT_NE(AIAStarChecks::MainEntry(0)->key, key);
}

TEST_F(AStarChecksTest, ARetreatCheckWithoutAnAttackPositionReportsAndGoes) {
    AIEntity* me = Walker();
    me->ai.m_aStarCheckSerial = me->ai.RegisterAStarCheck(9, nullptr, 0, 100.0f);
    AIAStarChecks::Tick(1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_PathNotFound"), 1) << "no target: no attack position";
    EXPECT_EQ(AIAStarChecks::MainCount(), 0);
    EXPECT_EQ(me->ai.m_aStarCheckSerial, 0);
}

TEST_F(AStarChecksTest, TheGameFrameServesTheChecksThroughTheAISystemsTick) {
    AIEntity* me = Walker();
    const int key = me->ai.RegisterAStarCheck(12, nullptr, 0, 100.0f);
    // The queue is not ticked directly, so the entry can leave it only if the systems tick passes
    // the frame on.
    TickAISystems(1.0f);
    EXPECT_EQ(AIAStarChecks::MainCount(), 0);
    EXPECT_EQ(me->ai.m_goalPath.serial, key);
}

}  // namespace
