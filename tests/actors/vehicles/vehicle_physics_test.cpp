// The vehicle body: its set-up numbers, the drive, couple, hold and speed
// rules of a step, the wheel contacts against floors and slopes, and what
// it does without ground or with no time to step.
#include "actors/vehicles/vehicle_entity.h"
#include "actors/vehicles/vehicle_physics_body.h"
#include "collision_fixture.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "platform/rw/rw_matrix.h"
#include "rwwriter/world_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kPiVehiclePhysics = 3.14159265358979f;

// A matrix at the position, pitched nose-up by the angle (degrees).
RwMatrix Pitched(const RwV3d& at, float degrees) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const float r = degrees * kPiVehiclePhysics / 180.0f;
    m.up = RwV3d{0.0f, std::cos(r), -std::sin(r)};
    m.at = RwV3d{0.0f, std::sin(r), std::cos(r)};
    m.pos = at;
    return m;
}

// A truck-sized body: wheels 150 to the sides, 250 fore and aft, 10 below
// its origin.
VehiclePhysicsBody Truck(const RwMatrix& m) {
    VehiclePhysicsBody b;
    VehiclePhysicsBody::Init(&b, nullptr, &m);
    const RwV3d wheels[4] = {{150, -10, 250}, {-150, -10, 250}, {150, -10, -250}, {-150, -10, -250}};
    VehiclePhysicsBody::LayOutPoints(&b, wheels);
    return b;
}

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class VehiclePhysicsTest : public CollisionTest {};

}  // namespace

TEST(VehicleBodySetUp, DefaultsAndTheTriggersValues) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    VehiclePhysicsBody b;
    VehiclePhysicsBody::Init(&b, nullptr, &m);
    EXPECT_NEAR(b.throttleResponse, 0.0667f, 1e-4f);
    EXPECT_NEAR(b.maxSpeed, 44.957f, 1e-3f);
    EXPECT_EQ(b.brake, 1);
    EXPECT_EQ(b.hold, 1);
    EXPECT_EQ(b.enabled, 1);
    EXPECT_FLOAT_EQ(b.longitudinalFriction, 0.05f);
    EXPECT_FLOAT_EQ(b.inverseMass, 1.0f / 10000.0f);
}

TEST(VehicleBodySetUp, PointLayoutAndSidePlanes) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const VehiclePhysicsBody b = Truck(m);
    // Hull point of the left front wheel: 75 inward, 160 up, 50 outward.
    EXPECT_FLOAT_EQ(b.points[4].x, 75.0f);
    EXPECT_FLOAT_EQ(b.points[4].y, 150.0f);
    EXPECT_FLOAT_EQ(b.points[4].z, 300.0f);
    EXPECT_EQ(b.points[4].kind, VehiclePhysicsBody::ePointHull);
    // The side points sit at half the wheels' x, a third of the way in.
    EXPECT_FLOAT_EQ(b.points[8].x, -75.0f);
    EXPECT_NEAR(b.points[8].z, 0.66f * 250.0f - 0.33f * 250.0f, 1e-3f);
    EXPECT_EQ(b.points[12].kind, VehiclePhysicsBody::ePointTop);
    EXPECT_FLOAT_EQ(b.points[12].y, 225.0f);
    EXPECT_FLOAT_EQ(b.points[12].radius, 260.0f);
    // Half width: the outermost hull x plus the hull radius.
    EXPECT_FLOAT_EQ(VehiclePhysicsBody::HalfWidth(&b), 75.0f + 130.0f);
    EXPECT_FLOAT_EQ(VehiclePhysicsBody::HalfLength(&b), 300.0f + 130.0f);
}

