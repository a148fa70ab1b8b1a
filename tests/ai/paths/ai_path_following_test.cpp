// Path requests, path following and steering, and the walking and turning
// modes on foot, on small graphs and straight splines.

#include "ai/ai_script_fixture.h"

#include "ai/services/ai_actor_services.h"
#include "ai/cover/ai_cover_services.h"
#include "ai/services/ai_spline_services.h"
#include "ai/paths/astar_requests.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_handle.h"

#include <cmath>
#include <vector>

namespace {

// Four nodes in a chain, 500 apart. A path from node 1 to node 4 has four entries with the goal as
// entry 0, and it is walked from the highest cursor down.
constexpr const char* kLine = R"(
node 1 0 0 0
node 2 500 0 0
node 3 1000 0 0
node 4 1500 0 0
link 1 2
link 2 3
link 3 4
)";

// Spline and actor services are global, so what a test installs would reach the next one. The
// spline set is saved and put back, the actor set is replaced by an empty one.
class PathFollowingTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        AStarRequests::Init();
        m_savedSplines = GetAISplineServices();
    }
    void TearDown() override {
        SetAISplineServices(m_savedSplines);
        SetAIActorServices(AIActorServices{});
        AStarRequests::Shutdown();
        ScriptedAITest::TearDown();
    }
    // Runs frames of the mode while the character walks to its steering
    // point at the given speed; stops at the first arrival message.
    int WalkFrames(AIEntity* e, float speed, int frames, const char* message = "AStar_ArrivedATDestination") {
        // Returns the number of frames used, counted from 1, or -1 when the message has not come
        // within the given frames. Messages are drained after each update, so an arrival is seen
        // in the frame that posts it.
        for (int i = 0; i < frames; ++i) {
            e->ai.Update(1.0f);
            Drain();
            if (CountPrinted(message) > 0) return i + 1;
            const RwV3d at = *e->GetPosition();
            // The step is taken in the ground plane only; the character keeps its height whatever
            // the height of the steering point.
            RwV3d d{e->ai.m_movePoint.x - at.x, 0.0f, e->ai.m_movePoint.z - at.z};
            const float l = std::sqrt(d.x * d.x + d.z * d.z);
            // A longer step is cut to the speed, and a nearer point is reached exactly. The
            // division is done only when l is greater than the speed, so a character already on
            // its point divides by nothing.
            if (l > speed) d = RwV3d{d.x * speed / l, 0.0f, d.z * speed / l};
            e->MoveTo(RwV3d{at.x + d.x, at.y, at.z + d.z});
        }
        return -1;
    }
    AISplineServices m_savedSplines;
};

// A straight spline from (0, 0, 0) to (1000, 0, 0), with the control points
// and end mode the test sets.
int g_splineControlPoints = 5;
// These are globals because the service lambdas below capture nothing. A test may change them
// after installing the services, and the next call sees the new values.
int g_splineEndMode = 0;
// A made-up address that is only there to be non-null. The callbacks below ignore the pointer, and
// nothing may read through it.
SplinePath* const kSpline = reinterpret_cast<SplinePath*>(0x10);
void InstallLineSpline() {
    AISplineServices s;
    // The spline is the x axis, so the nearest parameter is x / 1000 held between 0 and 1: x 250
    // gives 0.25, and x 1200 gives 1.
    s.findClosestParameter = [](SplinePath*, const RwV3d* p, int, int) { return std::fmin(std::fmax(p->x / 1000.0f, 0.0f), 1.0f); };
    s.getPointAt = [](SplinePath*, float t, RwV3d* out, const RwMatrix*) {
        *out = RwV3d{std::fmin(std::fmax(t, 0.0f), 1.0f) * 1000.0f, 0.0f, 0.0f};
    };
    s.length = [](SplinePath*) { return 1000.0f; };
    s.controlPoints = [](SplinePath*) { return g_splineControlPoints; };
    s.endMode = [](SplinePath*) { return g_splineEndMode; };
    SetAISplineServices(s);
}

TEST_F(PathFollowingTest, RequestsTakeTheirThresholdAndSerialAndAimAtAVehicleOfAPlayer) {
    ASSERT_TRUE(LoadGraph(kLine));
    AIEntity* me = NewScriptedEntity({0, 0, 10});
    me->ai.m_goalPoint = RwV3d{1500, 0, 0};
    // The last argument of the request is the serial. The first call passes 0 and must draw 42,
    // the second passes 7 and must leave the counter alone.
    AIData::sm_serialCounter = 41;
    EXPECT_EQ(me->ai.FindAStarPathToPoint(0, 0, 0, 0, 1, 2, &me->ai.m_goalPath, 1000.0f, 0.0f, 0, 0, 1, 0), 1);
    EXPECT_EQ(me->ai.m_goalPath.arrivalThreshold, 64.0f) << "a threshold of 0 becomes 64";
    EXPECT_EQ(me->ai.m_goalPath.serial, 42);
    EXPECT_EQ(me->ai.m_goalPath.astar.pathLength, 4);
    EXPECT_EQ(AIData::sm_searchBusy, 1);
    EXPECT_EQ(me->ai.FindAStarPathToPoint(0, 0, 0, 0, 1, 2, &me->ai.m_goalPath, 1000.0f, 30.0f, 0, 0, 1, 7), 1);
    EXPECT_EQ(me->ai.m_goalPath.serial, 7);
    EXPECT_EQ(me->ai.m_goalPath.arrivalThreshold, 30.0f);
    EXPECT_EQ(AIData::sm_serialCounter, 42) << "only serial 0 draws from the counter";

    AIEntity* player = NewEntity({0, 0, 0});
    AIEntity* jeep = NewEntity({1500, 0, 0});
    player->isPlayer = true;
    // The player stands at the origin and its vehicle at x 1500, so the end point and the goal
    // entry, node 4, show which of the two was aimed at.
    player->vehicle = jeep;
    EXPECT_EQ(me->ai.FindAStarPathToEntity(player, 0, 0, 0, 0, 1, 2, 1000.0f, 0.0f, &me->ai.m_pursuePath, 0, 0, 1, 0), 1);
    EXPECT_EQ(me->ai.m_pursuePath.endPoint.x, 1500.0f) << "the vehicle's position";
    EXPECT_EQ(me->ai.m_pursuePath.path[0], 4);
}

