/*
 * Checks how an AI finds cover: query results are ranked, the winner's path is searched, and the
 * finished path selects the point and reports it. Some tests hand results straight to the ranking
 * or call a single predicate, while others run a whole search and tick the path requests until it
 * completes. A second fixture adds vehicles, whose twelve cover records sit in a global array
 * behind replaced service functions. The graph and the search services are global too, so the
 * fixtures start them in order and shut them down in reverse.
 */
#include "ai_script_fixture.h"

#include "ai/ai_actor_services.h"
#include "ai/ai_astar_checks.h"
#include "ai/ai_cover_services.h"
#include "ai/ai_cover_search.h"
#include "ai/astar_requests.h"
#include "ai/path_graph.h"
#include "core/math_routines.h"
#include "script/state_machine_object.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"

#include <cmath>

namespace {

// Cover points ahead of the AI at the origin, all facing +z toward its
// target at z 4000; two more far off, and a plain node to stand on.
constexpr const char* kField = R"(
cellsize 1000
node 1 0 0 0
node 2 0 0 400 type 5 flags cover
node 3 300 0 900 type 5 flags cover
node 4 -300 0 1300 type 5 flags cover
node 5 0 0 -9000 type 5 flags cover
link 1 2
link 2 3
link 3 4
link 1 5
)";

class CoverSearchTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        AIAStarChecks::Start();
        AICoverSearch::Start();
        // Loaded last, once the services run. A test that needs another field loads its own over
        // this one, after which Node(i) refers to the new graph.
        ASSERT_TRUE(LoadGraph(kField));
    }
    void TearDown() override {
        AICoverSearch::Shutdown();
        AIAStarChecks::Shutdown();
        ScriptedAITest::TearDown();
    }
    static PathGraphNode* Node(int i) { return PathGraph::GetNode(i); }
    // A searching soldier with a target far ahead.
    AIEntity* Searcher(const RwV3d& at = {0, 0, 0}) {
        // The target stays at z 4000 wherever the AI is put, so an AI placed at z 20000 has both
        // the target and the cover points behind it.
        AIEntity* me = NewScriptedEntity(at, 1);
        AIEntity* target = NewEntity({0, 0, 4000}, 2);
        me->ai.SetTarget(target);
        me->ai.SetCoverPointSearch(1);
        return me;
    }
    // Hands the results to the search as a query of its own would.
    static void Results(AIData& ai, std::initializer_list<NodeHit> hits) {
        // Fills just the result list and its count. Each hit carries a node index and a squared
        // distance, so a point 500 away is written as 250000.
        int n = 0;
        for (const NodeHit& h : hits) ai.m_coverResults[n++] = h;
        ai.m_coverQuery.resultCount = n;
    }
    // Fifty ticks are enough for the few nodes of these graphs. Nothing here checks that the
    // searches ended, so a larger graph may need more.
    static void FinishSearches() {
        for (int i = 0; i < 50; ++i) AStarRequests::Tick();
    }
};

TEST_F(CoverSearchTest, AMountedWeaponPointFourTimesFartherStillRanksFirst) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 0 0 500 type 5 flags cover
node 2 0 0 2000 type 17 flags cover
)"));
    AIEntity* me = Searcher();
    // The distances are 500 and 2000, squared. The type 17 point has its squared distance
    // multiplied by 0.0001, as if it were a hundred times nearer: 4000000 becomes 400 and beats
    // 250000. The entry itself is changed, so after the ranking it no longer holds the true
    // distance.
    Results(me->ai, {{1, 0, 250000.0f}, {2, 0, 4000000.0f}});
    me->ai.PickBestCover(0);
    EXPECT_EQ(me->ai.m_coverQuery.bestNode, Node(2));
    EXPECT_EQ(me->ai.m_coverQuery.bestIndex, 2) << "the best index is the node's";
    EXPECT_FLOAT_EQ(me->ai.m_coverResults[1].dist2, 400.0f) << "scaled in place";
    EXPECT_FLOAT_EQ(me->ai.m_coverQuery.bestDist2, 400.0f);
}

