// The AI's driving of vehicles and tanks: the steering controllers, the
// speed matching behind a leader, the gun aiming, the attack and the flank
// search, and the mode handlers, against a recording vehicle.

#include "ai/ai_script_fixture.h"

#include "ai/services/ai_actor_services.h"
#include "ai/services/ai_spline_services.h"
#include "ai/vehicles/ai_vehicle_services.h"
#include "core/math_routines.h"
#include "platform/rw/rw_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// What the AI told the vehicle, and what the vehicle answers.
struct RecordedAiVehicleModes {
    // The value -99, and -1 for the brake, mean that no command has arrived. Tests use them to
    // tell a command of 0 from no command at all.
    float throttle = -99.0f, steering = -99.0f, turret = -99.0f, gun = -99.0f;
    int brake = -1;
    int steeringCalls = 0;
    float speed = 0.0f;
    float turretYaw = 0.0f, gunPitch = 0.0f;
    bool hasMain = true, hasSecondary = true;
    RwMatrix main{}, secondary{};
    bool aimed = false;
    bool fireAccepted = true;
    std::vector<int> fired;
    float rangeNear = 1000.0f;
    int turretIndex = 2;
};
// Shared by the service functions, which capture nothing and so need a global to write to. SetUp
// replaces it before each test, and some tests replace it again between their cases.
RecordedAiVehicleModes g;

// Commands are written into g, and questions are answered from it, so a test sets the vehicle's
// state there and then reads what the AI did with it.
AIVehicleServices RecordingServices() {
    AIVehicleServices s;
    s.setThrottle = [](GameEntity*, float t) { g.throttle = t; };
    s.setSteering = [](GameEntity*, float v) {
        g.steering = v;
        ++g.steeringCalls;
    };
    s.setBrake = [](GameEntity*, int on) { g.brake = on; };
    s.signedSpeed = [](GameEntity*) { return g.speed; };
    s.turnTurret = [](GameEntity*, float r) { g.turret = r; };
    s.tiltGun = [](GameEntity*, float r) { g.gun = r; };
    s.turretYaw = [](GameEntity*) { return g.turretYaw; };
    s.gunPitch = [](GameEntity*) { return g.gunPitch; };
    // Weapon 0 has the main gun's matrix and weapon 2 the secondary's. For any other weapon, or a
    // gun marked absent, the answer is false and the output is left as it was.
    s.firePointMatrix = [](GameEntity*, int weapon, RwMatrix* out) {
        if (weapon == 0 && g.hasMain) *out = g.main;
        else if (weapon == 2 && g.hasSecondary) *out = g.secondary;
        else return false;
        return true;
    };
    s.isAimedAtTarget = [](GameEntity*, int) { return g.aimed; };
    s.fireWeapon = [](GameEntity*, int weapon, const RwV3d*) {
        // The attempt is recorded even when the shot is refused, so the list counts tries, while
        // the returned value tells the AI whether the shot left.
        g.fired.push_back(weapon);
        return g.fireAccepted;
    };
    s.aiRangeNear = [](GameEntity*) { return g.rangeNear; };
    return s;
}

// A gun at the origin pointing along the direction.
RwMatrix GunAlong(const RwV3d& at, const RwV3d& position = {0, 0, 0}) {
    // Only the position and the forward axis are meaningful. The right and up axes stay those of
    // the identity and are not turned to match.
    RwMatrix m{};
    MatrixIdentity(&m, &position);
    RwV3d d = at;
    Vec3Normalize(&d);
    m.at = d;
    return m;
}

float Deg(float d) { return d * 3.14159265f / 180.0f; }

class VehicleModesTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        // The services are global, so the ones in place are saved here and put back in TearDown;
        // otherwise the recording functions would still be installed in later tests.
        m_savedVehicles = GetAIVehicleServices();
        m_savedActors = GetAIActorServices();
        m_savedSplines = GetAISplineServices();
        g = RecordedAiVehicleModes{};
        // A fresh record has all-zero matrices, which point nowhere. Both guns are therefore laid
        // along +z, the way a new vehicle faces.
        g.main = GunAlong({0, 0, 1});
        g.secondary = GunAlong({0, 0, 1});
        SetAIVehicleServices(RecordingServices());
        // Starts from a copy of the existing actor services and replaces a single function, so the
        // others keep working for the base fixture.
        AIActorServices actors = m_savedActors;
        actors.vehicleTurretIndex = [](GameEntity*) { return g.turretIndex; };
        SetAIActorServices(actors);
    }
    void TearDown() override {
        SetAIVehicleServices(m_savedVehicles);
        SetAIActorServices(m_savedActors);
        SetAISplineServices(m_savedSplines);
        ScriptedAITest::TearDown();
    }

    AIEntity* NewVehicle(const RwV3d& at, bool tank) {
        AIEntity* e = NewScriptedEntity(at, 1);
        e->isSoldier = false;
        e->isVehicle = true;
        e->isTank = tank;
        return e;
    }
    AIEntity* NewTarget(const RwV3d& at, bool seen = true) {
        AIEntity* t = NewScriptedEntity(at, 2);
        return t;
    }
    static void Aim(AIEntity* tank, AIEntity* target, bool seen) {
        // Sets the target and its sight bits directly, without waiting for perception. If the
        // record is missing, the ASSERT returns from this helper only, and the calling test goes
        // on.
        tank->ai.m_target = target->GetHandle();
        TargetRecord* r = tank->ai.GetTargetRecord(target);
        ASSERT_NE(r, nullptr);
        r->sightBits = seen ? static_cast<std::uint32_t>(eSightVisible) : 0u;
        tank->ai.m_useLastKnown = 0;
    }
    // Pitches the entity's nose by the angle (negative: down).
    static void Pitch(AIEntity* e, float degrees) {
        // A positive rotation about +x carries +z towards -y, which is nose down, so the angle is
        // negated to make positive mean up. Combining before the existing transform turns the
        // entity about its own axis.
        const RwV3d right{1, 0, 0};
        RwFrameRotate(e->GetRootFrame(), &right, -degrees, rwCOMBINEPRECONCAT);
    }

private:
    AIVehicleServices m_savedVehicles;
    AIActorServices m_savedActors;
    AISplineServices m_savedSplines;
};

// The last three arguments weight the error, its sum over stored frames and its change. In the
// first frame the error goes from 0 to 1, giving 2 + 32 = 34. In the second the change is 0 and
// four stored pairs hold the error 1, giving 2 + 0.4 x 4 = 3.6.
TEST_F(VehicleModesTest, TheControllersTermsKeepThePreviousErrorInEveryStoredPair) {
    AIEntity* me = NewVehicle({0, 0, 0}, false);
    // A point 90 degrees aside: error 1 each frame.
    EXPECT_FLOAT_EQ(me->ai.SteeringError(1.0f, 1.0f, 2.0f, 0.4f, 32.0f), 34.0f);
    EXPECT_FLOAT_EQ(me->ai.SteeringError(1.0f, 1.0f, 2.0f, 0.4f, 32.0f), 3.6f);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(me->ai.m_steerHistory[k][0], 1.0f) << k;
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    // The same course with the larger weights: 8 + 128 = 136 and then 8 + 1.6 x 4 = 14.4.
    EXPECT_FLOAT_EQ(tank->ai.SteeringError(1.0f, 1.0f, 8.0f, 1.6f, 128.0f), 136.0f);
    EXPECT_FLOAT_EQ(tank->ai.SteeringError(1.0f, 1.0f, 8.0f, 1.6f, 128.0f), 14.4f);
    // A frame of no length, or a NaN one, has no derivative.
    AIEntity* other = NewVehicle({0, 0, 0}, false);
    // Only the proportional part remains, 2 x 1 here and 2 x 0.5 below. Dividing the change by a
    // frame time of 0 would otherwise make the result infinite.
    EXPECT_FLOAT_EQ(other->ai.SteeringError(1.0f, 0.0f, 2.0f, 0.4f, 32.0f), 2.0f);
    EXPECT_FLOAT_EQ(other->ai.SteeringError(0.5f, -1.0f, 2.0f, 0.4f, 32.0f), 1.0f);
    EXPECT_TRUE(std::isfinite(other->ai.SteeringError(0.5f, std::nanf(""), 2.0f, 0.4f, 32.0f)));
}

