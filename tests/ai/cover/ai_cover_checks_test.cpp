/*
 * Checks how an AI judges, chooses and takes cover points, using small graphs written as text
 * inside the tests. Most cases start from one point at the origin facing +z, move a target, enemy,
 * player or goal around it, and compare the answer. The later tests load graphs of their own for
 * grenades, start points and directional points. Mounted guns are simulated by replacing actor
 * services, which the fixture saves first and puts back afterwards.
 */
#include "ai/ai_fixture.h"

#include "ai/services/ai_actor_services.h"
#include "ai/paths/path_graph.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

// A cover point at the origin facing +z; the AI hides behind it at z -100
// and its target stands 2000 ahead.
constexpr const char* kOnePoint = R"(
node 1 0 0 0 type 5 flags cover
node 2 0 0 -600
link 1 2
)";

// The hooks set up in InstallGun capture nothing, so they read the gun and its availability from
// these two globals.
GameEntity* g_gun = nullptr;
bool g_gunFree = false;

class CoverChecksTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        // Saved ahead of the graph assertion: a failed assertion leaves SetUp early, but TearDown
        // still runs and installs whatever m_savedActors holds.
        m_savedActors = GetAIActorServices();
        ASSERT_TRUE(LoadGraph(kOnePoint));
    }
    void TearDown() override {
        SetAIActorServices(m_savedActors);
        g_gun = nullptr;
        // The level globals can name an entity made by a test, so they are emptied before the base
        // fixture tears down.
        ClearLevelGlobals();
        AITest::TearDown();
    }
    static PathGraphNode* Node(int i) { return PathGraph::GetNode(i); }
    // A mounted gun at every type-17 point, free or taken.
    void InstallGun(GameEntity* gun, bool free) {
        g_gun = gun;
        g_gunFree = free;
        // Copies the saved services so that just the three gun hooks differ. A second call starts
        // from the same saved set and replaces the earlier gun and its availability.
        AIActorServices s = m_savedActors;
        s.mountedWeaponAtNode = [](const PathGraphNode* n) { return n->GetType() == 17 ? g_gun : nullptr; };
        s.mountedWeaponAvailableTo = [](GameEntity*, GameEntity*) { return g_gunFree; };
        s.mountedWeaponCone = [](GameEntity*) { return 0.8f; };
        SetAIActorServices(s);
    }

    AIActorServices m_savedActors;
};