TEST_F(CoverSearchTest, TheAdvanceSearchTakesOnlyPointsThatBringTheAIFiveHundredNearer) {
    struct Case {
        float goalZ;
        int best;  // 0: none
    };
    // Node 2 at 400, 3 at about 950, 4 at about 1335 from the AI.
    const Case cases[] = {
        {3000.0f, 4},  // D 3000: within 2500 of the goal; 4 is the nearest to it
        {1450.0f, 4},  // D 1450: within 950; 2 lies 1050 off
        {1000.0f, 3},  // D - 500 below 500: within 500 of the goal, and 3 is nearer than 4
        {-5000.0f, 0}, // away from every point
    };
    for (const Case& c : cases) {
        // A new AI for each case, so no best point is carried over from the one before.
        AIEntity* me = Searcher();
        me->ai.m_goGoGoState = 0;
        me->ai.m_goGoGoPoint = RwV3d{0, 0, c.goalZ};
        Results(me->ai, {{2, 0, 160000.0f}, {3, 0, 900000.0f}, {4, 0, 1780000.0f}});
        me->ai.PickBestCover(1);
        EXPECT_EQ(me->ai.m_coverQuery.bestNode, c.best ? Node(c.best) : nullptr) << "goal " << c.goalZ;
        if (c.best) {
            // In this search the best distance is measured from the goal, not from the AI. For the
            // goal at 3000 and node 4 that is 300 squared plus 1700 squared, 2980000.
            const float expected = DistanceSquared(&Node(c.best)->position, &me->ai.m_goGoGoPoint);
            EXPECT_FLOAT_EQ(me->ai.m_coverQuery.bestDist2, expected) << "goal " << c.goalZ;
        }
    }
}

TEST_F(CoverSearchTest, AnAdvanceSearchWithoutACandidateStartsAfreshAndFindsNothing) {
    AIEntity* me = Searcher();
    me->ai.m_goGoGoState = 0;
    // The goal lies behind the AI, so nodes 2 to 4 are all farther from it than the 4500 allowed.
    // Node 5 is 4000 from the goal but 9000 from the AI, and is not found either.
    me->ai.m_goGoGoPoint = RwV3d{0, 0, -5000};
    // Starts as a real node, so the null below proves that the search wrote the result and did not
    // just leave it alone.
    PathGraphNode* found = Node(1);
    EXPECT_EQ(me->ai.RunCoverSearch(&found, 13, 1, 77), 0);
    EXPECT_EQ(found, nullptr);
    // A last search position of zero stands for no search made, which forces a new query at the
    // next service.
    EXPECT_EQ(me->ai.m_lastCoverSearchPos.x + me->ai.m_lastCoverSearchPos.y + me->ai.m_lastCoverSearchPos.z, 0.0f)
        << "the next service searches anew";
    EXPECT_EQ(me->ai.m_coverQuery.bestNode, nullptr) << "no stale best";
    EXPECT_FALSE(AStarRequests::IsSearchRunning(77));
}

TEST_F(CoverSearchTest, TheNextCandidateIsTheNearestUntriedOneAtOrBeyondTheLast) {
    AIEntity* me = Searcher();
    Results(me->ai, {{2, 0, 100.0f}, {3, 0, 300.0f}, {4, 0, 200.0f}});
    // The best distance is passed in and out, so calling this for each result in turn narrows it
    // down to the next candidate. With 150 as the last distance tried, 300 is taken first, then
    // 200 replaces it, 100 is refused as already passed, and 300 no longer beats 200.
    float best = -1.0f;
    EXPECT_EQ(me->ai.IsNextCoverCandidate(1, 0, &best, 150.0f), 1) << "a negative best counts as none";
    EXPECT_EQ(best, 300.0f);
    EXPECT_EQ(me->ai.IsNextCoverCandidate(2, 0, &best, 150.0f), 1);
    EXPECT_EQ(best, 200.0f);
    EXPECT_EQ(me->ai.IsNextCoverCandidate(0, 0, &best, 150.0f), 0) << "nearer than the last tried";
    EXPECT_EQ(me->ai.IsNextCoverCandidate(1, 0, &best, 150.0f), 0) << "farther than the best so far";
}