// The calls share one vehicle on purpose: the reversing latch set by one point decides how the
// next is approached, so their order matters.
TEST_F(VehicleModesTest, AVehicleCreepsTowardAPointAsideAndBacksUpToOneBehind) {
    AIEntity* me = NewVehicle({0, 0, 0}, false);
    RwV3d axis;
    float steer = 0, throttle = 0;
    const RwV3d aside{1000, 0, 0};
    ASSERT_TRUE(me->ai.SteerVehicle(me, &axis, &steer, &throttle, &aside, 1.0f));
    EXPECT_EQ(steer, 1.0f) << "34, clamped";
    EXPECT_FLOAT_EQ(throttle, 0.1f);
    EXPECT_GT(axis.y, 0.0f);
    EXPECT_EQ(me->ai.m_reversing, 0);

    const RwV3d behind{0, 0, -1000};
    ASSERT_TRUE(me->ai.SteerVehicle(me, &axis, &steer, &throttle, &behind, 1.0f));
    EXPECT_FLOAT_EQ(throttle, -0.1f);
    EXPECT_EQ(me->ai.m_reversing, 1);
    // Rolling backwards the wheel is mirrored; a point aside keeps the
    // latch and backs on.
    g.speed = -3.0f;
    const RwV3d behindLeft{-300, 0, -1000};
    ASSERT_TRUE(me->ai.SteerVehicle(me, &axis, &steer, &throttle, &behindLeft, 1.0f));
    EXPECT_LT(steer, 0.0f) << "the wheel turns the other way";
    // The same point gave +0.1 at the start of the test. It gives -0.1 now because the latch is
    // set, and a point aside is not enough to release it.
    ASSERT_TRUE(me->ai.SteerVehicle(me, &axis, &steer, &throttle, &aside, 1.0f));
    EXPECT_FLOAT_EQ(throttle, -0.1f);
    EXPECT_EQ(me->ai.m_reversing, 1);
    // Straight ahead with little to steer ends it.
    g.speed = 10.0f;
    const RwV3d ahead{0, 0, 1000};
    // The error drops from 1 to 0 in the first of these frames, and the change term then dominates
    // the steering. Further frames let it settle, so that the latch can be released and full
    // throttle returns.
    for (int i = 0; i < 3; ++i) me->ai.SteerVehicle(me, &axis, &steer, &throttle, &ahead, 1.0f);
    EXPECT_EQ(me->ai.m_reversing, 0);
    EXPECT_FLOAT_EQ(throttle, 1.0f);
}

TEST_F(VehicleModesTest, AFastVehicleGetsATighterBandAndCoastsInTurns) {
    // The second frame on one point steers by 3.6 x the error: 0.0625.
    const float angle = std::acos(1.0f - 0.0625f / 3.6f);
    const RwV3d point{std::sin(angle) * 1000.0f, 0, std::cos(angle) * 1000.0f};
    struct Case {
        float speed, throttle;
    } cases[] = {{10.0f, 0.75f}, {30.0f, 0.5f}, {60.0f, 0.0f}};
    for (const Case& c : cases) {
        // A new vehicle per row gives each one an empty error history. The first call fills it and
        // steers hard because of the jump from 0; the second, checked below, has no change term
        // left.
        AIEntity* me = NewVehicle({0, 0, 0}, false);
        g.speed = c.speed;
        RwV3d axis;
        float steer, throttle;
        me->ai.SteerVehicle(me, &axis, &steer, &throttle, &point, 1.0f);
        ASSERT_TRUE(me->ai.SteerVehicle(me, &axis, &steer, &throttle, &point, 1.0f));
        EXPECT_NEAR(steer, 0.0625f, 1e-4f) << c.speed;
        EXPECT_NEAR(throttle, c.throttle, 1e-3f) << c.speed;
    }
}

// Steering needs a horizontal direction both to the point and along the nose. A point straight
// above lacks the first and a nose pitched by 90 degrees lacks the second, so the calls return
// false.
TEST_F(VehicleModesTest, APointStraightAboveOrAVerticalNoseSteersNothing) {
    AIEntity* me = NewVehicle({0, 0, 0}, false);
    // The odd starting values prove that a failed call leaves the caller's steering and throttle
    // untouched.
    RwV3d axis{7, 7, 7};
    float steer = 7, throttle = 7;
    const RwV3d above{0, 500, 0};
    EXPECT_FALSE(me->ai.SteerVehicle(me, &axis, &steer, &throttle, &above, 1.0f));
    EXPECT_FALSE(me->ai.SteerTank(me, &axis, &steer, &throttle, &above, 1.0f));
    Pitch(me, 90.0f);
    const RwV3d ahead{0, 0, 1000};
    EXPECT_FALSE(me->ai.SteerTank(me, &axis, &steer, &throttle, &ahead, 1.0f));
    EXPECT_EQ(steer, 7.0f);
    EXPECT_EQ(throttle, 7.0f);
}

