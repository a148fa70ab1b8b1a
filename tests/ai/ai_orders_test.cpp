// The controller's small services: the player's go-go-go order and the
// go-go-go state, the line-of-fire queues, side-steps out of a friend's
// way and the cached peek test.

#include "ai_script_fixture.h"

#include "ai/ai_line_of_fire.h"
#include "ai/maneuver.h"
#include "ai/squad.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_world.h"
#include "rwwriter/world_shapes.h"
#include "world/entity/level_globals.h"

#include <initializer_list>
#include <utility>

namespace {

// Adds the line-of-fire module and one collision world to the scripted fixture. The world is built
// by the test itself, since its boxes differ from test to test.
class OrdersTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        AILineOfFire::Start();
    }
    void TearDown() override {
        // The world and the level globals go before the base teardown frees the entities, because
        // LevelGlobalSet was given pointers to some of them.
        TearDownWorld();
        ClearLevelGlobals();
        AILineOfFire::Shutdown();
        ScriptedAITest::TearDown();
    }
    // Boxes in section slot 0's collision world: a floor, and what a test adds.
    void World(std::initializer_list<std::pair<RwV3d, RwV3d>> boxes) {
        rwwriter::WorldDesc desc = rwwriter::SurfaceWorld({0});
        // The floor's top face lies at y 0, so heights above the ground can be read directly from
        // y.
        rwwriter::AddBox(desc, {-2000, -20, -2000}, {2000, 0, 2000});
        for (const auto& b : boxes) rwwriter::AddBox(desc, b.first, b.second);
        // Upper corner first. The bounds reach well past the floor's 2000 on each side.
        desc.box = RwBBox{{7000, 7000, 7000}, {-7000, -7000, -7000}};
        m_world = ReadChunk(rwwriter::WriteWorld(desc), rwID_WORLD,
                            [](RwStream* s, RwUInt32 length) { return RpWorldStreamRead(s, nullptr, length); });
        ASSERT_NE(m_world, nullptr);
        SectionSlot& slot = GetSectionSlot(0);
        slot.collision = m_world;
        slot.loaded = 1;
    }

    // May be called in the middle of a test and again from TearDown: the null check turns the
    // second call into a no-op.
    void TearDownWorld() {
        if (!m_world) return;
        SectionSlot& slot = GetSectionSlot(0);
        slot.collision = nullptr;
        slot.loaded = 0;
        RpWorldDestroy(m_world);
        m_world = nullptr;
    }

    RpWorld* m_world = nullptr;
};

TEST_F(OrdersTest, EveryAIHearsTheOrderEvenWhenItCannotFollowIt) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    AIEntity* player = NewEntity({0, 0, -300}, 1);
    LevelGlobalSet(player, LocalPlayerIndex);
    // Three refusals are checked one after the other: the flag missing, a go-go-go already in
    // state 1, and state -1 with the flag set but no squad maneuver to permit it.
    EXPECT_FALSE(me->ai.CanGoGoGo()) << "without flag 0x4000000";
    EXPECT_EQ(me->ai.OnPlayerGoGoGo(), 0);
    me->ai.m_aiFlags |= 0x4000000;
    me->ai.m_goGoGoState = 1;
    EXPECT_FALSE(me->ai.CanGoGoGo()) << "already under way";
    me->ai.m_goGoGoState = -1;
    EXPECT_FALSE(me->ai.CanGoGoGo()) << "no maneuver allows it";
    EXPECT_EQ(me->ai.OnPlayerGoGoGo(), 0);
    // Messages wait in the action queue until it is ticked, so the counts below mean nothing
    // before this call.
    Drain();
    // Two calls of OnPlayerGoGoGo returned 0, and both still posted the message. No movement
    // action followed either of them.
    EXPECT_EQ(CountPrinted("PlayerDidGoGoGo"), 2);
    EXPECT_EQ(CountPrinted("AIAction_GoGoGoToPoint"), 0);
}