TEST_F(CoverSearchTest, WhileHoldingCoverOnlyAPointNearerTheThreatAndNotBehindTheHeldOneIsACandidate) {
    AIEntity* me = Searcher();
    EXPECT_EQ(me->ai.IsCoverNearerThreat(Node(2)), 1) << "no point held";
    // The target is at z 4000. Node 3 is about 3114 from it, node 4 about 2717 and node 2 3600, so
    // only node 4 brings the AI closer than the held point.
    me->ai.m_currentCover = Node(3);
    EXPECT_EQ(me->ai.IsCoverNearerThreat(Node(4)), 1);
    EXPECT_EQ(me->ai.IsCoverNearerThreat(Node(2)), 0) << "behind the held point";
    me->ai.SetTarget(nullptr);
    // The target is cleared in both places, so no handle is left from which a threat could be
    // found.
    me->ai.m_target = 0;
    EXPECT_EQ(me->ai.IsCoverNearerThreat(Node(4)), 0) << "no threat";
    me->ai.m_currentCover = nullptr;
}

TEST_F(CoverSearchTest, ThePassingPointIsSelectedByItsPathAndGivenBackWithoutANewQuery) {
    AIEntity* me = Searcher();
    ScriptObject* machine = me->aiObject->GetStateMachine();
    // The key returned here also serves as the serial of the path search, which ties a finished
    // path to the entry that asked for it.
    const int key = AICoverSearch::Register(machine);
    EXPECT_EQ(AICoverSearch::Run(machine, key), 1) << "the entry stays";
    EXPECT_EQ(me->ai.m_coverPath.endPoint.z, 400.0f) << "the nearest point covers";
    EXPECT_EQ(me->ai.m_coverPath.serial, key);
    FinishSearches();
    EXPECT_EQ(me->ai.m_selectedCover, Node(2)) << "completion 4 selects it";
    PathGraphNode* found = nullptr;
    // The AI has not moved and a point is already selected, so this call hands that point back and
    // returns 1.
    EXPECT_EQ(me->ai.RunCoverSearch(&found, 3, 0, key), 1);
    EXPECT_EQ(found, Node(2));

    // Taken by another: the next nearest is tried.
    PathGraph::SetNodeOccupant(nullptr, Node(2), 1);
    // Zeroing the position and dropping the selection undo the result above. Otherwise the call
    // would return node 2 again without looking at its occupant. Node 3, about 949 away, comes
    // next, before node 4 at about 1334.
    me->ai.m_lastCoverSearchPos = RwV3d{0, 0, 0};
    me->ai.m_selectedCover = nullptr;
    // This graph's paths are found in the search's first step: confirmed at once.
    EXPECT_EQ(me->ai.RunCoverSearch(&found, 3, 0, key), 1);
    EXPECT_EQ(found, Node(3));
    EXPECT_EQ(me->ai.m_selectedCover, Node(3));
    // The node was marked as taken without an occupant, so no entity will free it. The test does
    // so itself.
    PathGraph::SetNodeOccupant(nullptr, Node(2), 0);
    AICoverSearch::Unregister(machine);
}

TEST_F(CoverSearchTest, TheSearchIsMadeAgainOnlyAfterMovingSixHundredOrANewTarget) {
    AIEntity* me = Searcher();
    // With the path search off no point is ever confirmed, which leaves the decision to query as
    // the one thing under test. The query's stored position shows whether a new one was made.
    me->ai.m_coverPathSearch = 0;
    me->ai.RunCoverSearch(nullptr, 3, 0, 1);
    EXPECT_EQ(me->ai.m_lastCoverSearchPos.z, 0.0f) << "nothing confirmed: the next service queries anew";
    me->ai.m_lastCoverSearchPos = RwV3d{0, 0, 1};  // as after a search that found something
    me->MoveTo({0, 0, 599});
    me->ai.RunCoverSearch(nullptr, 3, 0, 1);
    EXPECT_EQ(me->ai.m_coverQuery.position.z, 0.0f) << "598 from the last centre: no new query";
    // Set again before each call, because a call that confirms nothing puts the position back to
    // zero, and zero alone would cause a new query.
    me->ai.m_lastCoverSearchPos = RwV3d{0, 0, 1};
    me->ai.SetTarget(NewEntity({0, 0, 5000}, 2));
    me->ai.RunCoverSearch(nullptr, 3, 0, 1);
    EXPECT_EQ(me->ai.m_coverQuery.position.z, 599.0f) << "a new target: a new query";
    me->ai.m_lastCoverSearchPos = RwV3d{0, 0, 1};
    me->MoveTo({0, 0, 650});
    me->ai.RunCoverSearch(nullptr, 3, 0, 1);
    EXPECT_EQ(me->ai.m_coverQuery.position.z, 650.0f) << "649 away: a new query";
}