// The gap along z is compared with the formation distance of 1000: 900 is too close, 1100 is
// within the band and 3000 is far behind.
TEST_F(VehicleModesTest, AFollowerMatchesItsLeadersSpeedOrBrakesBehindIt) {
    AIEntity* me = NewVehicle({0, 0, 0}, false);
    AIEntity* leader = NewVehicle({0, 0, 900}, false);
    leader->velocity = RwV3d{0, 0, 20};
    me->ai.m_faceEntity = leader->GetHandle();
    me->ai.m_formationDistance = 1000.0f;
    // Too close while rolling forwards: back off in proportion.
    g.speed = 5.0f;
    me->ai.MatchLeaderSpeed(me, 1.0f);
    EXPECT_NEAR(g.throttle, -0.5f, 1e-5f);
    // Too close standing: hold.
    g.speed = 0.0f;
    me->ai.MatchLeaderSpeed(me, 1.0f);
    EXPECT_EQ(g.throttle, 0.0f);
    EXPECT_EQ(g.brake, 1);
    // In the band: the leader's share of the top speed seen.
    leader->MoveTo({0, 0, 1100});
    // The leader moves at 20 and the highest speed seen is 40, so the throttle is 0.8 x 20 / 40 =
    // 0.4. With a highest speed of 0 the quotient is replaced by 1e30, carrying the sign of the
    // requested throttle.
    me->ai.m_maxSpeedSeen = 40.0f;
    me->ai.MatchLeaderSpeed(me, 0.8f);
    EXPECT_FLOAT_EQ(g.throttle, 0.4f);
    // Before any speed was seen the quotient is huge, for the vehicle to clamp.
    me->ai.m_maxSpeedSeen = 0.0f;
    me->ai.MatchLeaderSpeed(me, 0.8f);
    EXPECT_EQ(g.throttle, 1e30f);
    me->ai.MatchLeaderSpeed(me, -0.8f);
    EXPECT_EQ(g.throttle, -1e30f);
    // Far behind, with the path leading away from the leader: stop; else as it is.
    leader->MoveTo({0, 0, 3000});
    me->ai.m_movePoint = RwV3d{0, 0, -500};
    // Restores the mark for no command. Without it, the 0 expected first and the untouched value
    // expected second could be left over from an earlier call.
    g.throttle = -99.0f;
    me->ai.MatchLeaderSpeed(me, 1.0f);
    EXPECT_EQ(g.throttle, 0.0f);
    me->ai.m_movePoint = RwV3d{0, 0, 500};
    g.throttle = -99.0f;
    me->ai.MatchLeaderSpeed(me, 1.0f);
    EXPECT_EQ(g.throttle, -99.0f);
}

// The three modes are taken through the same stages: drive while the end is 5000 away, stand when
// halted, and finish once the end is nearer than the threshold of 100.
TEST_F(VehicleModesTest, ThePathModesDriveHaltAndReportArrival) {
    for (int mode : {AIMODE_VEHICLE_GO_TO_POINT, AIMODE_VEHICLE_PURSUE, AIMODE_TANK_GO_TO_POINT}) {
        Printed().clear();
        g = RecordedAiVehicleModes{};
        AIEntity* me = NewVehicle({0, 0, 0}, mode == AIMODE_TANK_GO_TO_POINT);
        me->ai.m_aiMode = mode;
        me->ai.m_movePoint = RwV3d{0, 0, 1000};
        me->ai.m_activePath.cursor = 2;
        me->ai.m_activePath.finalPoint = 1;
        me->ai.m_activePath.endPoint = RwV3d{0, 0, 5000};
        me->ai.m_activePath.arrivalThreshold = 100.0f;
        me->ai.RunModeHandler(mode, 1.0f);
        EXPECT_FLOAT_EQ(g.throttle, 1.0f) << mode;
        me->ai.m_vehicleHalt = 1;
        me->ai.RunModeHandler(mode, 1.0f);
        EXPECT_EQ(g.throttle, 0.0f) << mode;
        EXPECT_EQ(g.brake, 1) << mode;
        // At 50 the end lies within the threshold, so the path is closed by setting its cursor to
        // 0, even though the vehicle is still halted. Two runs follow and yield a single arrival
        // message.
        me->ai.m_activePath.endPoint = RwV3d{0, 0, 50};
        me->ai.RunModeHandler(mode, 1.0f);
        EXPECT_EQ(me->ai.m_activePath.cursor, 0) << mode;
        me->ai.RunModeHandler(mode, 1.0f);
        Drain();
        EXPECT_EQ(CountPrinted("AStar_ArrivedATDestination"), 1) << mode;
    }
}