// The player orders the character under the crosshair: it and every
// character within the order radius of it that can take the order go
// forward along the player's view, each by a short path of the graph.
TEST_F(OrdersTest, TheOrderReachesTheCharacterAndThoseRoundItThatCanTakeIt) {
    // The squads, and the player's index as the level's start sets it, for
    // this test only.
    struct Squads {
        // The member initializer runs before the constructor body, so the old index is saved
        // before it is overwritten with 0.
        std::int32_t index = LocalPlayerIndex;
        Squads() {
            Maneuver::Start();
            Squad::Start();
            LocalPlayerIndex = 0;
        }
        // Being a local's destructor, this also runs when an ASSERT leaves the test early, so the
        // changed index cannot leak into the next test. It runs before the fixture's TearDown.
        ~Squads() {
            LocalPlayerIndex = index;
            Squad::Shutdown();
            Maneuver::Shutdown();
        }
    } squads;
    // Three separate lanes at x 0, 500 and 1500, each with one link from z 0 to z 300. With no
    // links between the lanes, a path can only run along the character's own lane.
    ASSERT_TRUE(LoadGraph(R"(
cellsize 1000
node 1 0 0 0
node 2 0 0 300
node 3 500 0 0
node 4 500 0 300
node 5 1500 0 0
node 6 1500 0 300
link 1 2
link 3 4
link 5 6
)"));
    // The player stands behind them looking along +z.
    AIEntity* player = NewEntity({0, 0, -300}, 1);
    LevelGlobalSet(player, LocalPlayerIndex);
    AIEntity* ordered = NewScriptedEntity({0, 0, 0}, 1);
    AIEntity* near = NewScriptedEntity({500, 0, 0}, 1);
    AIEntity* far = NewScriptedEntity({1500, 0, 0}, 1);
    // Stands only 200 from the ordered character, well inside the distance at which near is
    // reached, but is not given the flag below. It therefore shows that distance alone is not
    // enough.
    AIEntity* unwilling = NewScriptedEntity({0, 0, 200}, 1);
    for (AIEntity* e : {ordered, near, far, unwilling}) Squad::AssignEntity(e);
    for (AIEntity* e : {ordered, near, far}) e->ai.m_aiFlags |= 0x4000000u;
    ASSERT_TRUE(ordered->ai.CanGoGoGo()) << "its squad's go-go-go maneuver allows it";
    Printed().clear();
    // The result counts the characters that took the order: ordered and near, but neither far nor
    // unwilling.
    EXPECT_EQ(AIData::GiveGoGoGoOrder(ordered), 2);
    Drain();
    EXPECT_EQ(CountPrinted("PlayerDidGoGoGo"), 2) << "the ordered one and the one 500 from it";
    EXPECT_EQ(CountPrinted("AIAction_GoGoGoToPoint"), 2);
    // The player looks along +z and the ordered character stands at z 0, so its point is 0 + 2000.
    EXPECT_FLOAT_EQ(ordered->ai.m_goGoGoPoint.z, 2000.0f) << "2000 along the player's view";
    EXPECT_FLOAT_EQ(near->ai.m_goGoGoPoint.x, 500.0f);
    const int steps = ordered->ai.m_wanderPath.astar.pathLength;
    ASSERT_GT(steps, 0);
    // The path is stored with its first step last, so the step to take next is at pathLength - 1.
    EXPECT_EQ(ordered->ai.m_wanderPath.path[steps - 1], 2) << "its first step is the node ahead";
    EXPECT_EQ(far->ai.m_wanderPath.astar.pathLength, 0) << "beyond the order radius";
    EXPECT_EQ(unwilling->ai.m_goGoGoPoint.z, 0.0f);
    EXPECT_EQ(AIData::GiveGoGoGoOrder(nullptr), 0);
}

TEST_F(OrdersTest, TheGoGoGoStates) {
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    // The value 5 is planted before each change, so that a reset to 0 would show. States 0, 1 and
    // 2 leave it alone.
    for (int s : {0, 1, 2}) {
        me->ai.m_goGoGoDone = 5.0f;
        me->ai.SetGoGoGoState(s);
        EXPECT_EQ(me->ai.m_goGoGoState, s);
        EXPECT_EQ(me->ai.m_goGoGoDone, 5.0f) << "kept";
    }
    me->ai.m_goGoGoPoint = RwV3d{1, 2, 3};
    // State 3 is the case in between: it clears m_goGoGoDone as -1 and 4 do, but keeps the point
    // as 0, 1 and 2 do.
    me->ai.SetGoGoGoState(3);
    EXPECT_EQ(me->ai.m_goGoGoDone, 0.0f);
    EXPECT_EQ(me->ai.m_goGoGoPoint.x, 1.0f) << "the point stays in state 3";
    // Gives the search type a value other than 0, so that its return to 0 below can be seen.
    me->ai.SetCoverPointSearchType(2, 0);
    for (int s : {-1, 4}) {
        me->ai.m_goGoGoDone = 5.0f;
        me->ai.SetGoGoGoState(s);
        EXPECT_EQ(me->ai.m_goGoGoState, s);
        EXPECT_EQ(me->ai.m_goGoGoDone, 0.0f);
        EXPECT_EQ(me->ai.m_goGoGoPoint.x, 0.0f);
        EXPECT_EQ(me->ai.m_coverSearchType, 0);
    }
    Drain();
    // The loop leaves the search type at 0 again, yet the total stays at the one report.
    EXPECT_EQ(CountPrinted("CoverPointSearchTypeChanged"), 1) << "reported once, on the change";
}

TEST_F(OrdersTest, TheLineOfFireQueuesTakeTheAIObject) {
    // NewEntity attaches a controller but creates no AI object, which is what the queues need.
    AIEntity* bare = NewEntity({0, 0, 0});
    bare->ai.m_canShootState = 3;
    EXPECT_EQ(bare->ai.EnableCanShootChecks(1), 0);
    EXPECT_EQ(bare->ai.m_canShootState, 3) << "nothing without an AI object";
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    me->ai.m_canShootState = 3;
    // Set to 1 beforehand so that the later drop to 0 can be told from a value that was never
    // written.
    me->ai.m_lineOfFire = 1;
    me->ai.EnableCanShootChecks(1);
    me->ai.EnableCanShootChecks(1);
    EXPECT_EQ(AILineOfFire::CanShootMembers(), 2) << "the can-shoot queue keeps an entry per registration";
    EXPECT_EQ(me->ai.m_lineOfFire, 1) << "tested at once: without a shooting-path test every shot is blocked";
    EXPECT_EQ(me->ai.m_canShootState, 0);
    // One disabling call removes both entries, so registrations are not counted off one by one.
    me->ai.EnableCanShootChecks(0);
    EXPECT_EQ(AILineOfFire::CanShootMembers(), 0);
    EXPECT_EQ(me->ai.m_lineOfFire, 0) << "at once";
    me->ai.EnableGrenadeHints();
    EXPECT_EQ(AILineOfFire::GrenadeHintMembers(), 1);
    // A planted count shows that leaving the hint queue also resets it to 0.
    me->ai.m_grenadeHintCount = 2;
    me->ai.DisableGrenadeHints();
    EXPECT_EQ(AILineOfFire::GrenadeHintMembers(), 0);
    EXPECT_EQ(me->ai.m_grenadeHintCount, 0);
}

TEST_F(OrdersTest, ASideStepNeedsMoreThan150UnitsFreeAndGroundBelow) {
    struct Case {
        const char* what;
        float wallNear;  // a wall across the way ahead from this z, none at 0
        bool steps;
        float z;         // where the step ends
    };
    const Case cases[] = {
        {"a clear way", 0, true, 400},
        {"a wall at 200 pulls the step back", 200, true, 200},
        {"a wall at 130 leaves too little", 130, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The wall is 20 thick and 200 wide, centred on the line of the step. With wallNear 0 the
        // world holds only the floor.
        if (c.wallNear > 0)
            World({{{-100, 0, c.wallNear}, {100, 300, c.wallNear + 20}}});
        else
            World({});
        AIEntity* me = NewEntity({0, 0, 0});
        RwV3d out{};
        // Every case asks for a step of 400 along z. The wall at 200 shortens it to 200, still
        // over the 150 needed; the one at 130 leaves less than that, so the step is refused and
        // out is not looked at.
        EXPECT_EQ(me->ai.TrySideStep({0, me->m_halfHeight, 400}, &out), c.steps);
        if (c.steps) {
            EXPECT_NEAR(out.z, c.z, 0.5f);
            EXPECT_NEAR(out.y, me->m_halfHeight, 0.5f) << "the height above the ground";
        }
        // World overwrites m_world without destroying what it held, so each case has to drop its
        // world before the next one is built.
        TearDownWorld();
    }
}

TEST_F(OrdersTest, AWallAheadSendsTheSoldierSideways) {
    // The wall starts 100 ahead, under the 150 a step needs, so going forward is ruled out and a
    // sideways step has to be found.
    World({{{-100, 0, 100}, {100, 300, 120}}});
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* other = NewEntity({-50, 0, -10}, 1);
    ASSERT_TRUE(me->ai.ComputeMoveOutOfWayPoint(other));
    // The friend stands at x -50, so the way out is towards +x, and nothing shortens the full step
    // of 400.
    EXPECT_NEAR(me->ai.m_goalPoint.x, 400.0f, 0.5f) << "away from the friend, to the right";
    EXPECT_NEAR(me->ai.m_goalPoint.z, 0.0f, 0.5f);
    EXPECT_EQ(me->ai.GetTurnLocation(), &me->ai.m_goalPoint);
    // Same place as the friend but side 2 instead of 1, so the refusal can only come from the
    // side.
    AIEntity* enemy = NewEntity({-50, 0, -10}, 2);
    EXPECT_FALSE(me->ai.ComputeMoveOutOfWayPoint(enemy));
    // Clearing the flag makes AsSoldierEntity return null, although the entity is otherwise
    // unchanged.
    other->isSoldier = false;
    EXPECT_FALSE(other->ai.ComputeMoveOutOfWayPoint(me)) << "only soldiers step aside";
}

TEST_F(OrdersTest, ThePeekCacheAnswersFromItsEntries) {
    World({});
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* target = NewEntity({0, 0, 1000}, 2);
    PathGraphNode covers[4]{};
    for (int i = 0; i < 4; ++i) covers[i].position = RwV3d{100.0f * i, 50.0f, 0.0f};
    // Without a target there is nothing to peek at, and the answer is 0.
    EXPECT_EQ(me->ai.TestCoverPeek(&covers[0], nullptr), 0);
    // Without a current cover point entry 0 is never written.
    for (PathGraphNode& c : covers) me->ai.TestCoverPeek(&c, target);
    EXPECT_EQ(me->ai.m_peekCache[0].cover, nullptr);
    // The last point asked about sits in entry 2, which is why the checks below plant their result
    // there.
    EXPECT_EQ(me->ai.m_peekCache[2].cover, &covers[3]);
    // A stored answer is given while the target stays within 300 units.
    me->ai.m_peekCache[2].result = 7;
    // Nothing but the planted entry supplies the 7, so getting it back shows that the peek was not
    // tested again.
    EXPECT_EQ(me->ai.TestCoverPeek(&covers[3], target), 7);
    // A move of 310 along x is just past the limit of 300.
    target->MoveTo({310, 0, 1000});
    EXPECT_NE(me->ai.TestCoverPeek(&covers[3], target), 7) << "tested again";
    // The constructor gave the kind word 0x21, so this makes it 0x23: side 3, which has bit 0x2
    // set.
    me->SetKindWord(me->KindWord() | 0x2);
    me->ai.m_peekCache[2].result = 7;
    target->MoveTo({0, 0, 1000});
    EXPECT_EQ(me->ai.TestCoverPeek(&covers[3], target), 0) << "side bit 0x2 never peeks";
}

// A stored peek answers while the target's aim point stays within 300 on
// the ground of the one it was made for, and while the stored point is not
// 40000 or more above the new one (the height as a plain difference).
TEST_F(OrdersTest, APeekIsReusedWithin300OfItsAimPoint) {
    World({});
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* target = NewEntity({0, 0, 1000}, 2);
    PathGraphNode cover{};
    cover.position = RwV3d{0.0f, 50.0f, 0.0f};
    PathGraphNode other{};
    other.position = RwV3d{100.0f, 50.0f, 0.0f};
    struct Case {
        RwV3d moved;
        PathGraphNode* asked;
        bool reused;
        const char* why;
    };
    // Each move is measured from {0, 0, 1000}, where the answer is stored. A move of 200 in both x
    // and z is the root of 80000, about 283, and so within the limit. Going down to y -40000
    // leaves the stored point exactly 40000 higher, the first difference that is refused.
    const Case cases[] = {
        {{299, 0, 1000}, &cover, true, "299 along x"},
        {{300, 0, 1000}, &cover, false, "300: not below 300"},
        {{200, 0, 1200}, &cover, true, "283 across"},
        {{0, 1000, 1000}, &cover, true, "far above: the height difference is negative"},
        {{0, -40000, 1000}, &cover, false, "the stored point 40000 above"},
        {{0, 0, 1000}, &other, false, "another cover point"},
    };
    for (const Case& c : cases) {
        // Emptying every entry keeps an answer from the previous case from being found in this
        // one.
        for (AIData::PeekCacheEntry& e : me->ai.m_peekCache) e = AIData::PeekCacheEntry{};
        target->MoveTo({0, 0, 1000});
        me->ai.TestCoverPeek(&cover, target);
        // The entry is looked up by its cover point, so the test does not depend on which slot the
        // cache picked.
        AIData::PeekCacheEntry* stored = nullptr;
        for (AIData::PeekCacheEntry& e : me->ai.m_peekCache)
            if (e.cover == &cover) stored = &e;
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->aimPoint.z, 1000.0f) << "the aim point is kept with the answer";
        // The 7 marks the stored answer: if the call below returns it, the entry was reused.
        stored->result = 7;
        target->MoveTo(c.moved);
        EXPECT_EQ(me->ai.TestCoverPeek(c.asked, target) == 7, c.reused) << c.why;
    }
}

}  // namespace