// Each row alters the basic arrangement, in which the point covers, and the call runs in quick
// mode so that walls and peeking play no part.
TEST_F(CoverChecksTest, APointCoversAgainstItsTargetUnlessTheTargetOrAnEnemyOrThePlayerSpoilsIt) {
    struct Case {
        std::string what;
        std::function<void(AIEntity* me, AIEntity* target)> arrange;
        int expected;
        // Rows that leave this out expect 0. The call is made with -1 in the variable, so the
        // function has to write an answer even when the player plays no part.
        int playerThere = 0;
    };
    // The 500 limit applies both to the distance in the target's record and to the distance from
    // the node. Off to the side, (2000, 1000) gives a facing of 1000 / 2236, about 0.45, which is
    // too little. For enemies in front, (300, 300) is about 424 away and spoils the point, while
    // (300, 600) is about 671 away and does not.
    const Case cases[] = {
        {"a target far ahead", [](AIEntity*, AIEntity*) {}, 1},
        {"a target 499 away by its record",
         [](AIEntity* me, AIEntity* t) { me->ai.GetTargetRecord(t)->distance = 499.0f; }, 0},
        {"a target 500 away by its record",
         [](AIEntity* me, AIEntity* t) { me->ai.GetTargetRecord(t)->distance = 500.0f; }, 1},
        {"a target 499 from the node", [](AIEntity*, AIEntity* t) { t->MoveTo({0, 0, 499}); }, 0},
        {"a target 501 from the node", [](AIEntity*, AIEntity* t) { t->MoveTo({0, 0, 501}); }, 1},
        {"a target off to the side", [](AIEntity*, AIEntity* t) { t->MoveTo({2000, 0, 1000}); }, 0},
        {"an enemy behind, nearer than the AI",
         [this](AIEntity* me, AIEntity*) { me->ai.GetTargetRecord(NewEntity({0, 0, -50}, 2)); }, 0},
        {"an enemy behind, farther than the AI",
         [this](AIEntity* me, AIEntity*) { me->ai.GetTargetRecord(NewEntity({0, 0, -150}, 2)); }, 1},
        {"an enemy in front within 500",
         [this](AIEntity* me, AIEntity*) { me->ai.GetTargetRecord(NewEntity({300, 0, 300}, 2)); }, 0},
        {"an enemy in front beyond 500",
         [this](AIEntity* me, AIEntity*) { me->ai.GetTargetRecord(NewEntity({300, 0, 600}, 2)); }, 1},
        {"a friend behind, nearer than the AI",
         [this](AIEntity* me, AIEntity*) { me->ai.GetTargetRecord(NewEntity({0, 0, -50}, 1)); }, 1},
        {"a dead enemy behind",
         [this](AIEntity* me, AIEntity*) {
             AIEntity* e = NewEntity({0, 0, -50}, 2);
             // Without this state an enemy at z -50 would spoil the point, being nearer to it than
             // the AI at -100, as an earlier row shows.
             e->SetState(0x200u);
             me->ai.GetTargetRecord(e);
         },
         1},
        {"the player on the point",
         [this](AIEntity*, AIEntity*) {
             // 100 aside still counts as on the point, while the 150 row does not, so the limit
             // lies between. The row with the player 20000 below counts as well, so depth under
             // the point does not rule a player out.
             AIEntity* p = NewEntity({100, 120, 0}, 1);
             LevelGlobalSet(p, 0);
         },
         0, 1},
        {"the player 150 aside",
         [this](AIEntity*, AIEntity*) { LevelGlobalSet(NewEntity({150, 120, 0}, 1), 0); }, 1},
        {"the player far below the point",
         [this](AIEntity*, AIEntity*) { LevelGlobalSet(NewEntity({0, -20000, 0}, 1), 0); }, 0, 1},
        {"an enemy player on the point",
         [this](AIEntity*, AIEntity*) { LevelGlobalSet(NewEntity({0, 120, 0}, 2), 0); }, 1},
        {"the player on the point the AI holds",
         [this](AIEntity* me, AIEntity*) {
             LevelGlobalSet(NewEntity({0, 120, 0}, 1), 0);
             // The player stands right on the point, which would spoil it for an AI elsewhere;
             // being the holder in cover lifts that.
             me->ai.m_currentCover = Node(1);
             me->ai.m_aiMode = AIMODE_IN_COVER;
         },
         1},
        {"pursuing a target beyond the attack range",
         [](AIEntity* me, AIEntity*) {
             me->ai.m_currentAction = 3;
             // The range is compared with the target's distance from the point, not from the AI.
             // The target is 2000 from the node and 2100 from the AI, so 1999 fails and 2001
             // passes; measured from the AI, 2001 would fail too.
             me->preferredRange = 1999.0f;
         },
         0},
        {"pursuing a target within the attack range",
         [](AIEntity* me, AIEntity*) {
             me->ai.m_currentAction = 3;
             me->preferredRange = 2001.0f;
         },
         1},
    };
    for (const Case& c : cases) {
        // Fresh entities for each row keep target records and action settings from leaking into
        // the next.
        AIEntity* me = NewEntity({0, 0, -100}, 1);
        AIEntity* target = NewEntity({0, 0, 2000}, 2);
        c.arrange(me, target);
        int playerThere = -1;
        EXPECT_EQ(me->ai.IsCoverPointGoodAgainst(Node(1), target, 1, &playerThere), c.expected) << c.what;
        EXPECT_EQ(playerThere, c.playerThere) << c.what;
        // The order matters: the AI lets go of the node, then the globals let go of any player
        // they name, and then the entities are dropped.
        me->ai.m_currentCover = nullptr;
        ClearLevelGlobals();
        m_entities.clear();
    }
}

// A type-17 point depends on the gun standing at it, so the same arrangement is asked three times:
// with no gun, with a gun that is unavailable, and with one that is free.
TEST_F(CoverChecksTest, AMountedWeaponPointNeedsAFreeGunAndItsCone) {
    ASSERT_TRUE(LoadGraph("node 1 0 0 0 type 17 flags cover\n"));
    AIEntity* me = NewEntity({0, 0, -100}, 1);
    AIEntity* target = NewEntity({0, 0, 2000}, 2);
    EXPECT_EQ(me->ai.CoverFacingThreshold(Node(1)), 1.0f) << "no gun: nothing faces enough";
    EXPECT_EQ(me->ai.IsCoverPointGoodAgainst(Node(1), target, 1, nullptr), 0) << "no gun stands there";
    AIEntity* gun = NewEntity({0, 0, 0});
    InstallGun(gun, false);
    EXPECT_EQ(me->ai.IsCoverPointGoodAgainst(Node(1), target, 1, nullptr), 0) << "the gun is someone else's";
    InstallGun(gun, true);
    EXPECT_EQ(me->ai.CoverFacingThreshold(Node(1)), 0.8f);
    EXPECT_EQ(me->ai.IsCoverPointGoodAgainst(Node(1), target, 1, nullptr), 1);
    // A null node must be settled before the gun lookup, because the hook reads the node's type.
    EXPECT_EQ(me->ai.CoverFacingThreshold(nullptr), 0.8f);
}

