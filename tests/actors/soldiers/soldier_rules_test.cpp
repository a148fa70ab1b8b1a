// The soldier's rules that need no level: posture classes, damage points,
// the blast falloff by posture and height, the flight of SendFlying, and
// the drop types a soldier keeps.

#include "actors/projectiles/projectile_params.h"
#include "actors/soldiers/soldier_entity.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "world/collision/explosion_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SoldierRules, PostureCodesFallIntoTheirClasses) {
    struct Case {
        int code, cls;
    } cases[] = {{8, 2}, {9, 1}, {11, 0}, {0, 0}, {7, 1}, {72, 2}, {68, 1}, {21, 2}, {22, 0}, {-1, 0}, {1000, 0}};
    for (const Case& c : cases) EXPECT_EQ(SoldierEntity::PostureClassOf(c.code), c.cls) << c.code;
    // Every code of the two lists, and nothing else up to 127.
    const int crouched[] = {7, 9, 10, 13, 16, 18, 19, 20, 41, 42, 47, 50, 54, 57, 59, 63, 68};
    const int prone[] = {8, 21, 43, 51, 64, 66, 67, 69, 71, 72};
    int expected[128] = {};
    for (int code : crouched) expected[code] = 1;
    for (int code : prone) expected[code] = 2;
    for (int code = 0; code < 128; ++code) EXPECT_EQ(SoldierEntity::PostureClassOf(code), expected[code]) << code;
}

// Sound behaviour: the damage conversion saturates and a NaN counts 0.
TEST(SoldierRules, DamagePointsTruncateAndSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        int out;
    } cases[] = {{0.9f, 0},   {37.99f, 37}, {-2.5f, -2}, {nan, 0},
                 {inf, 0x7FFFFFFF}, {-inf, std::numeric_limits<int>::min()}, {3e9f, 0x7FFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(SoldierEntity::DamagePoints(c.in), c.out) << c.in;
}

// Blast records: radius 400, inner radius 50; crouched radius 200 (damage
// 60), prone radius 100 (damage 30).
struct BlastFixture {
    ProjectileParams params;
    ExplosionRecord record;
    BlastFixture() {
        params.explosionValues[0] = 200.0f;
        params.explosionValues[1] = 100.0f;
        params.explosionValues[2] = 60.0f;
        params.explosionValues[3] = 30.0f;
        params.explosionValues[4] = 50.0f;
        record.radiusX = 400.0f;
        record.radiusY = 250.0f;
        record.damage = 100.0f;
        record.params = &params;
    }
};

TEST(SoldierRules, BlastDamageByDistanceHeightAndPosture) {
    BlastFixture f;
    struct Case {
        float dist, above;
        int posture;
        int result, damage;
    } cases[] = {
        {450.0f, 0.0f, 0, 1, -1},   // beyond the blast
        {40.0f, 0.0f, 2, 0, 100},   // inside the inner radius: full
        {225.0f, 0.0f, 0, 0, 50},   // standing: the whole radius
        {300.0f, 0.0f, 1, 1, -1},   // crouched beyond its radius: no reaction
        {125.0f, 0.0f, 1, 0, 30},   // crouched inside it
        {125.0f, 100.0f, 0, 0, 30},  // a centre 100 above counts crouched
        {125.0f, 146.0f, 0, 1, -1},  // 146 above counts prone, beyond its radius
        {75.0f, 146.0f, 0, 0, 15},   // prone inside
        {75.0f, 100.0f, 1, 0, 50},   // crouched stays crouched at 100 above
    };
    for (const Case& c : cases) {
        int damage = -1;
        EXPECT_EQ(SoldierEntity::ExplosionDamage(f.record, c.dist, c.above, c.posture, &damage), c.result)
            << c.dist << " " << c.above;
        EXPECT_EQ(damage, c.damage) << c.dist << " " << c.above;
    }
    // Without a parameter block the falloff runs over the whole radius.
    f.record.params = nullptr;
    int damage = 0;
    EXPECT_EQ(SoldierEntity::ExplosionDamage(f.record, 100.0f, 0.0f, 2, &damage), 0);
    EXPECT_EQ(damage, 75);
}

// Sound behaviour: a falloff band of no width gives full damage.
TEST(SoldierRules, ABandOfNoWidthGivesFullDamage) {
    BlastFixture f;
    f.params.explosionValues[4] = 200.0f;  // inner radius equal to the crouched one
    int damage = 0;
    EXPECT_EQ(SoldierEntity::ExplosionDamage(f.record, 250.0f, 0.0f, 0, &damage), 0);
    EXPECT_EQ(damage, 100 * (1.0f - 50.0f / 200.0f));
    f.params.explosionValues[0] = 150.0f;  // crouched radius inside the inner one
    EXPECT_EQ(SoldierEntity::ExplosionDamage(f.record, 140.0f, 0.0f, 1, &damage), 0);
    EXPECT_EQ(damage, 100);  // inside the inner radius
    f.record.params = nullptr;
    f.record.radiusX = 0.0f;
    EXPECT_EQ(SoldierEntity::ExplosionDamage(f.record, 0.0f, 0.0f, 0, &damage), 0);
    EXPECT_EQ(damage, 100);
}

// Sound behaviour: a force that is no number counts 200; an elevation at an
// odd multiple of 90 degrees flies straight up.
TEST(SoldierRules, SendFlyingAimsAboveTheOriginWithItsForce) {
    const RwV3d at{0.0f, 0.0f, 0.0f};
    RwV3d d;
    float speed;
    struct Case {
        float force, expectSpeed;
        RwV3d origin;
    } cases[] = {
        {450.0f, 0.04125f * 300.0f + 0.0075f * (450.0f - 100.0f), {-100.0f, 0.0f, 0.0f}},
        {451.0f, 0.03f * 301.0f + 0.0075f * (451.0f - 100.0f), {-100.0f, 0.0f, 0.0f}},
        {5000.0f, 0.03f * 850.0f + 0.0075f * (1000.0f - 100.0f), {-100.0f, 0.0f, 0.0f}},
        {std::numeric_limits<float>::quiet_NaN(), 0.04125f * 50.0f + 0.0075f * 100.0f, {-100.0f, 0.0f, 0.0f}},
        {10.0f, 0.04125f * 50.0f + 0.0075f * 100.0f, {-100.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SoldierEntity::FlightVelocity(at, c.origin, c.force, &d, &speed);
        EXPECT_NEAR(speed, c.expectSpeed, 1e-3f) << c.force;
        EXPECT_GT(d.x, 0.0f);
        EXPECT_GT(d.y, 0.0f);
        EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0f, 1e-4f);
    }
    // Force 200 at a horizontal distance of 300: 45 + (150 - 300) / 200 x
    // 26.67 = 25 degrees of elevation.
    SoldierEntity::FlightVelocity(at, RwV3d{-300.0f, 0.0f, 0.0f}, 200.0f, &d, &speed);
    EXPECT_NEAR(std::atan2(d.y, d.x) * 180.0f / 3.14159265f, 25.0f, 1e-3f);
    // No horizontal distance: straight up.
    SoldierEntity::FlightVelocity(at, at, 300.0f, &d, &speed);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 1.0f);
    // At l = 5.8125 x 200 the elevation is -90 degrees, where the tangent
    // has no value: (0, 1, 0) too.
    SoldierEntity::FlightVelocity(at, RwV3d{-1162.5f, 0.0f, 0.0f}, 200.0f, &d, &speed);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 1.0f);
    EXPECT_EQ(d.z, 0.0f);
}