TEST_F(VehicleModesTest, AVehicleAfterAnEntityLosesItOrHearsItMoved) {
    AIEntity* me = NewVehicle({0, 0, 0}, false);
    AIEntity* other = NewVehicle({0, 0, 3000}, false);
    me->ai.m_aiMode = AIMODE_VEHICLE_FOLLOW_ENTITY;
    me->ai.m_activePath.cursor = 2;
    me->ai.m_activePath.finalPoint = 1;
    // The path ends at 1500 while the entity it follows stands at 3000, so the entity counts as
    // having moved away from the end of the path.
    me->ai.m_activePath.endPoint = RwV3d{0, 0, 1500};
    me->ai.m_activePath.endEntity = other->GetHandle();
    // The message comes once in 61 frames, not in each of them, so the check is paced by a timer.
    // The path stays active meanwhile, as its cursor shows.
    for (int i = 0; i < 61; ++i) me->ai.RunModeHandler(AIMODE_VEHICLE_FOLLOW_ENTITY, 1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_TargetMoved"), 1);
    EXPECT_EQ(me->ai.m_activePath.cursor, 2);
    // With the entity's handle cleared there is nothing left to follow. One run is enough to
    // report the loss and close the path.
    me->ai.m_activePath.endEntity = 0;
    me->ai.RunModeHandler(AIMODE_VEHICLE_FOLLOW_ENTITY, 1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_LostFollowTarget"), 1);
    EXPECT_EQ(me->ai.m_activePath.cursor, 0);
}

TEST_F(VehicleModesTest, ASplineDriveStopsAtTheEndOfAnOpenSplineButNeverOfALoop) {
    AISplineServices splines;
    splines.getPointAt = [](SplinePath*, float, RwV3d* out, const RwMatrix*) { *out = RwV3d{0, 0, 500}; };
    splines.controlPoints = [](SplinePath*) { return 2; };
    // Static, so that the function below can read it without capturing anything.
    static int endMode;
    splines.endMode = [](SplinePath*) { return endMode; };
    SetAISplineServices(splines);
    // The spline functions above ignore their path argument, so any address that is not null will
    // do as a spline.
    SplinePath* spline = reinterpret_cast<SplinePath*>(&endMode);
    struct Case {
        int mode;
        int stops;
    } cases[] = {{0, 1}, {2, 1}, {1, 0}, {3, 0}};
    for (const Case& c : cases) {
        endMode = c.mode;
        AIEntity* me = NewVehicle({0, 0, 0}, false);
        me->ai.m_driveSpline = spline;
        // Places the drive right at the end of its range. End modes 0 and 2 then finish the drive,
        // while 1 and 3 belong to loops and carry on.
        me->ai.m_driveSplineT = 1.0f;
        me->ai.m_driveSplineEnd = 1.0f;
        me->ai.m_movePoint = RwV3d{0, 0, 500};
        me->ai.m_moveDir = RwV3d{0, 0, 1};
        me->ai.m_moveGoal = RwV3d{0, 0, 150};
        me->ai.m_aiFlags |= 0x8000000;
        g.speed = 10.0f;
        me->ai.RunModeHandler(AIMODE_VEHICLE_SPLINE, 1.0f);
        EXPECT_EQ(me->ai.m_splineDriveDone, c.stops) << c.mode;
        // Once done it brakes until it all but stands.
        me->ai.RunModeHandler(AIMODE_VEHICLE_SPLINE, 1.0f);
        if (c.stops) {
            EXPECT_EQ(g.brake, 1) << c.mode;
            EXPECT_EQ(g.throttle, 0.0f) << c.mode;
            // At 0.5 the vehicle counts as standing, and the done mark is taken back to 0. At the
            // speed of 10 used before, it kept braking with the mark still set.
            g.speed = 0.5f;
            me->ai.RunModeHandler(AIMODE_VEHICLE_SPLINE, 1.0f);
            EXPECT_EQ(me->ai.m_splineDriveDone, 0) << c.mode;
        } else {
            EXPECT_GT(g.throttle, 0.0f) << c.mode;
        }
    }
}

// The point lies straight ahead, so steering costs no throttle and the result is the slope factor
// alone. Only a lowered nose reduces it: -10 degrees leaves 0.75 and -35 leaves 0.1, while 20
// degrees up keeps 1.
TEST_F(VehicleModesTest, ATankEasesOffNoseDownAndLeadsWithItsTailBackingUp) {
    struct Case {
        float pitch, factor;
    } cases[] = {{-35.0f, 0.1f}, {-20.0f, 0.25f}, {-10.0f, 0.75f}, {-2.0f, 1.0f}, {20.0f, 1.0f}};
    for (const Case& c : cases) {
        AIEntity* tank = NewVehicle({0, 0, 0}, true);
        Pitch(tank, c.pitch);
        const RwV3d ahead{0, 0, 1000};
        RwV3d axis;
        float steer, throttle;
        ASSERT_TRUE(tank->ai.SteerTank(tank, &axis, &steer, &throttle, &ahead, 1.0f)) << c.pitch;
        EXPECT_NEAR(throttle, c.factor, 1e-5f) << c.pitch;
    }
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    // With this flag the tail is what points at the goal. A point straight behind therefore needs
    // no steering and is approached at full reverse.
    tank->ai.m_aiFlags |= 0x10000;
    const RwV3d behind{0, 0, -1000};
    RwV3d axis;
    float steer, throttle;
    ASSERT_TRUE(tank->ai.SteerTank(tank, &axis, &steer, &throttle, &behind, 1.0f));
    EXPECT_FLOAT_EQ(throttle, -1.0f);
    EXPECT_FLOAT_EQ(steer, 0.0f);
}

// Here u is the cosine of the angle between barrel and aim. At 1000, a u of 0.98, about 11
// degrees, counts as not aimed at all; at 600 it gives 0.67, and at 300 even 60 degrees counts in
// full.
TEST_F(VehicleModesTest, TheMainGunCountsAsAimedCloserInAndTheSecondaryByItsOwnBand) {
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    struct Case {
        float distance, u, alignment;
    } cases[] = {{600.0f, 0.98f, 0.67f}, {300.0f, 0.5f, 1.0f}, {1000.0f, 0.995f, 0.5f}, {1000.0f, 0.98f, 0.0f}};
    for (const Case& c : cases) {
        const float a = std::acos(c.u);
        g.main = GunAlong({std::sin(a), 0, std::cos(a)});
        const RwV3d aim{0, 0, c.distance};
        RwV3d axis, muzzle;
        float alignment, targetPitch, gunPitch;
        ASSERT_TRUE(tank->ai.AimMainGun(tank, &aim, &axis, &alignment, &targetPitch, &gunPitch, &muzzle, c.distance));
        EXPECT_NEAR(alignment, c.alignment, 0.01f) << c.distance << " " << c.u;
        EXPECT_NEAR(targetPitch, 0.0f, 1e-6f);
    }
    // A cosine of 0.9 is about 26 degrees off, yet it still gives half alignment, so the secondary
    // gun's band is much wider than the main gun's at long range.
    g.secondary = GunAlong({std::sin(std::acos(0.9f)), 0, 0.9f});
    const RwV3d aim{0, 0, 300};
    RwV3d axis;
    float alignment;
    ASSERT_TRUE(tank->ai.AimSecondaryGun(tank, &aim, &axis, &alignment));
    EXPECT_NEAR(alignment, 0.5f, 1e-4f);
    // No gun, or an aim straight down the muzzle's vertical, aims nothing.
    g.hasMain = false;
    float tp, gp;
    EXPECT_FALSE(tank->ai.AimMainGun(tank, &aim, &axis, &alignment, &tp, &gp, nullptr, 300.0f));
    g.hasMain = true;
    // Brings the gun back level, so the failure below comes from the aim alone: a point straight
    // above the muzzle has no horizontal direction.
    g.main = GunAlong({0, 0, 1});
    const RwV3d above{0, 400, 0};
    EXPECT_FALSE(tank->ai.AimMainGun(tank, &above, &axis, &alignment, &tp, &gp, nullptr, 400.0f));
}

// Turret and gun both turn at 0.2 per degree, limited to 1. A yaw of 357 is 3 degrees short of a
// full circle, so it turns forward at 0.6; 200 also goes on forward, and 100 goes back. A pitch of
// 2 gives -0.4.
TEST_F(VehicleModesTest, TheTurretRestsAheadAndTheGunLevelsOut) {
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    struct Case {
        float yaw, turret, pitch, gun;
    } cases[] = {{357, 0.6f, 10, -1}, {200, 1, 2, -0.4f}, {3, -0.6f, -10, 1}, {100, -1, -2, 0.4f}};
    for (const Case& c : cases) {
        g.turretYaw = c.yaw;
        g.gunPitch = c.pitch;
        tank->ai.RestTurret(tank);
        EXPECT_NEAR(g.turret, c.turret, 1e-5f) << c.yaw;
        EXPECT_NEAR(g.gun, c.gun, 1e-5f) << c.pitch;
    }
    g.turretIndex = -1;
    g.turret = g.gun = -99.0f;
    tank->ai.RestTurret(tank);
    EXPECT_EQ(g.turret, -99.0f) << "no turret, nothing to rest";
    EXPECT_EQ(g.gun, -99.0f);
}

// Weapons 0 and 1 depend on the main gun's direction, and 0 is the stricter: 3.6 degrees aside
// already holds it back, while 1 is held back only in the 45 degree row. Weapon 2 uses the
// secondary gun, which is on target in every row. A flak needs no sight.
TEST_F(VehicleModesTest, TheAttackFiresEachWeaponByItsAlignmentAndOnlyAtATargetInSight) {
    struct Case {
        RwV3d gunAt;
        bool seen, flak;
        std::vector<int> fired;
    } cases[] = {
        {{0, 0, 1}, true, false, {0, 1, 2}},
        {{0.0633f, 0, 1}, true, false, {1, 2}},
        {{1, 0, 1}, true, false, {2}},
        {{0, 0, 1}, false, false, {}},
        {{0, 0, 1}, false, true, {0, 1, 2}},
        {{0, 0.3f, 1}, true, false, {1, 2}},
    };
    for (const Case& c : cases) {
        g = RecordedAiVehicleModes{};
        g.main = GunAlong(c.gunAt);
        g.secondary = GunAlong({0, 0, 1});
        AIEntity* tank = NewVehicle({0, 0, 0}, true);
        tank->isFlak = c.flak;
        AIEntity* target = NewTarget({0, 0, 2000});
        Aim(tank, target, c.seen);
        const bool attacked = tank->ai.TankAttack(tank, target, 2000.0f);
        EXPECT_EQ(attacked, c.seen || c.flak);
        EXPECT_EQ(g.fired, c.fired) << c.gunAt.x << " " << c.gunAt.y << " seen " << c.seen;
    }
    // A tank is no target for the machine guns.
    g = RecordedAiVehicleModes{};
    g.main = GunAlong({0, 0, 1});
    g.secondary = GunAlong({0, 0, 1});
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    AIEntity* enemy = NewVehicle({0, 0, 2000}, true);
    Aim(tank, enemy, true);
    tank->ai.TankAttack(tank, enemy, 2000.0f);
    EXPECT_EQ(g.fired, std::vector<int>{0});
}

// Candidates are tried in order, and the first with a vehicle node within reach is taken. With a
// near range of 1000, node 1 is about 3606 from the far side (0, 0, 3000) but exactly 1000 from
// the point beside the target.
TEST_F(VehicleModesTest, AFlankPointIsTheFirstCandidateWithAVehicleNode) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 2000 0 0 flags vehicle
node 2 -5000 0 -5000 flags vehicle
)"));
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    AIEntity* target = NewTarget({0, 0, 1000});
    g.rangeNear = 1000.0f;
    // Toward the target: its far side (0, 0, 3000) has no node; beside it
    // (2000, 0, 1000) the first within 1000 is node 1.
    EXPECT_TRUE(tank->ai.FindFlankPoint(tank, target, false));
    Drain();
    EXPECT_EQ(CountPrinted("SetTaskCommand_GoToPoint"), 1);
    // Away from it nothing lies within reach.
    EXPECT_FALSE(tank->ai.FindFlankPoint(tank, target, true));
    // A target on the tank gives no direction.
    target->MoveTo({0, 0, 0});
    EXPECT_FALSE(tank->ai.FindFlankPoint(tank, target, false));
    Drain();
    // The count is still 1, so the two failed searches issued no order.
    EXPECT_EQ(CountPrinted("SetTaskCommand_GoToPoint"), 1);
}

