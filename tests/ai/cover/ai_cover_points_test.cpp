/*
 * Checks how an actor takes, holds and gives back cover points, and which points it may use at
 * all. The tests drive a chain of pointers on the actor: a selected point becomes the chosen one,
 * an occupied or reached point becomes the current one, and leaving moves it to the last one with
 * a countdown. They often write one of these pointers directly and then call the method that
 * consumes it. Nodes and their occupied flags live in the one static path graph, so a point taken
 * by one actor is seen by the next. Other tests cover the search settings, the modes and the
 * registration frame.
 */
#include "ai/ai_script_fixture.h"

#include "ai/services/ai_actor_services.h"
#include "ai/paths/path_graph.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Cover points of several types side by side.
constexpr const char* kCoverRow = R"(
node 1 0 0 0 type 5 flags cover
node 2 300 0 0 type 19 flags cover
node 3 600 0 0 type 14 flags cover
node 4 900 0 0 type 17 flags cover
node 5 1200 0 0 type 11 flags cover
link 1 2
link 2 3
link 3 4
link 4 5
)";

// Loads the row of five nodes afresh before each test, so a node left occupied by one test does
// not reach the next. Its helpers work on the graph loaded last, which a test may replace with its
// own.
class CoverPointsTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        // A fatal failure here keeps the test body from running, which matters because Occupied
        // dereferences the node without a null check.
        ASSERT_TRUE(LoadGraph(kCoverRow));
    }
    static PathGraphNode* Node(int i) { return PathGraph::GetNode(i); }
    static bool Occupied(int i) { return Node(i)->Has(NODE_OCCUPIED); }
};

// Walks five actors through occupying and leaving a point, then lets a countdown run out and
// leaves once more with nothing held.
TEST_F(CoverPointsTest, LeavingAPointKeepsItAsTheLastOneForTheDelayOfItsType) {
    struct Case {
        int node;
        float delay;
    };
    // The node number leads to its type in kCoverRow: node 2 is type 19 and is held back for
    // 21600, node 4 is type 17 for 120, and node 3 is type 14 for 0. The delay depends on the
    // type, not on the node.
    const Case cases[] = {{1, 480.0f}, {2, 21600.0f}, {3, 0.0f}, {4, 120.0f}, {5, 480.0f}};
    for (const Case& c : cases) {
        // A new actor for each case starts without a last cover or countdown from the case before.
        AIEntity* me = NewEntity({0, 0, 0});
        me->ai.m_chosenCover = Node(c.node);
        me->ai.OccupyChosenCoverPoint();
        // Without this check the later test for a free node would also pass if the node had never
        // been taken.
        ASSERT_TRUE(Occupied(c.node)) << "node " << c.node;
        me->ai.m_orientToCover = 1;
        me->ai.LeaveCoverPoint();
        EXPECT_FALSE(Occupied(c.node)) << "node " << c.node;
        EXPECT_EQ(me->ai.m_lastCover, Node(c.node)) << "node " << c.node;
        EXPECT_EQ(me->ai.m_coverResetTimer, c.delay) << "node " << c.node;
        EXPECT_EQ(me->ai.m_currentCover, nullptr);
        EXPECT_EQ(me->ai.m_orientToCover, 0);
    }
    // The delay runs out: the point is offered again.
    AIEntity* me = NewEntity({0, 0, 0});
    // The current point is set by hand, so leaving it works without occupying it first. Type 14
    // gives a delay of 0, and an update of 1.0 is enough to end it. The timer then returns to
    // 1e37, the value it has while no countdown runs.
    me->ai.m_currentCover = Node(3);
    me->ai.LeaveCoverPoint();
    me->ai.Update(1.0f);
    EXPECT_EQ(me->ai.m_lastCover, nullptr) << "type 14 is not held back";
    EXPECT_EQ(me->ai.m_coverResetTimer, 1e37f);
    me->ai.LeaveCoverPoint();
    EXPECT_EQ(me->ai.m_coverResetTimer, 1e37f) << "without a current point nothing is left";
}