TEST(SoldierRules, DropTypesOutsideTheTableAreNone) {
    EXPECT_EQ(SoldierTrigger::DropTypeOf(107), -1);
    EXPECT_EQ(SoldierTrigger::DropTypeOf(110), -1);
    EXPECT_EQ(SoldierTrigger::DropTypeOf(109), 109);
    EXPECT_EQ(SoldierTrigger::DropTypeOf(-2), -1);
}

}  // namespace

namespace {

// Sound behaviour: muzzle-height groups outside 0..8 are -1.
TEST(SoldierRules, MuzzleHeightsByGroupAndPosture) {
    struct Case {
        int group, posture;
        float height, dx;
    } cases[] = {{0, 0, 109.382f, -25.0f}, {0, 2, 33.7339f, 0.0f}, {3, 2, -1.0f, 0.0f}, {5, 1, -1.0f, 0.0f},
                 {6, 0, 87.6591f, 0.0f},   {7, 0, -1.0f, 0.0f},     {8, 1, -1.0f, 0.0f},  {9, 0, -1.0f, 0.0f},
                 {-1, 0, -1.0f, 0.0f},     {2, 3, -1.0f, 0.0f},     {2, 0, 142.068f, -25.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(SoldierEntity::MuzzleHeight(c.group, c.posture), c.height) << c.group << "," << c.posture;
        EXPECT_FLOAT_EQ(SoldierEntity::MuzzleOffsetX(c.group, c.posture), c.dx) << c.group << "," << c.posture;
    }
}

}  // namespace