// The third argument switches the quick mode: 0 adds the view test from the peek position, 1
// leaves it out.
TEST_F(CoverChecksTest, ThePeekTestDecidesUnlessTheTestIsQuick) {
    AIEntity* me = NewEntity({0, 0, -100}, 1);
    AIEntity* target = NewEntity({0, 0, 2000}, 2);
    EXPECT_EQ(me->ai.IsCoverPointGoodAgainst(Node(1), target, 0, nullptr), 1) << "a clear view from the peek";
    // The wall fills z 900 to 1000 across the straight line from the point to the target at z
    // 2000.
    AddWall({-500, -200, 900}, {500, 400, 1000});
    // A second AI asks once the wall is up, so nothing the first may have kept from its clear view
    // can supply the answer.
    AIEntity* other = NewEntity({0, 0, -100}, 1);
    EXPECT_EQ(other->ai.IsCoverPointGoodAgainst(Node(1), target, 0, nullptr), 0) << "the peek meets the wall";
    EXPECT_EQ(other->ai.IsCoverPointGoodAgainst(Node(1), target, 1, nullptr), 1) << "quick: no peek";
}

TEST_F(CoverChecksTest, WithoutATargetAPointFacingTheAdvanceGoalCovers) {
    AIEntity* me = NewEntity({0, 0, -100}, 1);
    EXPECT_EQ(me->ai.IsCoverPointGoodAgainst(Node(1), nullptr, 1, nullptr), 0) << "no goal";
    // With no target, the advance goal takes the target's place in the facing test. It needs this
    // state and the point below; before they are set the answer is 0.
    me->ai.m_goGoGoState = 0;
    me->ai.m_goGoGoPoint = RwV3d{0, 0, 3000};
    EXPECT_EQ(me->ai.IsCoverPointGoodAgainst(Node(1), nullptr, 1, nullptr), 1);
    // The facing falls to 1000 / 3162, about 0.32.
    me->ai.m_goGoGoPoint = RwV3d{3000, 0, 1000};
    EXPECT_EQ(me->ai.IsCoverPointGoodAgainst(Node(1), nullptr, 1, nullptr), 0) << "the goal off to the side";
    EXPECT_EQ(me->ai.IsCoverPointGoodAgainst(nullptr, nullptr, 1, nullptr), 0);
}

// The path's end plays the threat and its start plays the AI's own place. A friendly player stands
// on the point throughout, which would spoil it in the ordinary check but does not count here.
TEST_F(CoverChecksTest, ThePathCostShieldsFromTheEndOfThePathAndIgnoresThePlayer) {
    AIEntity* me = NewEntity({0, 0, -100}, 1);
    LevelGlobalSet(NewEntity({0, 120, 0}, 1), 0);
    const RwV3d start{0, 0, -300}, end{0, 0, 2000}, nearEnd{0, 0, 400};
    EXPECT_TRUE(me->ai.CoverShieldsPath(Node(1), &start, &end));
    EXPECT_FALSE(me->ai.CoverShieldsPath(Node(1), &end, &start)) << "the threat behind the point";
    EXPECT_FALSE(me->ai.CoverShieldsPath(Node(1), &start, &nearEnd)) << "the threat within 500";
    // The enemy at z -200 is nearer to the point than the start at -300, but farther than the AI
    // at -100, so the refusal shows that the start is what is measured.
    me->ai.GetTargetRecord(NewEntity({0, 0, -200}, 2));
    EXPECT_FALSE(me->ai.CoverShieldsPath(Node(1), &start, &end)) << "an enemy behind, nearer than the start";
}