TEST_F(CoverPointsTest, ThePointsMoveAlongTheChainAndTakeTheirNodes) {
    AIEntity* me = NewEntity({0, 0, 0});
    AIEntity* other = NewEntity({0, 0, 0});
    me->ai.SetSelectedCoverPoint(Node(1));
    // A running countdown is planted so that the reset to 1e37 can be seen to come from choosing a
    // point.
    me->ai.m_coverResetTimer = 50.0f;
    me->ai.ChooseSelectedCoverPoint();
    EXPECT_EQ(me->ai.m_chosenCover, Node(1));
    EXPECT_EQ(me->ai.m_coverResetTimer, 1e37f);
    me->ai.m_useLastKnown = 0;
    me->ai.OccupyChosenCoverPoint();
    EXPECT_EQ(me->ai.m_currentCover, Node(1));
    EXPECT_EQ(me->ai.m_selectedCover, nullptr);
    EXPECT_EQ(me->ai.m_useLastKnown, 1);
    EXPECT_TRUE(Occupied(1));

    // Arriving at another point gives back the first.
    me->ai.m_approachCover = Node(2);
    // Node 1 is still the current point here, so arriving has to free it as well as take node 2.
    // Otherwise the actor would hold two nodes with only one pointer to them.
    me->ai.ArriveAtCoverPoint();
    EXPECT_EQ(me->ai.m_currentCover, Node(2));
    EXPECT_EQ(me->ai.m_approachCover, nullptr);
    EXPECT_FALSE(Occupied(1));
    EXPECT_TRUE(Occupied(2));

    // A point another holds is not taken, but the chain still moves.
    other->ai.m_chosenCover = Node(2);
    other->ai.OccupyChosenCoverPoint();
    EXPECT_EQ(other->ai.m_currentCover, Node(2));
    // Release checks who holds the node. It returns 0 and leaves the occupied flag alone for an
    // actor that is not the holder, even though that actor has node 2 as its current point.
    EXPECT_EQ(other->ai.ReleaseChosenCoverPoint(), 0) << "the node is mine, not the other's";
    EXPECT_TRUE(Occupied(2));
    // Release works on the chosen point, not the current one, so node 2 is put back there before
    // the real holder frees it.
    me->ai.m_chosenCover = Node(2);
    EXPECT_EQ(me->ai.ReleaseChosenCoverPoint(), 1);
    EXPECT_FALSE(Occupied(2));
    EXPECT_EQ(NewEntity({0, 0, 0})->ai.ReleaseChosenCoverPoint(), 0) << "nothing chosen";
}

// The gun standing at node 4 (a mounted-weapon position), and who was told
// to remember which gun.
GameEntity* g_gunAtNode4 = nullptr;
// The service lambdas below capture nothing, so they report through these namespace variables.
// Each pair is the soldier first, then the gun.
std::vector<std::pair<GameEntity*, GameEntity*>> g_remembered;

TEST_F(CoverPointsTest, APointWithAMountedGunMakesItsTakerRememberTheGun) {
    // Its destructor also runs when an ASSERT leaves the test early, so the replaced services and
    // the entity pointers held in the globals do not outlive this test.
    struct Restore {
        AIActorServices saved = GetAIActorServices();
        ~Restore() {
            SetAIActorServices(saved);
            g_remembered.clear();
            g_gunAtNode4 = nullptr;
        }
    } restore;
    // Starting from a copy of the saved services keeps the other entries as they were; just two
    // are replaced.
    AIActorServices s = restore.saved;
    s.mountedWeaponAtNode = [](const PathGraphNode* node) {
        return node == PathGraph::GetNode(4) ? g_gunAtNode4 : nullptr;
    };
    s.soldierRememberMountedWeapon = [](GameEntity* soldier, GameEntity* weapon) {
        g_remembered.emplace_back(soldier, weapon);
    };
    SetAIActorServices(s);
    AIEntity* gun = NewEntity({900, 0, 0}, 0, false);
    g_gunAtNode4 = gun;
    // Choosing the selected point, taking the chosen one and arriving at
    // the approached one each remember the gun there; other points, and a
    // gun position without a gun, leave nothing to remember.
    enum Step { kChoose, kOccupy, kArrive };
    struct Case {
        Step step;
        int node;
        bool gun;
    };
    // In the middle three cases the gun exists but the actor goes to node 1, 5 or 2, where the
    // service answers null. The last case uses node 4 with no gun standing there. So both the
    // right node and a gun are needed.
    const Case cases[] = {{kChoose, 4, true}, {kOccupy, 4, true}, {kArrive, 4, true},
                          {kChoose, 1, true}, {kOccupy, 5, true}, {kArrive, 2, true},
                          {kOccupy, 4, false}};
    for (const Case& c : cases) {
        g_remembered.clear();
        // This must be set before the step, because the service reads the global at the moment it
        // is called.
        g_gunAtNode4 = c.gun ? gun : nullptr;
        AIEntity* me = NewEntity({0, 0, 0});
        switch (c.step) {
            case kChoose:
                me->ai.SetSelectedCoverPoint(Node(c.node));
                me->ai.ChooseSelectedCoverPoint();
                break;
            case kOccupy:
                me->ai.m_chosenCover = Node(c.node);
                me->ai.OccupyChosenCoverPoint();
                break;
            case kArrive:
                me->ai.m_approachCover = Node(c.node);
                me->ai.ArriveAtCoverPoint();
                break;
        }
        if (c.node == 4 && c.gun) {
            ASSERT_EQ(g_remembered.size(), 1u) << "step " << c.step;
            EXPECT_EQ(g_remembered[0].first, me);
            EXPECT_EQ(g_remembered[0].second, gun);
        } else {
            EXPECT_TRUE(g_remembered.empty()) << "step " << c.step << " node " << c.node;
        }
        // Frees the point this actor took, so that the next case finds node 4 unoccupied.
        me->ai.LeaveCoverPoint();
    }
}