TEST(VehicleBodySetUp, SignedSpeedAndCruiseSpeed) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    VehiclePhysicsBody b;
    VehiclePhysicsBody::Init(&b, nullptr, &m);
    b.velocity = RwV3d{0.0f, 0.0f, -10.0f};
    EXPECT_NEAR(VehicleEntity::GetSignedSpeed(&b), -13.346f, 1e-3f);
    b.velocity = RwV3d{0.0f, 0.0f, 10.0f};
    EXPECT_NEAR(VehicleEntity::GetSignedSpeed(&b), 13.346f, 1e-3f);

    // From rest a set speed goes along the at row.
    b.velocity = RwV3d{0.0f, 0.0f, 0.0f};
    VehiclePhysicsBody::SetSpeed(&b, 13.346f);
    EXPECT_NEAR(b.velocity.z, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(b.velocity.x, 0.0f);

    VehicleEntity::SetCruiseSpeed(&b, 20.0f);
    EXPECT_FLOAT_EQ(b.cruiseTarget, 20.0f);
    EXPECT_FLOAT_EQ(b.throttleOut, 1.0f);
    b.cruiseAccumulator = 1.0f;
    b.throttle = 0.5f;
    VehicleEntity::SetCruiseSpeed(&b, 0.0f);
    EXPECT_FLOAT_EQ(b.throttle, 0.0f);
    EXPECT_FLOAT_EQ(b.cruiseAccumulator, 0.0f);
}

TEST(VehicleBodySetUp, ForceAlongItsArmTurnsNothing) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    VehiclePhysicsBody b;
    VehiclePhysicsBody::Init(&b, nullptr, &m);
    const RwV3d offset{0.0f, 0.0f, 100.0f}, force{0.0f, 0.0f, 500.0f};
    VehiclePhysicsBody::AddForceAtPoint(&b, &offset, &force);
    EXPECT_FLOAT_EQ(b.angularAcceleration.x, 0.0f);
    EXPECT_FLOAT_EQ(b.angularAcceleration.y, 0.0f);
    EXPECT_FLOAT_EQ(b.angularAcceleration.z, 0.0f);
    EXPECT_FLOAT_EQ(b.acceleration.z, 0.05f);
}

// The drive force: the difference of the accelerations with and without
// throttle in one step over a floor.
TEST_F(VehiclePhysicsTest, DriveForceByTiltThrottleAndResponse) {
    AddFloorWorld(0.0f);
    struct Case {
        float tilt, throttle, response, expectedShare;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f},
        {50.0f, 1.0f, 0.0f, (std::cos(50.0f * kPiVehiclePhysics / 180.0f) - 0.5f) / 0.266f},
        {60.0f, 1.0f, 0.0f, 0.0f},
        {0.0f, 0.5f, 0.1f, 0.55f},
        {0.0f, 0.005f, 0.1f, 0.0f},  // below the dead zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tilt);
        VehiclePhysicsBody base = Truck(Pitched(RwV3d{0, 40, 0}, c.tilt));
        base.power = 1000.0f;
        base.throttleResponse = c.response;
        VehiclePhysicsBody driven = base;
        driven.throttle = c.throttle;
        VehiclePhysicsBody::Step(&base, nullptr, nullptr, 1.0f);
        VehiclePhysicsBody::Step(&driven, nullptr, nullptr, 1.0f);
        const RwV3d d{driven.acceleration.x - base.acceleration.x, driven.acceleration.y - base.acceleration.y,
                      driven.acceleration.z - base.acceleration.z};
        EXPECT_NEAR(Length(d), 1000.0f * c.expectedShare / 10000.0f, 1e-4f);
    }
}

TEST_F(VehiclePhysicsTest, AnAIVehicleTurnsWithTheCoupleOfSevenTenths) {
    AddFloorWorld(0.0f);
    VehiclePhysicsBody b = Truck(Pitched(RwV3d{0, 40, 0}, 0.0f));
    b.differential = 0;  // tracked: the couple does not grow with speed
    b.steering = 1.0f;
    VehiclePhysicsBody::Step(&b, nullptr, nullptr, 1.0f);
    // Two forces of power x 0.7 at arms of 150.
    EXPECT_NEAR(std::fabs(b.angularAcceleration.y), 2.0f * 150.0f * 7500.0f * 0.7f / 10000.0f, 1e-2f);
}