TEST_F(CoverSearchTest, AnEmptySearchWidensByAThousandUpTo7500AndFallsBackOnceSomethingIsFound) {
    // The nearest cover point is more than 18000 away, so even the widest radius finds nothing.
    AIEntity* me = Searcher({0, 0, 20000});
    me->ai.m_coverPathSearch = 0;
    // The values after each call: an empty search adds 1000 for the next one, so the first call
    // already leaves 3500. From 7500 on the radius stays as it is.
    const float radii[] = {3500.0f, 4500.0f, 5500.0f, 6500.0f, 7500.0f, 7500.0f};
    for (const float r : radii) {
        me->ai.RunCoverSearch(nullptr, 3, 0, 1);
        EXPECT_EQ(me->ai.m_autoCoverRadius, r);
    }
    // While the radius could still grow, the position had to be zeroed to get another query. At
    // the limit it keeps the real place, so the AI does not query again until it moves or its
    // target changes.
    EXPECT_EQ(me->ai.m_lastCoverSearchPos.z, 20000.0f) << "at the widest the search rests";
    // The jump of 20000 is far beyond the 600 that calls for a new query. This one finds points,
    // and the radius drops back to 2500.
    me->MoveTo({0, 0, 0});
    me->ai.RunCoverSearch(nullptr, 3, 0, 1);
    EXPECT_EQ(me->ai.m_autoCoverRadius, 2500.0f);
}

TEST_F(CoverSearchTest, TheDefendAreaBoundsTheSearchAndItsCandidates) {
    AIEntity* me = Searcher();
    // Node 2 is 600 from the centre and falls outside the radius of 450. Nodes 3 and 4, about 316
    // and 424 off, lie inside, and node 3 is the nearer.
    me->ai.SetDefendAreaHere({0, 0, 1000}, 450.0f, 0.0f, 0.0f);
    me->ai.RunCoverSearch(nullptr, 3, 0, 5);
    EXPECT_EQ(me->ai.m_coverPath.endPoint.z, 900.0f) << "node 2 lies outside the area";
    EXPECT_EQ(me->ai.m_autoCoverRadius, 2500.0f);
    EXPECT_EQ(me->ai.m_lastCoverSearchPos.z, 1000.0f) << "searched round the defend centre";
    FinishSearches();
}