TEST_F(VehicleModesTest, TheAttackPauseReportsItsEndEveryThirtyFramesOrSo) {
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    tank->ai.SetAIMode(AIMODE_TANK_ATTACK_PAUSE);
    ASSERT_EQ(tank->ai.m_aiMode, AIMODE_TANK_ATTACK_PAUSE);
    int frames = 0;
    std::vector<int> at;
    for (; frames < 100; ++frames) {
        tank->ai.RunModeHandler(AIMODE_TANK_ATTACK_PAUSE, 1.0f);
        // Draining in every frame dates a message to the frame that caused it; draining after the
        // loop would lose the intervals.
        Drain();
        if (CountPrinted("AttackPauseFinished") > static_cast<int>(at.size())) at.push_back(frames);
    }
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[1] - at[0], at[2] - at[1]);
    EXPECT_EQ(at[1] - at[0], 32) << "30 frames, and the two on which the timer is checked";
    // Without a target the turret stops and the gun levels.
    EXPECT_EQ(g.turret, 0.0f);
}

// The first run is refused and leaves the count at 2. Of the next four, two fire and bring it to
// 0, and the other two do nothing more. That makes three recorded attempts for two shots, and one
// completion message.
TEST_F(VehicleModesTest, TheFireModeCountsOnlyTheShotsThatLeft) {
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    tank->ai.m_fireWeaponArg = 1;
    tank->ai.m_fireCount = 2;
    g.fireAccepted = false;
    tank->ai.RunModeHandler(AIMODE_FIRE_WEAPON, 1.0f);
    EXPECT_EQ(tank->ai.m_fireCount, 2);
    g.fireAccepted = true;
    for (int i = 0; i < 4; ++i) tank->ai.RunModeHandler(AIMODE_FIRE_WEAPON, 1.0f);
    EXPECT_EQ(tank->ai.m_fireCount, 0);
    EXPECT_EQ(g.fired, (std::vector<int>{1, 1, 1}));
    Drain();
    EXPECT_EQ(CountPrinted("FireWeaponCompleted"), 1);
}