TEST_F(CoverChecksTest, AnEntityIsInFrontOfTheCurrentPointPastTheFacingLimit) {
    AIEntity* me = NewEntity({0, 0, -100}, 1);
    // At 0.8 the raw dot product with the facing is 0.8 and passes; at 0.7 below it fails. A
    // normalised vector would give 1 for both, so an entity this close straight ahead can still
    // count as not in front.
    AIEntity* e = NewEntity({0, 0, 0.8f}, 2);
    EXPECT_EQ(me->ai.IsEntityInFrontOfCover(e), 0) << "no current point";
    me->ai.m_currentCover = Node(1);
    EXPECT_EQ(me->ai.IsEntityInFrontOfCover(e), 1) << "the vector is not normalised";
    e->MoveTo({0, 0, 0.7f});
    EXPECT_EQ(me->ai.IsEntityInFrontOfCover(e), 0);
    me->ai.m_currentCover = nullptr;
}

// The components are read as x, y, z, w, so nodes 2 and 3 are a quarter turn about y, taking +z to
// +x. Node 3 has a length of about 2.83 and must give the same facing as node 2.
TEST_F(CoverChecksTest, ANodeFacesAlongItsQuaternionAndAZeroOneFacesForward) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 0 0 0 type 5 flags cover orient 0 0 0 0
node 2 0 0 0 type 5 flags cover orient 0 0.7071068 0 0.7071068
node 3 0 0 0 type 5 flags cover orient 0 2 0 2
node 4 0 0 0 type 5 flags cover
)"));
    const RwV3d expected[] = {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int i = 1; i <= 4; ++i) {
        const RwV3d f = CoverNodeFacing(Node(i));
        EXPECT_NEAR(f.x, expected[i - 1].x, 1e-5f) << "node " << i;
        EXPECT_NEAR(f.y, expected[i - 1].y, 1e-5f) << "node " << i;
        EXPECT_NEAR(f.z, expected[i - 1].z, 1e-5f) << "node " << i;
        // A zero quaternion has no length to divide by, so normalising it blindly would produce
        // NaN instead of the forward facing.
        EXPECT_FALSE(std::isnan(f.x)) << "node " << i;
    }
}

TEST_F(CoverChecksTest, AGrenadeBesideThePointIsNotShieldedAndEscapesLeadPast700) {
    EXPECT_EQ(IsCoverPointSafeFromGrenade({100, 0, 0}, Node(1)), 0) << "dot 0";
    // The vector to the grenade is about 100 long, so its facing is 25 / 100 = 0.25, which is
    // enough.
    EXPECT_EQ(IsCoverPointSafeFromGrenade({96.82458f, 0, 25}, Node(1)), 1) << "dot 0.25";
    EXPECT_EQ(IsCoverPointSafeFromGrenade({0, 0, -100}, Node(1)), 0) << "behind";

    // Cells as wide as the search, which stops two rings past its first hit.
    ASSERT_TRUE(LoadGraph(R"(
cellsize 1000
node 1 0 0 690
node 2 0 0 -10
node 3 0 0 -710
node 4 0 0 -900
)"));
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    // From the grenade at z 50 the nodes lie 640, 60, 760 and 950 away. Nodes 3 and 4 pass 700,
    // and node 3 is the nearer to the AI.
    EXPECT_EQ(me->ai.FindPointAwayFromGrenade({0, 0, 50}), 1);
    EXPECT_EQ(me->ai.m_goalPoint.z, -710.0f) << "the nearest more than 700 from the grenade";
    // Node 3 is now 1610 from the AI but 760 from the grenade, and node 4 is 1800 against 950.
    // Running to either would lead past the grenade, so both are refused.
    me->MoveTo({0, 0, 900});
    EXPECT_EQ(me->ai.FindPointAwayFromGrenade({0, 0, 50}), 0) << "nothing farther from the grenade than from me";
}

TEST_F(CoverChecksTest, CoverFromAGrenadeTakesTheNearestSafePointOfTheLastSearch) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 0 0 100 type 5 flags cover
node 2 0 0 300 type 5 flags cover
node 3 0 0 50 type 5 flags cover orient 0 1 0 0
node 4 0 0 20 type 14 flags cover
)"));
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    ASSERT_EQ(me->ai.ChooseStartCoverPoint(nullptr), 1);  // fills the search list
    // Reserved after the search has run, so the list cannot have left node 4 out for being taken;
    // FindCoverFromGrenade has to notice it.
    PathGraph::SetNodeOccupant(nullptr, Node(4), 1);
    // Node 3 faces away from the grenade, node 4 is taken.
    EXPECT_EQ(me->ai.FindCoverFromGrenade({0, 0, 1000}), 1);
    // By distance the order is node 4 at 20, node 3 at 50, node 1 at 100 and node 2 at 300. The
    // first two are ruled out, so node 1 wins.
    EXPECT_EQ(me->ai.m_chosenCover, Node(1));
    EXPECT_TRUE(Node(1)->Has(NODE_OCCUPIED));
    EXPECT_EQ(me->ai.m_goalPoint.z, 100.0f);
    // The successful call left node 1 occupied, so both reservations are undone before the test
    // ends.
    PathGraph::SetNodeOccupant(me->ai.GetOwner() ? &me->ai : nullptr, Node(1), 0);
    PathGraph::SetNodeOccupant(nullptr, Node(4), 0);
}

