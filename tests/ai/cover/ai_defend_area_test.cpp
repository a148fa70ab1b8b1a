// Defend areas and following: the area's tests, the tracked points that
// move in steps, and following along a spline.

#include "ai/ai_script_fixture.h"

#include "ai/services/ai_spline_services.h"

#include <algorithm>
#include <iterator>

namespace {

using DefendAreaTest = ScriptedAITest;

// Sets one area with its centre at height 100 and probes it from several points, first with the
// heights ignored and then with them checked.
TEST_F(DefendAreaTest, ACylinderMeasuresOnTheGroundAndChecksItsLimitsOnlyWhenAsked) {
    AIEntity* me = NewEntity({0, 0, 0});
    me->ai.SetDefendAreaHere({0, 100, 0}, 300.0f, 20.0f, 70.0f);
    EXPECT_EQ(me->ai.m_defendHeightAbove, 50.0f) << "a limit below 50 is raised to 50";
    EXPECT_EQ(me->ai.m_defendHeightBelow, 70.0f);
    // This flag marks that a defend area is set; ClearDefendArea takes it away again.
    EXPECT_TRUE(me->ai.m_aiFlags & 0x2000);
    struct Case {
        RwV3d point;
        bool heights;
        bool inside;
    };
    const Case cases[] = {
        {{290, 1000, 0}, false, true},   // far above, but on the ground plane within 300
        {{290, 1000, 0}, true, false},   // above the upper limit
        {{0, 149, 0}, true, true},       // just under 100 + 50
        {{0, 150, 0}, true, false},      // the limits are strict
        {{0, 31, 0}, true, true},        // just over 100 - 70
        {{310, 100, 0}, false, false},   // outside the radius
    };
    // The two limits are passed here with the one below first, 70 and then 50, the reverse of
    // SetDefendAreaHere. Swapping them would put the point at height 31 outside, since the lower
    // limit would become 100 - 50.
    for (const Case& c : cases)
        EXPECT_EQ(me->ai.TestDefendArea(c.point, c.heights, 70.0f, 50.0f, 0.0f), c.inside)
            << c.point.x << "," << c.point.y;
    // The point is right over the centre on the ground plane, so only the height of 1000 against a
    // limit of 150 can put it outside.
    EXPECT_FALSE(me->ai.IsWithinDefendArea({0, 1000, 0}, 0.0f)) << "a cylinder checks its limits";
}

TEST_F(DefendAreaTest, TheRadiusWithExtraNeverDropsBelow200) {
    AIEntity* me = NewEntity({0, 0, 0});
    me->ai.SetDefendAreaHere({0, 0, 0}, 50.0f, 0.0f, 0.0f);
    // 50 + 1 is raised to 200, which takes in the point at 150. With an extra of 0 the floor is
    // not applied and the radius stays 50.
    EXPECT_TRUE(me->ai.TestDefendArea({150, 0, 0}, false, 0, 0, 1.0f)) << "a small extra on 50 gives 200";
    EXPECT_FALSE(me->ai.TestDefendArea({150, 0, 0}, false, 0, 0, 0.0f)) << "no extra: the radius itself";
    me->ai.SetDefendAreaHere({0, 0, 0}, 1000.0f, 0.0f, 0.0f);
    // 1000 - 175 leaves 825, so 900 is outside and 800 inside.
    EXPECT_FALSE(me->ai.IsWithinDefendArea({900, 0, 0}, -175.0f)) << "shrunk by 175";
    EXPECT_TRUE(me->ai.IsWithinDefendArea({800, 0, 0}, -175.0f));
    // 1000 - 1500 is negative, and the full radius of 1000 is used instead of the floor of 200;
    // with 200 the point at 900 would be outside.
    EXPECT_TRUE(me->ai.IsWithinDefendArea({900, 0, 0}, -1500.0f)) << "shrunk below 0: the radius itself";
    EXPECT_FLOAT_EQ(me->ai.DistanceToDefendCentre({300, 400, 0}), 500.0f);
}

TEST_F(DefendAreaTest, AnUnknownObjectLeavesThePreviousAreaAndClearingResetsTheCoverSearch) {
    AIEntity* me = NewEntity({0, 0, 0});
    me->ai.SetDefendAreaHere({10, 0, 0}, 400.0f, 0.0f, 0.0f);
    // The lookup has to fail before anything is written, or the actor would be left with half of a
    // new area. The two checks below compare against the values of the area set before.
    EXPECT_FALSE(me->ai.SetDefendArea(GodID{0x1234, 0x5678}, 100.0f, 0.0f, 0.0f));
    EXPECT_EQ(me->ai.m_defendCentre.x, 10.0f);
    EXPECT_EQ(me->ai.m_defendRadius, 400.0f);
    // Both values differ from what clearing writes, so the checks below cannot pass by chance.
    me->ai.m_autoCoverRadius = 10.0f;
    me->ai.m_lastCoverSearchPos = RwV3d{1, 2, 3};
    me->ai.ClearDefendArea();
    EXPECT_FALSE(me->ai.m_aiFlags & 0x2000);
    EXPECT_EQ(me->ai.m_autoCoverRadius, 2500.0f);
    EXPECT_EQ(me->ai.m_lastCoverSearchPos.x, 0.0f);
}

TEST_F(DefendAreaTest, TheFollowPointMovesOnlyPast500Units) {
    AIEntity* me = NewEntity({0, 0, 0});
    AIEntity* leader = NewEntity({1000, 0, 0});
    me->ai.SetCurrentEntityFollowed(leader, 2);
    EXPECT_EQ(me->ai.m_followOffset, 2);
    EXPECT_EQ(me->ai.m_followPoint.x, 1000.0f);
    // The comparison is strict: a distance of exactly 500 leaves the point where it is, and 501
    // moves it all the way to the leader.
    leader->MoveTo({1000, 0, 500});
    me->ai.UpdateFollow();
    EXPECT_EQ(me->ai.m_followPoint.z, 0.0f) << "500 units: still";
    leader->MoveTo({1000, 0, 501});
    me->ai.UpdateFollow();
    EXPECT_EQ(me->ai.m_followPoint.z, 501.0f);
    EXPECT_NEAR(me->ai.m_followDir.z, 1.0f, 1e-6f) << "turned toward the move";
    // A defend area on the leader rides along, its point in the same steps.
    me->ai.SetDefendAreaHere({1000, 0, 501}, 300.0f, 0.0f, 0.0f);
    // Attaching the leader by hand turns the fixed area into a moving one. The leader then goes
    // from 501 to 700, only 199 units, so the centre follows at once while the tracked point
    // stays.
    StoreEntityHandle(&me->ai.m_defendEntity, leader);
    leader->MoveTo({1000, 0, 700});
    me->ai.UpdateDefendArea();
    EXPECT_EQ(me->ai.m_defendCentre.z, 700.0f);
    EXPECT_EQ(me->ai.m_defendPoint.z, 501.0f) << "the tracked point waits for 500 units";
}

// The count lives on the followed entity, so each registration must be matched by one release.
// Registering the same leader twice adds nothing, and registering another first takes the count
// off the old one.
TEST_F(DefendAreaTest, TheRegisteredFollowedEntityCountsItsFollowers) {
    AIEntity* me = NewEntity({0, 0, 0});
    AIEntity* leader = NewEntity({100, 0, 0});
    AIEntity* other = NewEntity({200, 0, 0});
    me->ai.RegisterEntityFollowed(leader);
    me->ai.RegisterEntityFollowed(leader);
    EXPECT_EQ(leader->m_followCount, 1) << "once";
    me->ai.RegisterEntityFollowed(other);
    EXPECT_EQ(leader->m_followCount, 0);
    EXPECT_EQ(other->m_followCount, 1);
    me->ai.UnRegisterEntityFollowed();
    EXPECT_EQ(other->m_followCount, 0);
    EXPECT_EQ(me->ai.m_registeredFollowed, 0u);
}

TEST_F(DefendAreaTest, InSplineModeZeroTheFollowPointNeverGoesBack) {
    // A straight spline along x from 0 to 1000.
    AISplineServices s;
    // With these two functions the parameter is simply x divided by 1000, so a leader at 600 gives
    // 0.6 and the point at 0.6 is 600.
    s.findClosestParameter = [](SplinePath*, const RwV3d* p, int, int) { return std::clamp(p->x / 1000.0f, 0.0f, 1.0f); };
    s.getPointAt = [](SplinePath*, float t, RwV3d* out, const RwMatrix*) { *out = RwV3d{t * 1000.0f, 0, 0}; };
    SetAISplineServices(s);
    // Only the address is used: neither lambda looks at the spline it is given.
    alignas(8) static char spline[8];
    AIEntity* me = NewScriptedEntity({0, 0, -100});
    AIEntity* leader = NewEntity({600, 0, 0});
    StoreEntityHandle(&me->ai.m_followed, leader);
    me->ai.m_followSpline = reinterpret_cast<SplinePath*>(spline);
    me->ai.m_followSplineMode = 0;
    // The start agrees with the follow point below: 0.3 of the spline is x 300. Its height of 40
    // is kept apart from the spline, which runs at height 0.
    me->ai.m_followSplineT = 0.3f;
    me->ai.m_followPoint = RwV3d{300, 40, 0};
    me->ai.UpdateFollowOnSpline(nullptr);
    EXPECT_FLOAT_EQ(me->ai.m_followSplineT, 0.6f);
    EXPECT_FLOAT_EQ(me->ai.m_followSplinePoint.y, 40.0f) << "40 up";
    EXPECT_EQ(me->ai.m_followPoint.x, 600.0f) << "past the spline's step of 100";
    // The leader's 0.4 lies behind the 0.6 already reached, so mode 0 keeps the larger parameter.
    leader->MoveTo({400, 0, 0});
    me->ai.UpdateFollowOnSpline(nullptr);
    EXPECT_FLOAT_EQ(me->ai.m_followSplineT, 0.6f) << "walking back changes nothing";
    // Reaching parameter 1.0 posts the arrival event, which is printed only once Drain has run.
    leader->MoveTo({1000, 0, 0});
    me->ai.UpdateFollowOnSpline(nullptr);
    Drain();
    EXPECT_EQ(CountPrinted("FollowEntityOnSpline_ArrivedAtDestination"), 1);
    // The checks above are all EXPECT, so a failed one still gets as far as this reset.
    SetAISplineServices(AISplineServices{});
}

// The pursue path runs along x from the centre: nodes at 0, 300, 600 and
// 900, the target at 1200. A wall stands between 340 and 360, so the view
// from the second node is blocked while the view from the edge point at
// 400 (where the path leaves the area shrunk by 100) is clear.
TEST_F(DefendAreaTest, TheTargetIsSeenFromWhereThePursuePathLeavesTheArea) {
    ASSERT_TRUE(LoadGraph("node 1 0 0 0\nnode 2 300 0 0\nnode 3 600 0 0\nnode 4 900 0 0\n"));
    AddWall({340, -100, -100}, {360, 400, 100});
    AIEntity* me = NewEntity({0, 0, 0}, 1);
    AIEntity* target = NewEntity({1200, 0, 0}, 2);
    me->ai.SetTarget(target);
    // Read from the back, the path leads from node 1 at the actor to node 4, the node nearest the
    // target. The path and its length are filled in by hand, so no search has to run.
    const std::int16_t path[] = {4, 3, 2, 1};  // goal first
    std::copy(std::begin(path), std::end(path), me->ai.m_pursuePath.path);
    me->ai.m_pursuePath.astar.pathLength = 4;
    EXPECT_FALSE(me->ai.CanSeeTargetFromDefendEdge()) << "no defend area, no pursue path to the target";
    // The path counts only if its end entity is the current target.
    StoreEntityHandle(&me->ai.m_pursuePath.endEntity, target);
    struct Case {
        RwV3d centre;
        float radius;
        bool sees;
        const char* why;
    };
    // The edge lies at the radius less 100. For 500 that is 400, between the nodes at 300 and 600
    // and past the wall's end at 360; for 420 it is 320, short of the wall's start at 340. For 100
    // it is 0, so nothing is left to leave. With the centre at -800 the first node is already 800
    // away.
    const Case cases[] = {
        {{0, 0, 0}, 500.0f, true, "from the edge point at 400, beyond the wall"},
        {{0, 0, 0}, 420.0f, false, "from the edge point at 320, behind the wall"},
        {{0, 0, 0}, 2000.0f, true, "every node inside: from the last, at 900"},
        {{0, 0, 0}, 100.0f, false, "a radius of 100 has no edge"},
        {{0, 0, 0}, 40.0f, false, "nor has a smaller one"},
        {{-800, 0, 0}, 500.0f, false, "the path starts outside"},
    };
    for (const Case& c : cases) {
        me->ai.SetDefendAreaHere(c.centre, c.radius, 0.0f, 0.0f);
        EXPECT_EQ(me->ai.CanSeeTargetFromDefendEdge(), c.sees) << c.why;
    }
}

}  // namespace