// Steering is full below a cosine of 0.95 and falls to 0 at 1. At 10 degrees the cosine is 0.9848,
// giving about 0.30; at 3 degrees the formula would give 0.03, but the floor of 0.1 keeps the hull
// turning. At 0.5 degrees it counts as matched.
TEST_F(VehicleModesTest, TheHullTurnsToTheOrientationAndReportsItMatched) {
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    struct Case {
        float degrees, steering;
        int matched;
    } cases[] = {{60, 1.0f, 0}, {10, 1.0f - (std::cos(Deg(10)) - 0.95f) * 20.0f, 0}, {3, 0.1f, 0}, {0.5f, 0.0f, 1}};
    for (const Case& c : cases) {
        Printed().clear();
        tank->ai.m_matchOrientation = RwV3d{std::sin(Deg(c.degrees)), 0, std::cos(Deg(c.degrees))};
        g.steering = -99.0f;
        tank->ai.RunModeHandler(AIMODE_TANK_MATCH_ORIENTATION, 1.0f);
        Drain();
        // The sign depends on the side to which the hull turns, so only the size is compared.
        EXPECT_NEAR(std::fabs(g.steering), c.steering, 1e-4f) << c.degrees;
        EXPECT_EQ(CountPrinted("MatchedOrientation"), c.matched) << c.degrees;
    }
}