TEST_F(PathFollowingTest, CheckTypesPickCostRadiusAndOutputRecord) {
    ASSERT_TRUE(LoadGraph(kLine));
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    AIEntity* target = NewEntity({1500, 0, 0}, 2);
    me->ai.SetTarget(target);
    me->ai.m_pursueChecks = 1;
    // The pursue types go to the target and types 2, 3 and 5 to the faced entity, so both have to
    // be set, here to the same one.
    StoreEntityHandle(&me->ai.m_faceEntity, target);
    struct Case {
        int type;
        std::uint32_t cost;
        float radius;
        PathRequest AIData::* record;
    };
    // Types 0, 1 and 4 pursue with costs 0, 2 and 1, and types 2, 3 and 5 use the same three costs
    // for the goal record. Only the odd cost, 1, gives filter 1, so types 4 and 5 have it.
    const Case cases[] = {{0, 0, 1000, &AIData::m_pursuePath}, {1, 2, 1000, &AIData::m_pursuePath},
                          {4, 1, 1000, &AIData::m_pursuePath}, {2, 0, 1500, &AIData::m_goalPath},
                          {3, 2, 1500, &AIData::m_goalPath},   {5, 1, 1500, &AIData::m_goalPath}};
    for (const Case& c : cases) {
        PathRequest& r = me->ai.*c.record;
        // The record is cleared for each type, because three types write the same one and old
        // values could pass for new.
        r = PathRequest();
        me->ai.RunAStarCheck(c.type, 0, 0.0f);
        EXPECT_EQ(r.costType, c.cost) << "type " << c.type;
        EXPECT_EQ(r.searchRadius, c.radius) << "type " << c.type;
        EXPECT_EQ(r.filterType, c.cost & 1) << "type " << c.type;
        if (c.type == 0 || c.type == 1 || c.type == 4) {
            EXPECT_EQ(r.astar.postFound, 0) << "pursue checks post nothing";
        }
    }
    // The answer -1 means that no request was made: here because the marker is gone, below because
    // type 13 has no path to ask for.
    me->ai.m_pursueChecks = 0;
    EXPECT_EQ(me->ai.RunAStarCheck(0, 0, 0.0f), -1) << "pursue checks wait for their marker";
    EXPECT_EQ(me->ai.RunAStarCheck(13, 0, 0.0f), -1);
}

TEST_F(PathFollowingTest, DirectionalPathsFollowTheLinksAlongTheDirectionAndStopAtDeadEnds) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 0 0 0
node 2 200 0 0
node 3 400 0 0
node 4 600 0 0
node 5 800 0 0
node 6 1000 0 0
node 7 1200 0 0
node 8 0 0 200
link 1 2
link 2 3
link 3 4
link 4 5
link 5 6
link 6 7
link 1 8
)"));
    AIEntity* me = NewEntity({0, 0, 0});
    const RwV3d east{1, 0, 0};
    struct Case {
        int entries;
        float length;
        std::vector<int> path;  // entry 0 first
    };
    // The walk begins at node 1, which is not listed, and ends once the length is passed or the
    // entries are used up. For 500 it takes the nodes at 200, 400 and 600 and stops. For 5 the
    // first node is already enough. For 5000 the five entries run out at node 6, before node 7.
    const Case cases[] = {{5, 500.0f, {4, 3, 2}}, {5, 5.0f, {2}}, {5, 5000.0f, {6, 5, 4, 3, 2}}};
    for (const Case& c : cases) {
        PathRequest r;
        ASSERT_EQ(me->ai.BuildDirectionalPath(&r, &east, c.entries, c.length), 1);
        EXPECT_EQ(r.astar.pathLength, static_cast<int>(c.path.size()));
        for (std::size_t i = 0; i < c.path.size(); ++i) EXPECT_EQ(r.path[i], c.path[i]) << c.length;
        // NextSerial skips -1, so no drawn serial equals this mark of a path built without a
        // search.
        EXPECT_EQ(r.serial, -1);
        EXPECT_EQ(r.arrivalThreshold, -1.0f);
        // The cursor starts at the last entry, which is the node nearest the walker, and counts
        // down toward the far end at entry 0.
        EXPECT_EQ(r.cursor, static_cast<int>(c.path.size()) - 1);
    }
    // North from node 8 there is nothing but the way back: it is walked
    // once and the node it came from is not taken again.
    me->MoveTo({0, 0, 200});
    const RwV3d north{0, 0, 1};
    PathRequest r;
    // The direction ranks the links but does not forbid any: the only link from node 8 leads
    // south, straight against the wanted north, and is still taken.
    ASSERT_EQ(me->ai.BuildDirectionalPath(&r, &north, 5, 5000.0f), 1);
    EXPECT_EQ(r.astar.pathLength, 2) << "to 1, back to 8, and no further: 1 is taken";
    EXPECT_EQ(r.path[1], 1);
    EXPECT_EQ(r.path[0], 8) << "the nearest node itself may be taken";
}

