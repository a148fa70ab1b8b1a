/*
 * Exercises the A* check queue, the cover search and the squads by calling them directly on
 * entities from the script fixture. The services are started before each test and shut down
 * afterwards in the reverse order. The first test follows one state machine's queued entries
 * through registering, cancelling by key and clearing by owner; the second follows squad
 * membership through joining, leaving and a restart.
 */
#include "ai/ai_script_fixture.h"

#include "ai/paths/ai_astar_checks.h"
#include "ai/cover/ai_cover_search.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/perception/ai_hearing.h"
#include "ai/services/ai_systems.h"
#include "ai/perception/ai_vision.h"
#include "ai/paths/astar_requests.h"
#include "ai/squads/squad.h"
#include "script/objects/state_machine_object.h"

#include <vector>

namespace {

class AIServicesTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        AIVision::Start();
        AIDistanceChecks::Start();
        AIAStarChecks::Start();
        AICoverSearch::Start();
        AIHearing::Start();
        Squad::Start();
    }
    void TearDown() override {
        Squad::Shutdown();
        AIHearing::Shutdown();
        AICoverSearch::Shutdown();
        AIAStarChecks::Shutdown();
        AIDistanceChecks::Shutdown();
        AIVision::Shutdown();
        ScriptedAITest::TearDown();
    }
    // The queues know an entry's owner as a script object, so tests pass the entity's state
    // machine rather than the entity itself.
    ScriptObject* MachineOf(AIEntity* e) { return e->aiObject->GetStateMachine(); }
};

TEST_F(AIServicesTest, AStarChecksDrawSerialsQueueByTypeAndCancelTheirSearches) {
    AIEntity* soldier = NewScriptedEntity({0, 0, 0});
    ScriptObject* machine = MachineOf(soldier);
    const int first = AIAStarChecks::Register(machine, 0, 0, 100.0f);
    EXPECT_EQ(first, AIData::sm_serialCounter) << "key 0 draws the next serial";
    // A non-zero key is kept as given, which lets the test cancel by 77 later. This entry arrives
    // second yet stands at index 0, so the queue is not in order of arrival.
    AIAStarChecks::Register(machine, 12, 77, 5.0f);
    EXPECT_EQ(AIAStarChecks::MainEntry(0)->type, 12) << "type 12 is served next";
    const int coverKey = AICoverSearch::Register(machine);
    AICoverSearch::Register(machine);
    EXPECT_EQ(AIAStarChecks::CoverCount(), 1) << "one cover entry per object";
    EXPECT_EQ(AIAStarChecks::CoverEntry(0)->value, 100.0f);
    EXPECT_NE(AIAStarChecks::CoverEntry(0)->key, coverKey) << "the second registration drew its own key";

    AIEntity* ownerless = NewEntity({0, 0, 0});
    ownerless->withController = false;
    EXPECT_EQ(AIAStarChecks::Register(machine, 3, 9, 1.0f), 9);
    EXPECT_EQ(AIAStarChecks::MainCount(), 3);
    EXPECT_EQ(AIAStarChecks::Register(nullptr, 3, 9, 1.0f), 9) << "no owner: nothing queued, the key returned";
    EXPECT_EQ(AIAStarChecks::MainCount(), 3);

    // A search running under a check's key goes with the check.
    ASSERT_TRUE(LoadGraph("node 1 0 0 0\nnode 2 900 0 0\n"));
    AStarRequest r;
    r.costFn = AStarSearch::GetCostFn(0);
    r.heuristicFn = AStarSearch::GetHeuristicFn(0);
    r.startIndex = 1;
    r.startNode = PathGraph::GetNode(1);
    r.endIndex = 2;
    r.endNode = PathGraph::GetNode(2);
    ASSERT_EQ(AStarRequests::Start(&r, 77, eAStarKindPath, 0), 0);
    // Three entries were queued under the first serial, 77 and 9; cancelling 77 also ends the
    // search started under it and leaves two.
    AIAStarChecks::UnregisterSerial(77);
    EXPECT_FALSE(AStarRequests::IsSearchRunning(77));
    EXPECT_EQ(AIAStarChecks::MainCount(), 2);
    AICoverSearch::Unregister(machine);
    EXPECT_EQ(AIAStarChecks::CoverCount(), 0);
    // Key 0 stands for the owner's whole set here: the two entries left have different non-zero
    // keys, and both go.
    AIAStarChecks::Unregister(machine, 0);
    EXPECT_EQ(AIAStarChecks::MainCount(), 0);
    TickAISystems(1.0f);
}

TEST_F(AIServicesTest, SquadsKeepMembersBySideAndById) {
    AIEntity* a = NewEntity({0, 0, 0}, 1);
    AIEntity* b = NewEntity({0, 0, 0}, 1);
    AIEntity* enemy = NewEntity({0, 0, 0}, 2);
    AIEntity* loner = NewEntity({0, 0, 0}, 0);
    Squad::AssignEntity(a);
    Squad::AssignEntity(b);
    Squad::AssignEntity(enemy);
    Squad* ours = a->ai.m_squad;
    ASSERT_NE(ours, nullptr);
    EXPECT_EQ(b->ai.m_squad, ours);
    EXPECT_NE(enemy->ai.m_squad, ours) << "the other side gets its own squad";
    EXPECT_EQ(ours->m_side, 1);
    EXPECT_EQ(ours->m_firstMember, b) << "the newest member first";
    EXPECT_EQ(Squad::MemberCount(ours), 2);
    // The id is set before the assignment, so it decides the squad even though this entity's side
    // is 0 and the squad's is 2.
    loner->ai.m_squadId = enemy->ai.m_squadId;
    Squad::AssignEntity(loner);
    EXPECT_EQ(loner->ai.m_squad, enemy->ai.m_squad) << "a squad id joins that squad";

    ours->m_leader = b->GetHandle();
    EXPECT_EQ(a->ai.GetSquadLeader(), b);
    // The leaver heads the member list, so the list must move on to a, and the leaver's own link
    // must be cleared or it would still lead into the squad.
    b->ai.LeaveSquad();
    EXPECT_EQ(b->ai.m_squad, nullptr);
    EXPECT_EQ(Squad::MemberCount(ours), 1);
    EXPECT_EQ(ours->m_firstMember, a);
    EXPECT_EQ(b->nextMember, nullptr);
    // The pool is emptied, so a member that kept its squad pointer would be left pointing at a
    // released entry.
    Squad::Restart();
    EXPECT_EQ(a->ai.m_squad, nullptr) << "a restart takes every squad";
    EXPECT_EQ(Squad::SquadPool().InUseCount(), 0);
    Squad::AssignEntity(a);
    EXPECT_EQ(a->ai.m_squadId, 1) << "ids start again at 1";
}

}  // namespace