TEST_F(CoverSearchTest, AreaPointsKeepToTheHeightWindowAndKindFourKeepsClearOfTheCentre) {
    ASSERT_TRUE(LoadGraph(R"(
cellsize 1000
node 1 0 400 800 type 14 flags cover
node 2 0 600 800 type 14 flags cover
node 3 0 0 50 type 14 flags cover
node 4 0 0 150 type 14 flags cover
)"));
    AIEntity* me = NewEntity({0, 0, -500}, 1);
    RwMatrix frame;
    const RwV3d centre{0, 0, 0};
    BuildAreaFrame(&frame, centre, *me->GetPosition(), {0, 0, 1}, 4);
    struct Case {
        int node;
        float radius;
        int valid;
    };
    // Heights within max(radius / 10, 250); kind 4 wants 100 from the centre.
    const Case cases[] = {{1, 5000.0f, 1}, {2, 5000.0f, 0}, {1, 1000.0f, 0}, {3, 1000.0f, 0}, {4, 1000.0f, 1}};
    // Radius 5000 gives a height window of 500, so 400 passes and 600 does not. Radius 1000 would
    // give 100, but the window is never less than 250, which still refuses 400. The last two cases
    // stand 50 and 150 from the centre, on either side of the 100 that kind 4 asks for.
    for (const Case& c : cases) {
        EXPECT_EQ(me->ai.IsCoverValidForArea(Node(c.node), frame, centre, *me->GetPosition(), 4, nullptr, c.radius),
                  c.valid)
            << "node " << c.node << " radius " << c.radius;
    }
}

TEST_F(CoverSearchTest, AnAreaWithoutAFacingOrADirectionGivesTheIdentityFrame) {
    RwMatrix frame;
    const RwV3d centre{100, 0, 200};
    // Owner and centre coincide and the facing is zero, so there is no vector to normalise.
    // Dividing by its zero length would fill the frame with NaN. The axes fall back to the
    // identity, while the position still holds the centre.
    BuildAreaFrame(&frame, centre, centre, {0, 0, 0}, 3);
    EXPECT_EQ(frame.at.z, 1.0f) << "the owner at the centre: no direction to look along";
    EXPECT_EQ(frame.right.x, 1.0f);
    EXPECT_FALSE(std::isnan(frame.at.x) || std::isnan(frame.up.y));
    EXPECT_EQ(frame.pos.z, 200.0f);
    // The owner stands 200 behind the centre on z, so the direction from one to the other is +z.
    BuildAreaFrame(&frame, centre, {100, 0, 0}, {0, 0, 0}, 0);
    EXPECT_NEAR(frame.at.z, 1.0f, 1e-6f) << "no facing: from the owner to the centre";
}

TEST_F(CoverSearchTest, AnAreaPointIsBetterByTheRuleOfItsKind) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 0 0 200 type 5 flags cover
node 2 0 0 400 type 5 flags cover
node 3 0 0 -200 type 5 flags cover
node 4 0 0 -100 type 5 flags cover
)"));
    AIEntity* me = NewEntity({0, 0, -500}, 1);
    RwMatrix frame;
    BuildAreaFrame(&frame, {0, 0, 0}, *me->GetPosition(), {0, 0, 1}, 0);
    // Asked before any point is held, so there is nothing for the candidate to beat.
    EXPECT_EQ(me->ai.IsBetterForArea(Node(2), frame, 0, 0), 1) << "nothing held";
    struct Case {
        int held, candidate, kind, better;
    };
    // Columns are held node, candidate, kind and result. In kind 0 the point farther ahead wins,
    // 400 over 200, but a candidate behind the centre does not: -100 against -200 gives 0 there
    // and 1 in kinds 1 and 2. Kind 3 prefers 200 to 400, and a point is not better than itself.
    // Kind 9 gives 0.
    const Case cases[] = {
        {1, 2, 0, 1}, {2, 1, 0, 0}, {3, 1, 0, 1}, {3, 4, 0, 0}, {3, 4, 1, 1},
        {3, 4, 2, 1}, {4, 3, 2, 0}, {2, 1, 3, 1}, {1, 2, 4, 0}, {1, 2, 9, 0}, {1, 1, 3, 0},
    };
    for (const Case& c : cases) {
        me->ai.m_currentCover = Node(c.held);
        EXPECT_EQ(me->ai.IsBetterForArea(Node(c.candidate), frame, c.kind, 0), c.better)
            << "held " << c.held << " candidate " << c.candidate << " kind " << c.kind;
    }
    me->ai.m_currentCover = nullptr;
}

TEST_F(CoverSearchTest, TheAreaSearchFindsAPointInFrontOfTheDefendCentreAndReportsIt) {
    AIEntity* me = Searcher();
    me->ai.SetDefendAreaHere({0, 0, 800}, 1000.0f, 0.0f, 0.0f);
    me->ai.m_defendKind = 0;  // in front of the centre, along the facing
    // With the centre at z 800 facing +z, node 2 at 400 is behind it. Node 3 is about 316 from the
    // centre and node 4 about 583, so node 3 is chosen.
    me->ai.m_defendPoint = RwV3d{0, 0, 800};
    me->ai.m_defendFacing = RwV3d{0, 0, 1};
    me->ai.SetCoverPointSearchType(2, 0);
    ScriptObject* machine = me->aiObject->GetStateMachine();
    const int key = AICoverSearch::Register(machine);
    AICoverSearch::Run(machine, key);
    EXPECT_EQ(me->ai.m_coverPath.endPoint.z, 900.0f) << "node 2 lies behind the centre; 3 is nearer it than 4";
    // The path has to complete before there is a report, and the report has to be drained before
    // it is printed, so the checks below depend on both calls in this order.
    FinishSearches();
    Drain();
    EXPECT_EQ(me->ai.m_chosenCover, Node(3)) << "completion 6 reports it";
    EXPECT_EQ(me->ai.m_coverSearchEnabled, 0) << "the report stops the searches";
    EXPECT_EQ(CountPrinted("DefendAreaCoverPointFound"), 1);
    AICoverSearch::Unregister(machine);
}

// A vehicle's twelve cover records as the test's vehicle services keep
// them: state bits (1 offered, 2 usable, 4 taken), holder and place.
struct Record {
    unsigned flags = 0;
    EntityHandle user = 0;
    RwV3d position{0.0f, 0.0f, 0.0f};
};
// The service lambdas capture nothing, so they reach the records through this global. One array
// serves all vehicles: index 6 is the same record whichever vehicle is named.
Record g_records[12];