TEST_F(VehiclePhysicsTest, HoldsStillOnlyBelowTheSlopesSpeed) {
    AddFloorWorld(0.0f);
    struct Case {
        float tilt, speed;
        int hold;
    };
    const float slope = 0.6f + 10.0f * std::sin(6.0f * kPiVehiclePhysics / 180.0f);
    const Case cases[] = {{0.0f, 0.5f, 1}, {0.0f, 0.7f, 0}, {6.0f, slope - 0.05f, 1}, {6.0f, slope + 0.05f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        VehiclePhysicsBody b = Truck(Pitched(RwV3d{0, 40, 0}, c.tilt));
        b.inContact = 1;
        b.velocity = RwV3d{c.speed, 0.0f, 0.0f};
        VehiclePhysicsBody::Step(&b, nullptr, nullptr, 1.0f);
        EXPECT_EQ(b.hold, c.hold);
    }
}

TEST_F(VehiclePhysicsTest, AWheelDeepInTheGroundIsPushedAtMostFiftyFiveAFrame) {
    AddFloorWorld(0.0f);
    struct Case {
        float depth, dt, push;
    };
    const Case cases[] = {{80.0f, 1.0f, 44.0f}, {30.0f, 1.0f, 24.0f}, {80.0f, 0.5f, 27.5f * 0.8f * 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        VehiclePhysicsBody b = Truck(Pitched(RwV3d{0, 10.0f - c.depth, 0}, 0.0f));
        b.dt = c.dt;
        VehicleImpulseRecord record;
        ASSERT_EQ(VehiclePhysicsBody::WheelContact(&b, &b.points[0], &record), 1);
        // The impulse in units of mass: depth x mass x 0.8.
        EXPECT_NEAR(record.linear[1] * b.mass, c.push * b.mass, b.mass * 1e-3f);
    }
    VehiclePhysicsBody above = Truck(Pitched(RwV3d{0, 50, 0}, 0.0f));
    above.dt = 1.0f;
    VehicleImpulseRecord record;
    EXPECT_EQ(VehiclePhysicsBody::WheelContact(&above, &above.points[0], &record), 0);
}

TEST_F(VehiclePhysicsTest, DrivesForwardOnAFloorUpToItsTopSpeed) {
    AddFloorWorld(0.0f);
    VehiclePhysicsBody b = Truck(Pitched(RwV3d{0, 12, -1500}, 0.0f));
    b.maxSpeed = 8.0f;
    float highest = 0.0f;
    for (int frame = 0; frame < 240; ++frame) {
        b.throttle = 1.0f;
        VehiclePhysicsBody::Step(&b, nullptr, nullptr, 1.0f);
        highest = std::max(highest, Length(b.velocity));
    }
    EXPECT_EQ(b.brake, 0);
    EXPECT_EQ(b.inContact, 1);
    // Up to its top speed in well under a second, then held there.
    EXPECT_GT(b.matrix.pos.z, -1500.0f + 200.0f * 8.0f * 0.9f);
    EXPECT_LE(highest, 8.0f + 1e-3f);
    EXPECT_GT(highest, 8.0f - 0.05f);
    // It stays on its wheels, near the floor.
    EXPECT_NEAR(b.matrix.pos.y, 10.0f, 15.0f);
    EXPECT_GT(b.matrix.up.y, 0.99f);
}

TEST_F(VehiclePhysicsTest, ComesToRestOnTheFloorFromADrop) {
    AddFloorWorld(0.0f);
    VehiclePhysicsBody b = Truck(Pitched(RwV3d{0, 60, 0}, 0.0f));
    for (int frame = 0; frame < 180; ++frame) VehiclePhysicsBody::Step(&b, nullptr, nullptr, 1.0f);
    EXPECT_EQ(b.inContact, 1);
    EXPECT_NEAR(b.matrix.pos.y, 10.0f, 15.0f);
    EXPECT_LT(Length(b.velocity), 0.5f);
}

TEST_F(VehiclePhysicsTest, SettlePutsTheBodyOnTheSlopeItFinds) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    // A 40 degree slope rising along z.
    const float rise = std::tan(40.0f * kPiVehiclePhysics / 180.0f) * 2000.0f;
    rwwriter::AddQuad(w, {-2000, -rise, -2000}, {-2000, rise, 2000}, {2000, rise, 2000}, {2000, -rise, -2000});
    AddWorld(w);
    VehiclePhysicsBody b = Truck(Pitched(RwV3d{0, 100, 0}, 0.0f));
    EXPECT_EQ(VehiclePhysicsBody::Settle(&b, 0), 4);
    EXPECT_NEAR(b.matrix.pos.y, 0.0f, 1e-2f);
    EXPECT_NEAR(b.matrix.up.y, std::cos(40.0f * kPiVehiclePhysics / 180.0f), 1e-3f);
    EXPECT_NEAR(b.matrix.right.x * b.matrix.right.x + b.matrix.right.y * b.matrix.right.y +
                    b.matrix.right.z * b.matrix.right.z,
                1.0f, 1e-4f);

    VehiclePhysicsBody far = Truck(Pitched(RwV3d{0, 2000, 0}, 0.0f));
    EXPECT_EQ(VehiclePhysicsBody::Settle(&far, 1), 0);
}

TEST_F(VehiclePhysicsTest, AHullPointIsPushedOutOfAWallSideways) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -2000, -2000, 2000, 2000, 0.0f, 4);
    // A wall across z = 400 facing the vehicle (normal -z).
    rwwriter::AddQuad(w, {-2000, 0, 400}, {-2000, 1000, 400}, {2000, 1000, 400}, {2000, 0, 400});
    AddWorld(w);
    VehiclePhysicsBody b = Truck(Pitched(RwV3d{0, 10, 0}, 0.0f));
    b.stepStartMatrix = b.matrix;
    b.matrix.pos.z += 60.0f;  // the front hull points reach 360 + 130 past the wall's face
    RwV3d start;
    VehiclePhysicsBody::PointWorld(&b, &b.points[4], &start);
    start.z -= 60.0f;
    const float before = b.matrix.pos.z;
    EXPECT_GT(VehiclePhysicsBody::SweepHullPoint(&b, nullptr, &b.points[4], &start, 130.0f), 0);
    EXPECT_LT(b.matrix.pos.z, before);
    EXPECT_NEAR(b.matrix.pos.y, 10.0f, 1e-3f);  // the push is horizontal only
}