TEST_F(VehicleModesTest, HoldAndFireStandsAndStopsTheTurretWithoutATarget) {
    AIEntity* tank = NewVehicle({0, 0, 0}, true);
    tank->ai.RunModeHandler(AIMODE_TANK_HOLD_AND_FIRE, 1.0f);
    EXPECT_EQ(g.turret, 0.0f);
    EXPECT_EQ(g.gun, 0.0f);
    AIEntity* target = NewTarget({0, 0, 2000});
    Aim(tank, target, true);
    // Both guns already point along +z at the target, so one run fires all three weapons while the
    // tank holds its brake.
    tank->ai.RunModeHandler(AIMODE_TANK_HOLD_AND_FIRE, 1.0f);
    EXPECT_EQ(g.brake, 1);
    EXPECT_EQ(g.throttle, 0.0f);
    EXPECT_EQ(g.fired, (std::vector<int>{0, 1, 2}));
}

TEST_F(VehicleModesTest, TheModesLeaveAnythingButTheirOwnKindAlone) {
    AIEntity* soldier = NewScriptedEntity({0, 0, 0}, 1);
    AIEntity* truck = NewVehicle({0, 0, 0}, false);
    AIEntity* target = NewTarget({0, 0, 2000});
    // Gives both entities what the modes act on: a target in sight, an active path, shots to fire
    // and an expired timer. A mode without its check of the entity's kind would then leave a
    // visible trace.
    for (AIEntity* e : {soldier, truck}) {
        Aim(e, target, true);
        e->ai.m_activePath.cursor = 2;
        e->ai.m_fireCount = 3;
        e->ai.m_modeTimer = -1.0f;
    }
    // Walks the modes by number, so it covers whatever lies between these two values, both ends
    // included.
    for (int mode = AIMODE_TANK_ATTACK_PAUSE; mode <= AIMODE_FIRE_WEAPON; ++mode) {
        truck->ai.RunModeHandler(mode, 1.0f);
        soldier->ai.RunModeHandler(mode, 1.0f);
    }
    for (int mode : {AIMODE_VEHICLE_GO_TO_POINT, AIMODE_VEHICLE_FOLLOW_ENTITY, AIMODE_VEHICLE_SPLINE})
        soldier->ai.RunModeHandler(mode, 1.0f);
    for (int mode : {AIMODE_STATIONARY_FLANK, AIMODE_STATIONARY_ATTACK_PAUSE}) truck->ai.RunModeHandler(mode, 1.0f);
    // The marks for no command must all have survived, and no message may have been sent. That
    // shows the handlers returned before doing anything, not merely that they commanded 0.
    EXPECT_EQ(g.throttle, -99.0f);
    EXPECT_EQ(g.steeringCalls, 0);
    EXPECT_EQ(g.turret, -99.0f);
    EXPECT_TRUE(g.fired.empty());
    Drain();
    EXPECT_TRUE(Printed().empty());
}

}  // namespace