class VehicleCoverSearchTest : public CoverSearchTest {
protected:
    void SetUp() override {
        CoverSearchTest::SetUp();
        // Both service tables are global. They are saved before being replaced, and TearDown puts
        // them back for the tests that follow.
        m_actors = GetAIActorServices();
        m_cover = GetAICoverServices();
        // Clears flags and holders that the previous test left behind.
        for (Record& r : g_records) r = Record{};
        AIActorServices actors;
        actors.vehicleCoverPoint = [](GameEntity*, const VehicleCoverRef* ref, AIVehicleCoverRecord* out) {
            // Returning false is how a missing record is reported. This covers an index of -1, the
            // value of a cleared reference.
            if (!ref || ref->index < 0 || ref->index >= 12) return false;
            out->flags = g_records[ref->index].flags;
            out->position = g_records[ref->index].position;
            return true;
        };
        SetAIActorServices(actors);
        AICoverServices cover;
        cover.usableSelectedVehicleCover = [](AIData* ai, GameEntity*) {
            // Asks just whether the vehicle still exists. The record's flags play no part here.
            return EntityFromHandleValue(ai->m_selectedVehicleCover.vehicle) != nullptr;
        };
        cover.occupyVehicleCoverPoint = [](AIData* ai, const VehicleCoverRef* ref) {
            Record* r = Of(ref);
            GameEntity* holder = r ? EntityFromHandleValue(r->user) : nullptr;
            // A point is refused while another entity holds it. Taking it twice succeeds for the
            // same owner, and a holder whose handle no longer resolves does not block it.
            if (!r || (holder && holder != ai->GetOwner())) return false;
            r->flags |= 4u;
            r->user = ai->GetOwner()->GetHandle();
            return true;
        };
        cover.releaseVehicleCoverPoint = [](AIData* ai, const VehicleCoverRef* ref) {
            Record* r = Of(ref);
            GameEntity* holder = r ? EntityFromHandleValue(r->user) : nullptr;
            // The same rule as for taking: whoever does not hold the point cannot free it.
            // Releasing a point that nobody holds succeeds.
            if (!r || (holder && holder != ai->GetOwner())) return false;
            r->flags &= ~4u;
            r->user = 0;
            return true;
        };
        SetAICoverServices(cover);
    }
    void TearDown() override {
        // The vehicles were put into the entity lists by hand, so they are taken out by hand,
        // before the base fixture tears down.
        for (AIEntity* v : m_listed) GameEntity::RemoveFromList(v);
        SetAIActorServices(m_actors);
        SetAICoverServices(m_cover);
        CoverSearchTest::TearDown();
    }
    // Gives null for a missing reference, a vehicle that no longer exists or an index outside 0 to
    // 11, so the callers need a single check.
    static Record* Of(const VehicleCoverRef* ref) {
        return ref && EntityFromHandleValue(ref->vehicle) && ref->index >= 0 && ref->index < 12 ? &g_records[ref->index]
                                                                                                : nullptr;
    }
    // A vehicle of the side that offers cover, in its side's list.
    AIEntity* Vehicle(const RwV3d& at, int side) {
        AIEntity* v = NewEntity(at, side);
        v->SetKindWord(0x80u | static_cast<std::uint32_t>(side));
        v->isSoldier = false;
        v->isVehicle = true;
        v->offersCover = true;
        // The side decides the list, and the search for vehicles of the owner's side depends on
        // it. The entry in m_listed lets TearDown undo this.
        GameEntity::AddToList(v, side == 2 ? eListVehiclesSide2 : eListVehicles);
        m_listed.push_back(v);
        return v;
    }
    // The default 3 means offered and usable with the taken bit clear, so the point is free. The
    // holder is left as it is, so flags 7 describe a taken point without a holder.
    static void Offer(int i, const RwV3d& at, unsigned flags = 3u) {
        g_records[i].flags = flags;
        g_records[i].position = at;
    }

    AIActorServices m_actors;
    AICoverServices m_cover;
    std::vector<AIEntity*> m_listed;
};