TEST_F(CoverChecksTest, TheStartCoverPointIsTheNearestFreeOneAndTheSoldierIsPlacedOnIt) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 100 0 0 type 5 flags cover orient 0 0.7071068 0 0.7071068
node 2 400 0 0 type 5 flags cover
node 3 5000 0 0 type 5 flags cover
)"));
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    ASSERT_EQ(me->ai.PlaceAtStartCoverPoint(), 1);
    EXPECT_EQ(me->ai.m_currentCover, Node(1));
    EXPECT_TRUE(Node(1)->Has(NODE_OCCUPIED));
    EXPECT_EQ(me->GetPosition()->x, 100.0f);

    // The nearest taken: none, and the selection is dropped.
    AIEntity* other = NewEntity({0, 0, 0}, 1);
    // A selection is set beforehand so that the failed choice can be seen to clear it. Node 2 is
    // free and 400 away, yet the call does not fall back on it when node 1, the nearest, is taken.
    other->ai.m_selectedCover = Node(2);
    EXPECT_EQ(other->ai.ChooseStartCoverPoint(nullptr), 0);
    EXPECT_EQ(other->ai.m_selectedCover, nullptr);
    // From x -3000 even node 1 is 3100 away.
    AIEntity* far = NewEntity({-3000, 0, 0}, 1);
    EXPECT_EQ(far->ai.PlaceAtStartCoverPoint(), 0) << "nothing within 2500";
    me->ai.LeaveCoverPoint();
}

TEST_F(CoverChecksTest, TurningOntoAPointLeavesTheParentAndStopsTheCharacter) {
    ASSERT_TRUE(LoadGraph("node 1 100 0 50 type 12 flags cover orient 0 0.7071068 0 0.7071068\n"));
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    RwFrame* parent = RwFrameCreate();
    // The character's frame hangs from another one, as if carried. Unless it is detached, its
    // world placement would go on depending on that parent.
    RwFrameAddChild(parent, me->GetRootFrame());
    me->m_move.m_velocity = RwV3d{5, 0, 5};
    me->ai.m_currentCover = Node(1);
    me->ai.OrientToCurrentCoverPointNow();
    EXPECT_EQ(RwFrameGetParent(me->GetRootFrame()), nullptr);
    const RwMatrix* m = RwFrameGetLTM(me->GetRootFrame());
    EXPECT_NEAR(m->pos.x, 100.0f, 1e-4f);
    EXPECT_NEAR(m->pos.z, 50.0f, 1e-4f);
    RwV3d direction{}, position{};
    // The expected direction comes from CoverPointFrame, which ties the turn to that function's
    // idea of how to stand at a type-12 point.
    CoverPointFrame(Node(1), &direction, &position);
    EXPECT_NEAR(m->at.x, direction.x, 1e-5f);
    EXPECT_NEAR(m->at.z, direction.z, 1e-5f);
    EXPECT_EQ(me->m_move.m_velocity.x, 0.0f);
    me->ai.m_currentCover = nullptr;
    // The parent is destroyed on its own here, which relies on the character's root frame having
    // been detached from it above.
    RwFrameDestroy(parent);
}

TEST_F(CoverChecksTest, ADirectionalPointPrefersANodeAlongTheDirection) {
    ASSERT_TRUE(LoadGraph(R"(
cellsize 1000
node 1 600 0 0
node 2 0 0 700
node 3 0 0 100
)"));
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    // Nodes 2 and 3 both lie along +z, but node 3 is 100 away and too close, so the farther one is
    // taken.
    const RwV3d* p = me->ai.FindDirectionalPoint({0, 0, 1});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->z, 700.0f) << "node 3 lies within 500";
    // Nothing lies along -z, so direction is given up and distance decides: node 1 at 600 beats
    // node 2 at 700.
    p = me->ai.FindDirectionalPoint({0, 0, -1});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 600.0f) << "none along it: the nearest that counts";
    EXPECT_EQ(me->ai.GetAlarmPointFromManeuver(), 0) << "no maneuver, no alarm point";
}

}  // namespace