TEST_F(PathFollowingTest, PathPointsCountAsReachedByHeightDistanceAndDirection) {
    AIEntity* me = NewEntity({0, 0, 0});
    PathRequest r;
    struct Case {
        RwV3d point;
        RwV3d direction;
        int reached;
    };
    // The owner is at the origin, so each point is also its offset. Multiplied with the direction
    // it gives a negative number for a point behind, -199 in the fourth case, and a positive one
    // for a point ahead, 199 in the sixth. Too great a height difference outweighs both, even at
    // 10 units sideways.
    const Case cases[] = {
        {{10, 71, 0}, {1, 0, 0}, 0},    // 70 above never counts
        {{0, -71, 5}, {0, 0, 1}, 0},    // nor below
        {{63, 0, 0}, {-1, 0, 0}, 1},    // 63 whatever the direction
        {{0, 0, -199}, {0, 0, 1}, 1},   // behind within 200
        {{0, 0, -201}, {0, 0, 1}, 0},   // behind beyond
        {{0, 0, 199}, {0, 0, 1}, 0},    // ahead
        {{0, 0, -100}, {0, 5, 0}, 0},   // a vertical direction says nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(me->ai.HasReachedPathPoint(&r, me->GetPosition(), &c.point, &c.direction, 1), c.reached)
            << c.point.x << " " << c.point.y << " " << c.point.z;
}

TEST_F(PathFollowingTest, TheSteeringPointRunsAheadByTheSteeringDistance) {
    AIEntity* me = NewEntity({0, 0, 0});
    PathRequest r;
    r.segmentDir = RwV3d{1, 0, 0};
    me->ai.m_modeDistance = 400.0f;
    me->ai.m_movePoint = RwV3d{0, 0, 0};
    me->ai.m_moveDir = RwV3d{1, 0, 0};
    const RwV3d next{5000, 0, 0};
    // From on top of the point, the first step finds it half the distance
    // ahead; then it keeps the whole distance.
    me->ai.UpdateSteeringPoint(me->GetPosition(), &next, &r);
    EXPECT_NEAR(me->ai.m_movePoint.x, 200.0f, 1.0f);
    // The first turn makes up the missing half: with the owner at 100 the point goes from 200 to
    // 500. After that it advances 100 a turn, as the owner does.
    for (int x = 100; x <= 1000; x += 100) {
        me->MoveTo({static_cast<float>(x), 0, 0});
        me->ai.UpdateSteeringPoint(me->GetPosition(), &next, &r);
        EXPECT_NEAR(me->ai.m_movePoint.x - x, 400.0f, 1.0f) << x;
        EXPECT_NEAR(me->ai.m_movePoint.z, 0.0f, 1e-3f);
    }
    // Off the line, walking at right angles to it toward the path, the
    // point is found again between 200 and 400 ahead.
    me->ai.m_movePoint = RwV3d{1000, 0, 0};
    me->ai.m_moveDir = RwV3d{0, 0, -1};
    for (int z = 300; z >= 0; z -= 100) {
        me->MoveTo({1000, 0, static_cast<float>(z)});
        me->ai.UpdateSteeringPoint(me->GetPosition(), &next, &r);
        const float d = std::sqrt(DistanceSquared(me->GetPosition(), &me->ai.m_movePoint));
        // One unit of slack on either side of the range from 200, half the steering distance, to
        // the full 400.
        EXPECT_GE(d, 199.0f) << z;
        EXPECT_LE(d, 401.0f) << z;
        EXPECT_TRUE(std::isfinite(me->ai.m_movePoint.x));
    }
}

TEST_F(PathFollowingTest, ASoldierOrderedToAPointWalksItsPathAndArrivesOnce) {
    ASSERT_TRUE(LoadGraph(kLine));
    AIEntity* me = NewScriptedEntity({0, 0, 30});
    me->ai.m_goalPoint = RwV3d{1500, 0, 0};
    ASSERT_EQ(me->ai.FindAStarPathToPoint(0, 0, 0, 0, 1, 2, &me->ai.m_goalPath, 1000.0f, 0.0f, 0, 0, 1, 0), 1);
    me->ai.SetAIMode(AIMODE_GO_TO_POINT);
    me->ai.SelectModeDistance();
    EXPECT_EQ(me->ai.m_modeDistance, 125.0f);
    // 400 frames at 10 units allow 4000 units for a walk of about 1500, which takes some 150
    // frames. The lower bound of 100 catches an arrival reported far too early.
    const int frames = WalkFrames(me, 10.0f, 400);
    EXPECT_GT(frames, 100) << "1500 units at 10 a frame";
    EXPECT_EQ(CountPrinted("AStar_ArrivedATDestination"), 1);
    // The threshold of 0 in the request became 64, so the walk may end that far before the node.
    // The 80 leaves room for the last step.
    EXPECT_NEAR(me->GetPosition()->x, 1500.0f, 80.0f);
    Drain();
    me->ai.Update(1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_ArrivedATDestination"), 1) << "the walk is over";
}

TEST_F(PathFollowingTest, PathsWithoutOrBeyondTheirNodesAreLeftSilently) {
    ASSERT_TRUE(LoadGraph(kLine));
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    PathRequest empty;
    // The walk would start at entry length - 1, which does not exist for an empty path.
    empty.astar.pathLength = 0;
    me->ai.StartFollowingPath(&empty, 0);
    EXPECT_EQ(me->ai.m_activePath.cursor, 0) << "no node -1 is read";
    PathRequest beyond;
    beyond.astar.pathLength = 1;
    beyond.path[0] = 900;
    beyond.endPoint = RwV3d{1000, 0, 0};
    me->ai.StartFollowingPath(&beyond, 0);
    EXPECT_EQ(me->ai.m_activePath.cursor, 0) << "an entry past the node count ends the walk";
    // The mode is written directly because SetAIMode would start a path of its own. Only the
    // mode's handler is wanted here, with nothing to walk.
    me->ai.m_aiMode = AIMODE_GO_TO_POINT;
    me->ai.Update(1.0f);
    Drain();
    EXPECT_TRUE(Printed().empty());
}

TEST_F(PathFollowingTest, SerialsWrapPastZeroAndMinusOne) {
    // From -3 the first draw gives -2. The second would give -1 and then 0, both of which are
    // passed over, and so gives 1.
    AIData::sm_serialCounter = -3;
    EXPECT_EQ(AIData::NextSerial(), -2);
    EXPECT_EQ(AIData::NextSerial(), 1) << "-1 and 0 are skipped";
    // One more than the largest value has to wrap to the smallest. Signed overflow is undefined in
    // C++, so the counter must be raised as an unsigned number.
    AIData::sm_serialCounter = 0x7FFFFFFF;
    EXPECT_EQ(AIData::NextSerial(), static_cast<std::int32_t>(0x80000000u)) << "no signed overflow";
}

TEST_F(PathFollowingTest, TurningPostsTurnPastThirtyDegreesAndStopsAtFrameTimeZero) {
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    // Yaw is measured from +x toward +z, so this direction lies at about 168.7 degrees. That is
    // some 79 away from the yaw of 90 the character has, well past the limit of 30 for the
    // message.
    const RwV3d behind{-1, 0, 0.2f};
    for (int i = 0; i < 3; ++i) me->ai.TurnTowards(&behind, nullptr, 1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AIAction_Turn"), 3) << "every call";
    EXPECT_EQ(std::fabs(me->ai.OwnerTurnRate()), 6.0f) << "at most 6 a frame unit";
    // A fresh frame faces +z (yaw 90).
    const RwV3d near{std::cos(90.5f / 57.29578f), 0, std::sin(90.5f / 57.29578f)};
    // Half a degree is under both limits: no message is posted, and the rate is just what is left
    // of the turn divided by the frame time of 1.
    EXPECT_EQ(me->ai.TurnTowards(&near, nullptr, 1.0f), 0);
    Drain();
    EXPECT_EQ(CountPrinted("AIAction_Turn"), 3);
    EXPECT_NEAR(me->ai.OwnerTurnRate(), -0.5f, 1e-3f) << "reached in one frame, raising the yaw";

    me->ai.m_turnDir = RwV3d{1, 0, 0};
    me->ai.m_movePoint = RwV3d{0, 0, 500};
    me->ai.TurnAndMove(0.0f);
    EXPECT_EQ(me->ai.m_turnDir.x, 1.0f) << "frame time 0 turns nothing";
    // The steering point lies 90 degrees away from m_turnDir. One frame of length 1 covers 6 of
    // them, so the direction ends at 6 degrees.
    me->ai.TurnAndMove(1.0f);
    EXPECT_NEAR(std::atan2(me->ai.m_turnDir.z, me->ai.m_turnDir.x) * 57.29578f, 6.0f, 1e-3f);
}

// Contacts are written into the record by hand instead of coming from a move, so each test chooses
// exactly which slots are hit.
class AvoidanceTest : public PathFollowingTest {
protected:
    AIEntity* Me() {
        AIEntity* me = NewScriptedEntity({0, 0, 0});
        me->withRecord = true;
        ContactRecordReset(&me->record);
        me->SetState(0x20);
        return me;
    }
    void PutEntity(AIEntity* me, int slot, const RwV3d& at) {
        AIEntity* other = NewEntity(at);
        me->record.entities[slot].hit = 1;
        // Contact distances are kept squared: a person 80 units away is stored as 6400.
        me->record.entities[slot].distance = DistanceSquared(me->GetPosition(), &at);
        me->record.entities[slot].other = other->GetHandle();
    }
    // Looks along +x, the same way as the direction u that the tests pass beside it. The two have
    // to agree, or ahead would mean two different things in one call.
    RwMatrix Facing(AIEntity* me) {
        RwMatrix m;
        const RwV3d at{1, 0, 0};
        MatrixLookAt(&m, me->GetPosition(), &at);
        return m;
    }
};

TEST_F(AvoidanceTest, PeopleAheadAndOnBothSidesTurnAwayFromTheFrontOneUnblocked) {
    AIEntity* me = Me();
    // Slot 0 is ahead on +x, slots 1 and 2 are the sides on +z and -z. With neither side free,
    // what remains is to turn right round, which is why the heading is 180 degrees.
    PutEntity(me, 0, {80, 0, 0});
    PutEntity(me, 1, {0, 0, 80});
    PutEntity(me, 2, {0, 0, -80});
    me->ai.m_aiFlags = 0x800000;
    me->ai.m_pathBlocked = 1;
    const RwMatrix m = Facing(me);
    const RwV3d u{1, 0, 0};
    // Both start at 0 and are filled in by the call. AvoidEntities hands its rate and heading back
    // to the caller, unlike AvoidObstacles, whose rate is read from the owner.
    float rate = 0, heading = 0;
    EXPECT_EQ(me->ai.AvoidEntities(&me->record, &m, nullptr, &u, 0, 0, 1, &rate, &heading), 1);
    EXPECT_EQ(rate, -12.0f);
    EXPECT_NEAR(std::fabs(heading), 180.0f, 1e-3f) << "away from the front one";
    EXPECT_EQ(me->ai.m_pathBlocked, 0) << "reported unblocked";
}

TEST_F(AvoidanceTest, WithoutTheBlockingFlagNobodyBlocksAndEveryRunClearsTheBlock) {
    AIEntity* me = Me();
    const RwMatrix m = Facing(me);
    const RwV3d u{1, 0, 0};
    PutEntity(me, 0, {80, 0, 0});
    for (int w : {4, 5, 6}) {
        me->record.walls[w].hit = 1;
        me->record.walls[w].distance = 1.0f;
        me->record.walls[w].normal = RwV3d{-1, 0, 0};
    }
    // The same contacts are run twice with the block set by hand before each run. With 0x800000
    // the block stays, without it the run clears it.
    for (std::uint32_t flags : {0x800000u, 0u}) {
        me->ai.m_aiFlags = flags;
        me->ai.m_pathBlocked = 1;
        float rate = 0, heading = 0;
        me->ai.AvoidEntities(&me->record, &m, nullptr, &u, 0, 0, 1, &rate, &heading);
        EXPECT_EQ(me->ai.m_pathBlocked, flags ? 1 : 0) << std::hex << flags;
    }
    // An entity straight above: no NaN reaches the rate or the heading.
    me->ai.m_aiFlags = 0;
    me->record = ContactRecord{};
    ContactRecordReset(&me->record);
    // An offset straight up has no horizontal part, so dividing by the horizontal length would be
    // 0 / 0.
    PutEntity(me, 2, {0, 300, 0});
    float rate = 0, heading = 0;
    me->ai.AvoidEntities(&me->record, &m, nullptr, &u, 0, 0, 1, &rate, &heading);
    EXPECT_TRUE(std::isfinite(rate));
    EXPECT_TRUE(std::isfinite(heading));
}

TEST_F(AvoidanceTest, ObstacleRatesApplyOnlyBeyondSixDegreesAFrame) {
    AIEntity* me = Me();
    const RwMatrix m = Facing(me);
    const RwV3d u{1, 0, 0};
    me->ai.m_aiFlags = 0x1;
    // f is the frame time and rate the expected size of the turn rate. A rate of -1 marks the case
    // checked only against the limit: with f at 60 a quarter turn needs 90 / 60 = 1.5 degrees a
    // unit, under the 6 allowed.
    struct Case {
        std::vector<int> walls;
        RwV3d normal;
        float f;
        float rate;
    };
    // A wall ahead whose normal points back along the facing: the heading
    // is a quarter turn off; on both sides also (rate 12) and on one side
    // (24). With time to turn (f large) the heading is reached at once.
    const Case cases[] = {
        {{0}, {-1, 0, 0.01f}, 1.0f, 6.0f},  {{0, 1, 2}, {-1, 0, 0.01f}, 1.0f, 12.0f},
        {{0, 2}, {-1, 0, 0.01f}, 1.0f, 24.0f}, {{0}, {-1, 0, 0.01f}, 60.0f, -1.0f},
    };
    for (const Case& c : cases) {
        ContactRecordReset(&me->record);
        for (int w : c.walls) {
            me->record.walls[w].hit = 1;
            // Squared like the other contact distances, so the wall is 10 units away.
            me->record.walls[w].distance = 100.0f;
            me->record.walls[w].normal = c.normal;
        }
        // The rate is put back to 0 so that the value of the case before cannot satisfy this one.
        me->ai.SetOwnerTurnRate(0.0f);
        EXPECT_EQ(me->ai.AvoidObstacles(&me->record, &m, nullptr, &u, 0, 0, c.f, nullptr), 1);
        if (c.rate > 0)
            EXPECT_EQ(std::fabs(me->ai.OwnerTurnRate()), c.rate) << c.walls.size();
        else
            EXPECT_LE(std::fabs(me->ai.OwnerTurnRate()), 6.0f) << "reached within the frame";
    }
    // A rate other than 0 is set first, so that a call which wrote 0 would be noticed.
    me->ai.SetOwnerTurnRate(3.0f);
    EXPECT_EQ(me->ai.AvoidObstacles(&me->record, &m, nullptr, &u, 0, 0, 0.0f, nullptr), 0) << "f = 0 decides nothing";
    EXPECT_EQ(me->ai.OwnerTurnRate(), 3.0f);
}

// The last move's contacts are filed again by their direction from the
// facing the owner would take: a wall and a person met ahead lie to one side
// once it looks a quarter turn away, a far wall stays in the far ring, a
// wall too small to count and a person gone are dropped.
TEST_F(AvoidanceTest, ProbesAreFiledAgainFromTheFacingTheOwnerWouldTake) {
    AIEntity* me = Me();
    // Makes a triangle in the plane at x that reaches half units up, down and to the sides. The
    // distance is squared, so the wall at 50 has to come back as 2500 from whatever slot it is
    // filed in.
    auto wall = [&](int slot, float x, float half) {
        WallContactSlot& w = me->record.walls[slot];
        w.hit = 1;
        w.centre = RwV3d{0, 0, 0};
        w.closest = RwV3d{x, 0, 0};
        w.distance = x * x;
        w.normal = RwV3d{-1, 0, 0};
        w.vertices[0] = RwV3d{x, -half, -half};
        w.vertices[1] = RwV3d{x, half, 0};
        w.vertices[2] = RwV3d{x, -half, half};
    };
    wall(0, 50.0f, 100.0f);
    wall(4, 150.0f, 100.0f);
    wall(3, -60.0f, 5.0f);  // a post too small to count
    // This post stands behind the owner at x -60, so its normal has to point along +x to face the
    // owner.
    me->record.walls[3].normal = RwV3d{1, 0, 0};
    PutEntity(me, 0, {80, 0, 0});
    me->record.entities[0].atomicCentre = RwV3d{80, 0, 0};
    me->record.entities[0].queryCentre = RwV3d{0, 0, 0};
    // A handle that resolves to nobody.
    me->record.entities[3] = EntityContactSlot{1, 6400.0f, {-80, 0, 0}, {0, 0, 0}, 0x7F00FF01u};

    ContactRecord copy;
    const RwMatrix ahead = Facing(me);
    // Reads the owner's record and writes the result to copy. The record is passed again for the
    // second facing, so both results are filed from the same contacts.
    me->ai.ProbeObstacles(&ahead, &copy, &me->record);
    EXPECT_EQ(copy.walls[0].hit, 1) << "facing the way it met them";
    EXPECT_EQ(copy.walls[4].hit, 1);
    EXPECT_EQ(copy.entities[0].hit, 1);
    EXPECT_EQ(copy.walls[3].hit, 0) << "too small";
    EXPECT_EQ(copy.entities[3].hit, 0) << "gone";

    // Looking along +z puts everything met on +x a quarter turn to one side.
    RwMatrix away;
    const RwV3d z{0, 0, 1};
    MatrixLookAt(&away, me->GetPosition(), &z);
    me->ai.ProbeObstacles(&away, &copy, &me->record);
    EXPECT_EQ(copy.forward.z, 1.0f);
    EXPECT_EQ(copy.walls[0].hit, 0) << "nothing ahead now";
    EXPECT_EQ(copy.walls[4].hit, 0);
    EXPECT_EQ(copy.entities[0].hit, 0);
    // Which of slots 1 and 2 is the hit side is left open; the other one is 3 - side. What must
    // hold is that the near wall, the far wall and the person all land on the same side.
    const int side = copy.walls[1].hit ? 1 : 2;
    EXPECT_EQ(copy.walls[side].hit, 1);
    EXPECT_EQ(copy.walls[3 - side].hit, 0);
    EXPECT_FLOAT_EQ(copy.walls[side].distance, 2500.0f);
    EXPECT_EQ(copy.walls[kWallSlotsFar + side].hit, 1) << "the far one in the far ring";
    EXPECT_EQ(copy.walls[kWallSlotsFar + 3 - side].hit, 0);
    EXPECT_EQ(copy.entities[side].hit, 1) << "the person on the same side";
    EXPECT_EQ(copy.entities[side].other, me->record.entities[0].other);
    EXPECT_EQ(copy.walls[3 - side].distance, kContactEmptyDistance);
}

TEST_F(PathFollowingTest, SplinesStopLoopOrTurnBackAtTheirEnds) {
    InstallLineSpline();
    struct Case {
        int mode;
        int controlPoints;
        bool returns;
        int messages;
    };
    // Mode 0 stops at the end with one message, mode 1 starts again and mode 2 turns back, so
    // these two never return within the 600 steps. A single control point makes no segment: the
    // call returns at once and posts nothing.
    const Case cases[] = {{0, 5, true, 1}, {1, 5, false, 0}, {2, 5, false, 0}, {0, 1, true, 0}};
    for (const Case& c : cases) {
        g_splineEndMode = c.mode;
        g_splineControlPoints = c.controlPoints;
        Printed().clear();
        AIEntity* me = NewScriptedEntity({0, 0, 0});
        me->ai.m_driveSpline = kSpline;
        me->ai.SetAIMode(AIMODE_FOLLOW_SPLINE);
        me->ai.m_modeDistance = 75.0f;
        bool returned = false;
        float lowest = 1.0f;
        for (int i = 0; i < 600 && !returned; ++i) {
            // The character is put on its steering point before each step, so the parameter keeps
            // running without a walk being simulated.
            me->MoveTo(me->ai.m_movePoint);
            returned = me->ai.FollowSpline(1.0f, 75.0f, 0.0f) != 0;
            // The parameter is low at the start anyway. Leaving out the first 100 steps means that
            // a value under 0.5 can come only from a second round.
            if (i > 100) lowest = std::fmin(lowest, me->ai.m_driveSplineT);
        }
        Drain();
        EXPECT_EQ(returned, c.returns) << "mode " << c.mode << " points " << c.controlPoints;
        EXPECT_EQ(CountPrinted("SplinePath_ArrivedATDestination"), c.messages) << "mode " << c.mode;
        if (c.mode == 1) {
            EXPECT_LT(lowest, 0.5f) << "a loop starts again at 0";
        }
        if (c.mode == 2) {
            EXPECT_LT(me->ai.m_driveSplineStep, 0.3f);
        }
        me->ai.Detach();
    }
}

TEST_F(PathFollowingTest, StraightWalksArriveWhenNearOrPastAndFollowersHearOfMovedTargets) {
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    me->ai.m_goalPoint = RwV3d{1000, 0, 0};
    // This mode heads straight for m_goalPoint and asks for no path; the graph is loaded only for
    // the second half of the test.
    me->ai.SetAIMode(AIMODE_WALK_TO_GOAL);
    me->ai.Update(1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_ArrivedATDestination"), 0);
    me->MoveTo({1200, 0, 300});
    me->ai.Update(1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_ArrivedATDestination"), 1) << "past the point, though 360 away";

    ASSERT_TRUE(LoadGraph(kLine));
    AIEntity* follower = NewScriptedEntity({0, 0, 0});
    AIEntity* leader = NewEntity({1500, 0, 0});
    ASSERT_EQ(follower->ai.FindAStarPathToAIObj(leader, 0, 0, 0, 0, 1, 2, 1500.0f, 0.0f, 0, 0, 1, 0), 1);
    follower->ai.SetAIMode(AIMODE_FOLLOW_ENTITY_PATH);
    leader->MoveTo({1500, 0, 900});
    Printed().clear();
    // The follower is not moved here, and the leader stays 900 away from the end of the path. 90
    // frames of length 1 still give two messages, because the report is spaced out by 30 frames.
    for (int i = 0; i < 90; ++i) follower->ai.Update(1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_TargetMoved"), 2) << "once per 30 frames at most";
}

// With both the strafing step and the blocked-path check asked for, the
// cover walk (mode 5) runs only the strafing step, the path walk (2) and the
// walk to a moving entity (1) run both: the check alone clears the block of
// a path with nothing in its way.
TEST_F(PathFollowingTest, TheCoverWalkRunsOneOfTheStrafingStepAndTheBlockCheckThePathWalksBoth) {
    // The nodes lie on a diagonal because the probe is not run toward a steering point straight
    // along x or z, and this test needs it to run.
    ASSERT_TRUE(LoadGraph(R"(
node 1 0 0 0
node 2 500 0 500
node 3 1000 0 1000
node 4 1500 0 1500
link 1 2
link 2 3
link 3 4
)"));
    struct Case {
        int mode;
        std::uint32_t flags;
        int unblocked;  // the check ran
        bool turned;    // the strafing step ran
    };
    // In the flags 0x4 asks for the blocked-path check and 0x800000 for the strafing step. With
    // both set, the cover walk leaves the block as it is (0 messages) but turns; with 0x4 alone it
    // clears the block and does not turn.
    const Case cases[] = {
        {AIMODE_GO_TO_COVER, 0x800004, 0, true},        {AIMODE_GO_TO_COVER, 0x4, 1, false},
        {AIMODE_GO_TO_POINT, 0x800004, 1, true},        {AIMODE_FOLLOW_ENTITY_PATH, 0x800004, 1, true},
    };
    for (const Case& c : cases) {
        AIEntity* me = NewScriptedEntity({0, 0, 10});
        me->SetState(0x20);
        AIEntity* leader = NewEntity({1500, 0, 1500});
        me->ai.m_goalPoint = RwV3d{1500, 0, 1500};
        if (c.mode == AIMODE_GO_TO_COVER)
            ASSERT_EQ(me->ai.FindAStarPathToPoint(0, 0, 0, 0, 1, 2, &me->ai.m_coverPath, 1000.0f, 0.0f, 0, 0, 1, 0), 1);
        else if (c.mode == AIMODE_GO_TO_POINT)
            ASSERT_EQ(me->ai.FindAStarPathToPoint(0, 0, 0, 0, 1, 2, &me->ai.m_goalPath, 1000.0f, 0.0f, 0, 0, 1, 0), 1);
        else
            ASSERT_EQ(me->ai.FindAStarPathToAIObj(leader, 0, 0, 0, 0, 1, 2, 1500.0f, 0.0f, 0, 0, 1, 0), 1);
        // SetAIMode starts following the path that belongs to the mode, so the request has to be
        // made before it. The assertion on the cursor makes sure there is a path to walk.
        me->ai.SetAIMode(c.mode);
        ASSERT_GT(me->ai.m_activePath.cursor, 0) << c.mode;
        me->ai.m_aiFlags = c.flags;
        me->ai.m_pathBlocked = 1;
        me->ai.m_blockedWhileStrafing = 1;
        // Points away from the path, so any turn at all changes x from -1, which is how the
        // strafing step is recognised below.
        me->ai.m_turnDir = RwV3d{-1, 0, 0};
        Drain();
        // Messages from the request and the mode change are drained and thrown away, so the count
        // below belongs to the single handler call.
        Printed().clear();
        me->ai.RunModeHandler(c.mode, 1.0f);
        Drain();
        EXPECT_EQ(CountPrinted("AStar_PathUnBlocked"), c.unblocked) << c.mode << " " << std::hex << c.flags;
        EXPECT_EQ(me->ai.m_turnDir.x != -1.0f, c.turned) << c.mode << " " << std::hex << c.flags;
        me->ai.Detach();
    }
}

// The path to a vehicle's cover point stops (cursor 0) in the frame that
// reports the vehicle gone or its cover point invalid.
TEST_F(PathFollowingTest, APathToALostOrInvalidVehicleCoverPointStopsWithItsMessage) {
    ASSERT_TRUE(LoadGraph(kLine));
    struct Case {
        bool vehicle;
        bool valid;
        const char* message;
        int cursorAfter;  // -1: still walking
    };
    const Case cases[] = {
        {false, false, "VehicleCoverPointLost", 0},
        {true, false, "VehicleCoverPointInvalid", 0},
        {true, true, "VehicleCoverPointInvalid", -1},
    };
    for (const Case& c : cases) {
        // The service lambda captures nothing, and a static local can be used without a capture.
        // It is assigned on a line of its own because a static's initialiser would run for the
        // first case only.
        static bool s_valid;
        s_valid = c.valid;
        AIActorServices actors;
        actors.vehicleCoverPoint = [](GameEntity*, const VehicleCoverRef*, AIVehicleCoverRecord* out) {
            out->position = RwV3d{1500, 0, 0};
            // Bit 0x2 marks the cover point as valid. The service returns true either way, so an
            // invalid point is still one that was found.
            out->flags = s_valid ? 0x2u : 0u;
            return true;
        };
        SetAIActorServices(actors);
        AIEntity* me = NewScriptedEntity({0, 0, 10});
        AIEntity* truck = NewEntity({1500, 0, 100});
        me->ai.m_goalPoint = RwV3d{1500, 0, 0};
        ASSERT_EQ(me->ai.FindAStarPathToPoint(0, 0, 0, 0, 1, 2, &me->ai.m_vehicleCoverPath, 1000.0f, 0.0f, 0, 0, 1, 0), 1);
        // The other handle resolves to no entity, which is how a lost vehicle looks to the path.
        me->ai.m_currentVehicleCover.vehicle = c.vehicle ? truck->GetHandle() : 0x7F00FF01u;
        me->ai.m_currentVehicleCover.index = 0;
        me->ai.SetAIMode(AIMODE_PATH_TO_VEHICLE_COVER);
        const int before = me->ai.m_activePath.cursor;
        // The path must really be under way here, or a cursor of 0 after the update would prove
        // nothing.
        ASSERT_GT(before, 0);
        Printed().clear();
        me->ai.Update(1.0f);
        Drain();
        if (c.cursorAfter < 0) {
            EXPECT_EQ(CountPrinted(c.message), 0) << "valid";
            EXPECT_GT(me->ai.m_activePath.cursor, 0) << "still walking";
        } else {
            EXPECT_EQ(CountPrinted(c.message), 1) << c.message;
            EXPECT_EQ(me->ai.m_activePath.cursor, c.cursorAfter) << c.message << ": stopped in the same frame";
        }
        me->ai.Detach();
    }
}

TEST_F(PathFollowingTest, AimingAMountedWeaponTurnsTheTurretProportionallyOnlyWhenAligned) {
    static float s_input = 0.0f;
    static GameEntity* s_gun = nullptr;
    AIActorServices services;
    services.soldierRidden = [](GameEntity*) { return s_gun; };
    services.vehicleTurretIndex = [](GameEntity*) { return 0; };
    services.vehicleAdjustTurretTurn = [](GameEntity*, float input) {
        s_input = input;
        return 0;
    };
    SetAIActorServices(services);
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    s_gun = NewEntity({0, 0, 0});
    struct Case {
        float degrees;
        float input;
    };
    // The soldier faces +z; targets to one side by the angle.
    const Case cases[] = {{2.0f, 1.0f - std::cos(2.0f / 57.29578f)}, {10.0f, 1.0f}, {-10.0f, -1.0f}};
    for (const Case& c : cases) {
        // The soldier faces +z, so the sine gives x and the cosine gives z: an angle of 0 would be
        // straight ahead.
        AIEntity* target = NewEntity({1000.0f * std::sin(c.degrees / 57.29578f), 0, 1000.0f * std::cos(c.degrees / 57.29578f)});
        me->ai.SetTarget(target);
        me->ai.SetAIMode(AIMODE_AIM_MOUNTED_WEAPON);
        // Outside the range of inputs, so a frame that never reaches the turret callback fails the
        // comparison.
        s_input = 99.0f;
        me->ai.Update(1.0f);
        EXPECT_NEAR(std::fabs(s_input), std::fabs(c.input), 1e-4f) << c.degrees;
        EXPECT_EQ(s_input > 0.0f, c.input > 0.0f) << c.degrees;
    }
}

}  // namespace

namespace {

TEST_F(PathFollowingTest, AnAttackPositionOutsideTheDefendAreaChoosesNothing) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 -200 0 0
node 2 -300 0 100
node 3 600 0 0
link 1 2
link 2 3
)"));
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    AIEntity* target = NewEntity({600, 0, 0}, 2);
    me->ai.SetTarget(target);
    me->preferredRange = 1000.0f;
    // An area far off holds none of the candidates, then one round them all.
    me->ai.SetDefendAreaHere(RwV3d{5000, 0, 5000}, 100.0f, 0.0f, 0.0f);
    // A marker that is no node's position, so it shows whether the goal was written at all.
    me->ai.m_goalPoint = RwV3d{-5, -5, -5};
    EXPECT_EQ(me->ai.ChooseNextAttackPosition(), 0);
    EXPECT_EQ(me->ai.m_goalPoint.x, -5.0f) << "no stale goal is taken";
    me->ai.SetDefendAreaHere(RwV3d{0, 0, 0}, 5000.0f, 0.0f, 0.0f);
    // Neither soldier nor target has moved, so the candidates would be kept from the first call.
    // Clearing their target forces a new list under the new area.
    me->ai.m_attackCandidateTarget = 0;
    EXPECT_EQ(me->ai.ChooseNextAttackPosition(), 1) << "candidates behind the soldier";
    EXPECT_NE(me->ai.m_goalPoint.x, -5.0f);
}

TEST_F(PathFollowingTest, ASplineSampleOnTheSteeringPointStepsByTheSegment) {
    InstallLineSpline();
    // These globals outlast a test, and the one on end modes leaves a single control point behind.
    // Five points make the four segments counted on below.
    g_splineEndMode = 0;
    g_splineControlPoints = 5;
    AIEntity* me = NewScriptedEntity({0, 0, 0});
    me->ai.m_driveSpline = kSpline;
    me->ai.m_driveSplineT = 0.2f;
    // With four segments a step of 0.25 moves the parameter by 0.25 * 0.25 = 0.0625, from 0.2 to
    // 0.2625.
    me->ai.m_driveSplineStep = 0.25f;
    me->ai.m_driveSplineEnd = 1.0f;
    // The sample at t + 0.01 lies on the steering point: no division by
    // its zero distance.
    me->ai.m_movePoint = RwV3d{210, 0, 0};
    me->ai.m_moveDir = RwV3d{-1, 0, 0};
    EXPECT_EQ(me->ai.FollowSpline(1.0f, 75.0f, 0.0f), 0);
    EXPECT_NEAR(me->ai.m_driveSplineT, 0.2f + 0.25f * 0.25f, 1e-5f) << "one segment (1/4) times the step factor";
    EXPECT_TRUE(std::isfinite(me->ai.m_movePoint.x));
}

}  // namespace

namespace {

// Mode 47: a soldier alerted by a grenade takes the short directional path
// away from it (5 entries over 5 units: the first node on the way) and
// walks it as mode 46; without a grenade, or when it is no soldier, only
// the mode is set.
TEST_F(PathFollowingTest, AGrenadeEscapeTakesTheShortPathAwayFromTheGrenade) {
    ASSERT_TRUE(LoadGraph(kLine));
    static RwV3d s_grenade{0, 0, 0};
    static bool s_alerted = false;
    AIActorServices services;
    services.soldierThreateningGrenade = [](GameEntity*) -> const RwV3d* { return s_alerted ? &s_grenade : nullptr; };
    SetAIActorServices(services);

    // The nearest node is node 2 at 500. Running east from there, the first node is node 3 at
    // 1000, which already exceeds the 5 units asked for.
    AIEntity* me = NewScriptedEntity({520, 0, 0});
    s_alerted = false;
    // The answer is 0 with and without a grenade, so the path length is what tells the two apart.
    EXPECT_EQ(me->ai.SetAIMode(AIMODE_ESCAPE_GRENADE), 0);
    EXPECT_EQ(me->ai.m_aiMode, AIMODE_ESCAPE_GRENADE);
    EXPECT_EQ(me->ai.m_wanderPath.astar.pathLength, 0) << "no grenade, no path";

    s_alerted = true;
    s_grenade = RwV3d{300, 0, 0};  // west of it: it runs east
    EXPECT_EQ(me->ai.SetAIMode(AIMODE_ESCAPE_GRENADE), 0);
    EXPECT_EQ(me->ai.m_aiMode, AIMODE_ESCAPE_GRENADE);
    const int length = me->ai.m_wanderPath.astar.pathLength;
    ASSERT_GE(length, 1);
    EXPECT_LE(length, 5);
    const PathGraphNode* last = PathGraph::GetNode(me->ai.m_wanderPath.path[0]);
    ASSERT_NE(last, nullptr);
    EXPECT_GT(last->position.x, 520.0f) << "away from the grenade";
    EXPECT_GT(me->ai.m_activePath.cursor, -1) << "followed at once";
    EXPECT_GT(me->ai.m_movePoint.x, 520.0f);

    AIEntity* crate = NewScriptedEntity({520, 0, 0});
    // The alert is still on and the place is the same, so the changed kind word is the only reason
    // why no path is built.
    crate->SetKindWord(0x100);
    crate->ai.SetAIMode(AIMODE_ESCAPE_GRENADE);
    EXPECT_EQ(crate->ai.m_wanderPath.astar.pathLength, 0) << "only soldiers run from grenades";
}

}  // namespace

namespace {

// The attack-position candidates are kept while both the soldier and its
// target stay within 300 of where the list was made: the cursor moves on;
// beyond it the list is made again and the cursor starts over.
TEST_F(PathFollowingTest, AttackCandidatesAreKeptWhileBothStayWithin300) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 -200 0 0
node 2 -300 0 100
node 3 -400 0 0
node 4 -300 0 -100
link 1 2
link 2 3
link 3 4
)"));
    // The candidates lie behind the soldier, away from its target.
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    AIEntity* target = NewEntity({600, 0, 0}, 2);
    me->ai.SetTarget(target);
    me->preferredRange = 1000.0f;
    struct Case {
        RwV3d owner, target;
        int cursor;
    };
    // Distances count from where the list was made, not from the call before. The third case is
    // 299 away in the ground plane; with its height of 50 it would be 303 and the list would be
    // remade. The fourth makes a new list at x 301, so in the fifth it is the target alone, 301
    // off, that calls for another.
    const Case cases[] = {
        {{0, 0, 0}, {600, 0, 0}, 0},      // made
        {{299, 0, 0}, {600, 0, 0}, 1},    // kept
        {{0, 0, 0}, {600, 50, 299}, 2},   // kept: heights do not count
        {{301, 0, 0}, {600, 0, 0}, 0},    // made again
        {{301, 0, 0}, {600, 0, 301}, 0},  // and again
    };
    for (const Case& c : cases) {
        me->MoveTo(c.owner);
        target->MoveTo(c.target);
        EXPECT_EQ(me->ai.ChooseNextAttackPosition(), 1);
        EXPECT_EQ(me->ai.m_attackCandidateCursor, c.cursor) << c.owner.x << " " << c.target.z;
    }
}

}  // namespace

namespace {

// Starting a path with the shortcut takes the farthest entry in clear
// sight, but none more than 150 above or below the walker: the goal within
// 150 is walked to as the final point at once; one beyond it is reached
// through the middle node, passed as soon as the goal is in sight.
TEST_F(PathFollowingTest, TheShortcutSkipsNodesMoreThan150AboveOrBelow) {
    struct Case {
        float goalHeight;
        int finalPoint;
    };
    // The limit includes 150 itself and works both ways, as the last case shows for a goal below
    // the walker.
    const Case cases[] = {{140.0f, 1}, {150.0f, 1}, {160.0f, 0}, {-160.0f, 0}};
    for (const Case& c : cases) {
        const std::string graph = "node 1 0 0 0\nnode 2 300 0 0\nnode 3 600 " + std::to_string(c.goalHeight) +
                                  " 0\nlink 1 2\nlink 2 3\n";
        ASSERT_TRUE(LoadGraph(graph.c_str()));
        AIEntity* me = NewScriptedEntity({0, 0, 0});
        PathRequest r;
        r.astar.pathLength = 3;
        // The graph keeps its nodes in its own order: the entries by place,
        // the goal first.
        const float places[3] = {600.0f, 300.0f, 0.0f};
        for (int e = 0; e < 3; ++e) {
            // A -1 marks a place with no node and makes the assertion below fail before the path
            // is used. The exact comparison of x works because the places are small whole numbers,
            // which a float holds exactly.
            r.path[e] = -1;
            for (int i = 0; i < PathGraph::NodeCount(); ++i) {
                const PathGraphNode* n = PathGraph::GetNode(i);
                if (n && n->position.x == places[e]) r.path[e] = static_cast<std::int16_t>(i);
            }
            ASSERT_GE(r.path[e], 0) << places[e];
        }
        r.endPoint = RwV3d{600, c.goalHeight, 0};
        me->ai.StartFollowingPath(&r, 1);
        // The cursor is 1 in all cases, so finalPoint is what tells a walk straight to the goal
        // from one through the middle node.
        EXPECT_EQ(me->ai.m_activePath.cursor, 1) << c.goalHeight;
        EXPECT_EQ(me->ai.m_activePath.finalPoint, c.finalPoint) << c.goalHeight;
    }
}

}  // namespace