// The vehicle beside the AI offers the nearest free point, nearer than any
// cover point: its path is searched, its completion selects it, and the
// followed vehicle's point is reported, chosen, held and left; the point
// left is not offered again.
TEST_F(VehicleCoverSearchTest, TheFollowedVehiclesNearestFreePointIsFoundReportedHeldAndLeft) {
    AIEntity* me = Searcher();
    // The truck is on side 2 while the AI is on side 1, so it can be found as the followed vehicle
    // but not as one of the AI's own side.
    AIEntity* truck = Vehicle({300, 0, 0}, 2);
    Offer(4, {0, 0, 200}, 7u);   // nearest, but taken
    Offer(5, {50, 0, 100}, 1u);  // offered, not usable
    Offer(6, {0, 0, 350});       // the nearest free one, nearer than cover point 2
    Offer(7, {100, 0, 380});
    me->ai.m_aiFlags |= 0x400000u;
    me->ai.m_vehicleToFollow = truck->GetHandle();
    PathGraphNode* found = nullptr;
    EXPECT_EQ(me->ai.RunCoverSearch(&found, 3, 0, 77), 0) << "the vehicle's path is searched instead";
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(me->ai.m_candidateVehicleCover.index, 6);
    EXPECT_EQ(me->ai.m_candidateVehicleCover.position.z, 350.0f);
    EXPECT_EQ(me->ai.m_vehicleCoverPath.endPoint.z, 350.0f);
    FinishSearches();
    Drain();
    EXPECT_EQ(CountPrinted("VehicleCoverPointFound"), 1);
    EXPECT_EQ(me->ai.m_chosenVehicleCover.index, 6);
    EXPECT_EQ(me->ai.m_chosenVehicleCover.vehicle, truck->GetHandle());
    EXPECT_EQ(me->ai.m_coverSearchEnabled, 0) << "the report stops both searches";
    EXPECT_EQ(me->ai.m_vehicleCoverSearchEnabled, 0);

    // A reference moves from chosen to current to previous. Setting it takes the record, flags 3
    // to 7, and clearing it frees the record again, 7 to 3, while the reference is kept as the
    // previous one.
    me->ai.SetVehicleCoverPoint();
    EXPECT_EQ(me->ai.m_currentVehicleCover.index, 6);
    EXPECT_EQ(me->ai.m_chosenVehicleCover.index, -1);
    EXPECT_EQ(g_records[6].flags, 7u);
    EXPECT_EQ(g_records[6].user, me->GetHandle());
    EXPECT_EQ(me->ai.GetVehicleOfVehicleCoverPoint(), truck);
    me->ai.ClearVehicleCoverPoint();
    EXPECT_EQ(g_records[6].flags, 3u) << "given back";
    EXPECT_EQ(g_records[6].user, 0u);
    EXPECT_EQ(me->ai.m_previousVehicleCover.index, 6);
    EXPECT_EQ(me->ai.GetVehicleOfVehicleCoverPoint(), nullptr);

    // Searching again, the point left is passed over and a cover point's
    // path is searched.
    me->ai.SetCoverPointSearch(1);
    // Cleared first, so the -1 below shows that this run picked no vehicle point and is not just
    // the old 6 replaced.
    me->ai.m_candidateVehicleCover.Clear();
    me->ai.RunCoverSearch(&found, 3, 0, 78);
    EXPECT_EQ(me->ai.m_candidateVehicleCover.index, -1);
    EXPECT_EQ(me->ai.m_coverPath.endPoint.z, 400.0f);
}