// Runs the same situation through both methods: node 1 is current, and the pointer that the method
// consumes is null. Each must still give node 1 back.
TEST_F(CoverPointsTest, WithoutAPointToTakeTheCurrentOneIsGivenBackAndNoneHeld) {
    for (const bool arrive : {false, true}) {
        AIEntity* me = NewEntity({0, 0, 0});
        me->ai.m_chosenCover = Node(1);
        me->ai.OccupyChosenCoverPoint();
        me->ai.m_chosenCover = nullptr;
        if (arrive)
            me->ai.ArriveAtCoverPoint();
        else
            me->ai.OccupyChosenCoverPoint();
        EXPECT_EQ(me->ai.m_currentCover, nullptr) << "arrive " << arrive;
        EXPECT_FALSE(Occupied(1)) << "arrive " << arrive;
    }
}

TEST_F(CoverPointsTest, SwitchingTheSearchOffDropsBothSelectionsAndTheTypeChangeIsReportedOnce) {
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    me->ai.SetCoverPointSearch(1);
    EXPECT_EQ(me->ai.m_vehicleCoverSearchEnabled, 1);
    // Both selections are filled by hand so that switching off has something to clear.
    me->ai.m_selectedCover = Node(1);
    me->ai.m_selectedVehicleCover.vehicle = 7;
    me->ai.SetCoverPointSearch(0);
    EXPECT_EQ(me->ai.m_coverSearchEnabled, 0);
    EXPECT_EQ(me->ai.m_vehicleCoverSearchEnabled, 0);
    EXPECT_EQ(me->ai.m_selectedCover, nullptr);
    EXPECT_EQ(me->ai.m_selectedVehicleCover.vehicle, 0);

    Printed().clear();
    me->ai.m_lastCoverSearchPos = RwV3d{1, 2, 3};
    // The type is already 0, so this changes nothing and posts nothing, although its second
    // argument is 1.
    me->ai.SetCoverPointSearchType(0, 1);
    EXPECT_EQ(me->ai.m_lastCoverSearchPos.x, 1.0f) << "the same type: the search goes on";
    me->ai.SetCoverPointSearchType(2, 0);
    EXPECT_EQ(me->ai.m_coverSearchType, 2);
    EXPECT_EQ(me->ai.m_lastCoverSearchPos.x, 0.0f) << "a new type searches afresh";
    me->ai.m_candidateVehicleCover.vehicle = 5;
    // Of the four type changes asked for, only this one both changes the type, from 2 to 1, and
    // asks for the event. The repeat after it finds type 1 already set, which leaves the count at
    // 1.
    me->ai.SetCoverPointSearchType(1, 1);
    me->ai.SetCoverPointSearchType(1, 1);
    EXPECT_EQ(me->ai.m_candidateVehicleCover.vehicle, 0);
    // Posted events are handled here; counting before it would miss them.
    Drain();
    EXPECT_EQ(CountPrinted("CoverPointSearchTypeChanged"), 1) << "only a change asked to be posted";
}