TEST_F(VehiclePhysicsTest, FrozenModeNoWorldsAndNoTime) {
    // Mode 3: the velocities stay zero whatever the inputs.
    AddFloorWorld(0.0f);
    VehiclePhysicsBody frozen = Truck(Pitched(RwV3d{0, 10, 0}, 0.0f));
    frozen.enabled = 0;
    frozen.velocity = RwV3d{5.0f, 0.0f, 5.0f};
    frozen.throttle = 1.0f;
    frozen.steering = 1.0f;
    VehiclePhysicsBody::Step(&frozen, nullptr, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(Length(frozen.velocity), 0.0f);
    EXPECT_FLOAT_EQ(Length(frozen.angularVelocity), 0.0f);
    EXPECT_FLOAT_EQ(frozen.matrix.pos.y, 10.0f);

    // A step of 5 frames is simulated as 3.
    VehiclePhysicsBody longStep = Truck(Pitched(RwV3d{0, 10, 0}, 0.0f));
    VehiclePhysicsBody::Step(&longStep, nullptr, nullptr, 5.0f);
    EXPECT_FLOAT_EQ(longStep.dt, 3.0f);

    // No time, or NaN: nothing moves and nothing turns to NaN.
    for (const float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        VehiclePhysicsBody idle = Truck(Pitched(RwV3d{0, 10, 0}, 0.0f));
        idle.velocity = RwV3d{1.0f, 0.0f, 0.0f};
        VehiclePhysicsBody::Step(&idle, nullptr, nullptr, dt);
        VehiclePhysicsBody shown = idle;
        VehiclePhysicsBody::StepDisplay(&shown, nullptr, &idle, dt);
        EXPECT_FLOAT_EQ(idle.matrix.pos.x, 0.0f);
        EXPECT_FALSE(std::isnan(shown.matrix.pos.y));
    }
}

TEST_F(VehiclePhysicsTest, WithoutWorldsAnAIVehicleStaysWhereItIs) {
    VehiclePhysicsBody b = Truck(Pitched(RwV3d{0, 10, 0}, 0.0f));
    b.velocity = RwV3d{0.0f, -3.0f, 2.0f};
    b.throttle = 1.0f;
    for (int frame = 0; frame < 10; ++frame) VehiclePhysicsBody::Step(&b, nullptr, nullptr, 1.0f);
    EXPECT_EQ(b.noGround, 1);
    EXPECT_FLOAT_EQ(b.matrix.pos.y, 10.0f);
    EXPECT_FLOAT_EQ(b.matrix.pos.z, 0.0f);
    EXPECT_FLOAT_EQ(b.velocity.y, 0.0f);
}

TEST_F(VehiclePhysicsTest, TheDisplayFollowsTheBodyAndShakesWithAnImpulse) {
    AddFloorWorld(0.0f);
    VehiclePhysicsBody body = Truck(Pitched(RwV3d{0, 12, 0}, 0.0f));
    VehiclePhysicsBody shown = body;
    body.brake = 0;
    body.matrix.pos = RwV3d{40.0f, 300.0f, 70.0f};
    VehiclePhysicsBody::StepDisplay(&shown, nullptr, &body, 1.0f);
    EXPECT_FLOAT_EQ(shown.matrix.pos.x, 40.0f);
    EXPECT_FLOAT_EQ(shown.matrix.pos.z, 70.0f);
    // y is kept within 100 of the body's, then drawn toward it.
    EXPECT_GT(shown.matrix.pos.y, 12.0f);
    EXPECT_LT(shown.matrix.pos.y, 300.0f);
}

// Sound behaviour: a trigger's mass of 0 or less is 10000 and a power of
// 0 gives the response 0.5, so that nothing divides by zero.
TEST_F(VehiclePhysicsTest, NoMassOrPowerDividesByZero) {
    AddFloorWorld(0.0f);
    struct Case {
        std::int32_t mass, power;
        float expectedMass, expectedResponse;
    };
    const Case cases[] = {{0, 7500, 10000.0f, 0.0667f}, {-5, 7500, 10000.0f, 0.0667f}, {4000, 0, 4000.0f, 0.5f},
                          {4000, 3000, 4000.0f, 0.0667f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        VehicleTrigger trigger;
        trigger.mass = c.mass;
        trigger.power = c.power;
        trigger.topSpeed = 100.0f;
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        VehiclePhysicsBody b;
        VehiclePhysicsBody::Init(&b, &trigger, &m);
        EXPECT_FLOAT_EQ(b.mass, c.expectedMass);
        EXPECT_NEAR(b.throttleResponse, c.expectedResponse, 1e-4f);
        EXPECT_NEAR(b.maxSpeed, 74.93f, 1e-2f);
        EXPECT_TRUE(std::isfinite(b.inverseMass));
        // The step re-reads the trigger's mass with the same rule.
        b.matrix.pos.y = 12.0f;
        const RwV3d wheels[4] = {{150, -10, 250}, {-150, -10, 250}, {150, -10, -250}, {-150, -10, -250}};
        VehiclePhysicsBody::LayOutPoints(&b, wheels);
        VehiclePhysicsBody::Step(&b, &trigger, nullptr, 1.0f);
        EXPECT_FLOAT_EQ(b.mass, c.expectedMass);
        EXPECT_FALSE(std::isnan(b.matrix.pos.y));
    }
}