// Without a followed vehicle the vehicles of the owner's side count: those
// within 5000 that offer cover, and only their free points; a point nearer
// than the best cover point wins, one at the place already searched is not
// searched again.
TEST_F(VehicleCoverSearchTest, TheSidesVehiclesWithinReachOfferTheirFreePoints) {
    struct Case {
        const char* what;
        RwV3d vehicleAt;
        int side;
        bool offers;
        bool searched;
    };
    const Case cases[] = {
        {"a vehicle of the side beside it", {300, 0, 0}, 1, true, true},
        {"a vehicle of the other side", {300, 0, 0}, 2, true, false},
        {"a vehicle beyond 5000", {5100, 0, 0}, 1, true, false},
        {"a vehicle that offers no cover", {300, 0, 0}, 1, false, false},
    };
    for (const Case& c : cases) {
        AIEntity* me = Searcher();
        AIEntity* v = Vehicle(c.vehicleAt, c.side);
        v->offersCover = c.offers;
        // The point is 100 nearer than its vehicle. For a vehicle at 300 it lies 200 from the AI,
        // a squared distance of 40000.
        Offer(6, {c.vehicleAt.x - 100.0f, 0, 0});
        int started = 0;
        me->ai.RunVehicleCoverSearch(0, 0, &started);
        EXPECT_EQ(started, c.searched ? 1 : 0) << c.what;
        EXPECT_EQ(me->ai.m_candidateVehicleCover.index, c.searched ? 6 : -1) << c.what;
        if (c.searched) {
            // The path may be found in the search's first step: the point
            // is then selected at once.
            auto forget = [&] {
                // The candidate must go, because a place already searched is not searched again,
                // and so must the selection, which may have been made at once. Without this a
                // later 0 would not show that the distances were compared.
                me->ai.m_candidateVehicleCover.Clear();
                me->ai.m_selectedVehicleCover.Clear();
                started = 0;
            };
            started = 0;
            me->ai.RunVehicleCoverSearch(0, 0, &started);
            EXPECT_EQ(started, 0) << "the same place is not searched again";
            forget();
            // Squared distances: 30000 is less than the vehicle point's 40000, so the cover point
            // wins. With 50000 further down the vehicle's point wins.
            me->ai.m_coverQuery.bestDist2 = 30000.0f;
            me->ai.RunVehicleCoverSearch(0, 0, &started);
            EXPECT_EQ(started, 0) << "a cover point nearer than the vehicle's wins";
            forget();
            me->ai.m_coverQuery.bestDist2 = 50000.0f;
            me->ai.RunVehicleCoverSearch(2, 0, &started);
            EXPECT_EQ(started, 1) << "the area search compares too";
            forget();
            // The best distance is still 50000, which let the area search start just above, so the
            // different result comes from the search type.
            me->ai.RunVehicleCoverSearch(1, 0, &started);
            EXPECT_EQ(started, 0) << "the advance search does not";
        }
        // Removed at once so that the next case does not find this vehicle as well. The list of
        // vehicles is emptied too, or TearDown would remove it a second time.
        GameEntity::RemoveFromList(v);
        m_listed.clear();
        me->ai.Detach();
    }
}

// A point another soldier holds is not his, though he keeps it as his
// current point; the controller's end gives back what it holds.
TEST_F(VehicleCoverSearchTest, APointHeldByAnotherIsRefusedAndTheEndGivesBackWhatIsHeld) {
    AIEntity* me = Searcher();
    AIEntity* other = NewEntity({50, 0, 0}, 1);
    AIEntity* truck = Vehicle({300, 0, 0}, 1);
    Offer(6, {0, 0, 350});
    Offer(7, {100, 0, 380});
    g_records[6].flags |= 4u;
    g_records[6].user = other->GetHandle();
    // Chosen by hand, as though the search had reported the point before the other soldier took
    // it.
    me->ai.m_chosenVehicleCover.vehicle = truck->GetHandle();
    me->ai.m_chosenVehicleCover.index = 6;
    me->ai.SetVehicleCoverPoint();
    EXPECT_EQ(me->ai.m_currentVehicleCover.index, 6) << "the chain moves on";
    EXPECT_EQ(g_records[6].user, other->GetHandle()) << "the other keeps it";
    EXPECT_FALSE(me->ai.OccupyVehicleCoverPoint(&me->ai.m_currentVehicleCover));
    // The release is refused because the record names the other soldier, yet the reference still
    // moves on to previous.
    me->ai.ClearVehicleCoverPoint();
    EXPECT_EQ(g_records[6].user, other->GetHandle()) << "not his to give back";

    // Copied for the truck's handle, then pointed at record 7, which is free.
    me->ai.m_chosenVehicleCover = me->ai.m_previousVehicleCover;
    me->ai.m_chosenVehicleCover.index = 7;
    me->ai.SetVehicleCoverPoint();
    // Record 7 began with flags 3 and no holder, so the checks after Detach would pass without any
    // release if the point had not been taken here.
    ASSERT_EQ(g_records[7].user, me->GetHandle());
    me->ai.Detach();
    EXPECT_EQ(g_records[7].flags, 3u) << "given back as the controller ends";
    EXPECT_EQ(g_records[7].user, 0u);
}

}  // namespace