TEST_F(CoverPointsTest, WeaponGroupThreeUsesOnlyPointsItCanFireFrom) {
    struct Case {
        int type;
        std::uint32_t flags;
        int group3, other;
    };
    // The column group3 is the stricter one. Type 3 passes with the first peek and fails with the
    // second, while type 9 passes with the second. Types 7, 8 and 14 are refused to everyone
    // tested here.
    const Case cases[] = {
        {5, NODE_COVER | NODE_CORNER, 0, 1}, {11, NODE_COVER, 0, 1},      {12, NODE_COVER, 1, 1},
        {13, NODE_COVER, 1, 1},              {19, NODE_COVER, 1, 1},      {3, NODE_COVER | NODE_PEEK_1, 1, 1},
        {4, NODE_COVER | NODE_PEEK_1, 1, 1}, {3, NODE_COVER | NODE_PEEK_2, 0, 1}, {9, NODE_COVER | NODE_PEEK_2, 1, 1},
        {5, NODE_COVER, 0, 1},               {7, NODE_COVER, 0, 0},       {8, NODE_COVER | NODE_PEEK_1, 0, 0},
        {14, NODE_COVER, 0, 0},
    };
    AIEntity* group3 = NewEntity({0, 0, 0});
    group3->weaponGroup = 3;
    AIEntity* rifle = NewEntity({0, 0, 0});
    AIEntity* vehicle = NewEntity({0, 0, 0});
    // With weapon group 3 but not a soldier, this entity must get the answers of the other column:
    // the restriction needs both.
    vehicle->isSoldier = false;
    vehicle->weaponGroup = 3;
    for (const Case& c : cases) {
        // The node is built on the stack and is not part of the graph, so the answer can rest only
        // on its own fields.
        PathGraphNode node{};
        node.type = static_cast<std::int16_t>(c.type);
        node.flags = c.flags;
        EXPECT_EQ(group3->ai.IsCoverPointUsable(&node), c.group3) << "type " << c.type << " flags " << c.flags;
        EXPECT_EQ(rifle->ai.IsCoverPointUsable(&node), c.other) << "type " << c.type << " flags " << c.flags;
        EXPECT_EQ(vehicle->ai.IsCoverPointUsable(&node), c.other) << "type " << c.type << " flags " << c.flags;
    }
}

TEST_F(CoverPointsTest, InCoverAndMovingToCoverNeedACurrentPointAndTheirModes) {
    AIEntity* me = NewEntity({0, 0, 0});
    struct Case {
        int mode, inCover, moving;
    };
    // Modes 6, 38 and 42 count as in cover, 5, 43 and 44 as moving there, and 2 as neither. No
    // mode gives both.
    const Case cases[] = {{6, 1, 0}, {38, 1, 0}, {42, 1, 0}, {5, 0, 1}, {43, 0, 1}, {44, 0, 1}, {2, 0, 0}};
    for (const Case& c : cases) {
        me->ai.m_aiMode = c.mode;
        me->ai.m_currentCover = nullptr;
        EXPECT_EQ(me->ai.IsInCover() + me->ai.IsMovingToCover(), 0) << "mode " << c.mode;
        me->ai.m_currentCover = Node(1);
        EXPECT_EQ(me->ai.IsInCover(), c.inCover) << "mode " << c.mode;
        EXPECT_EQ(me->ai.IsMovingToCover(), c.moving) << "mode " << c.mode;
    }
    // Node 1 was assigned without being occupied, so the pointer is simply cleared and nothing has
    // to be released.
    me->ai.m_currentCover = nullptr;
}

TEST_F(CoverPointsTest, TheRegistrationFrameIsTurnedRoundAndByThePeekYaw) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 10 20 30 type 12 flags cover
node 2 0 0 0 type 5 flags cover|peek1
node 3 0 0 0 type 3 flags cover|peek1
node 4 0 0 0 type 12 flags cover orient 0 0 0 0
node 5 0 0 0 type 12 flags cover orient 0 0.7071068 0 0.7071068
node 6 0 0 0 type 12 flags cover orient 0 2 0 2
node 7 0 0 0 flags cover
)"));
    struct Case {
        int node;
        float x, z;
    };
    // Types 12 and 5 (with its first peek) look back over the cover, 3
    // and plain points 45 degrees aside. The quaternions of 5 and 6 turn
    // the node by 90 degrees, 6's not of unit length; 4's is zero and
    // turns nothing.
    const Case cases[] = {{1, 0, 1}, {2, 0, 1}, {3, 0.7071068f, -0.7071068f}, {4, 0, 1},
                          {5, 1, 0}, {6, 1, 0}, {7, 0.7071068f, -0.7071068f}};
    // Node 5's quaternion is a turn of 90 degrees about y, which takes 0,0,1 to 1,0,0. Node 6's
    // has length 2.828; divided by it, 2 becomes 0.7071 and the result is the same. The tolerance
    // allows for rounding in these steps.
    for (const Case& c : cases) {
        RwV3d direction{}, position{};
        CoverPointFrame(Node(c.node), &direction, &position);
        EXPECT_NEAR(direction.x, c.x, 1e-5f) << "node " << c.node;
        EXPECT_NEAR(direction.y, 0.0f, 1e-5f) << "node " << c.node;
        EXPECT_NEAR(direction.z, c.z, 1e-5f) << "node " << c.node;
        EXPECT_EQ(position.x, Node(c.node)->position.x);
    }
    // The loop compares only x, so node 1 with its height of 20 shows that y is carried over too.
    RwV3d direction{}, position{};
    CoverPointFrame(Node(1), &direction, &position);
    EXPECT_EQ(position.y, 20.0f);
}

}  // namespace
