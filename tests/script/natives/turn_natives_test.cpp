// The turning natives' rules: the animation's turn read back as whole
// degrees from 0 to 359, the direction SetTurnMode turns to (the
// face-the-target point, or the turn point led by its velocity), and the
// hold class the performance map is read with.

#include "script/natives/services/performance_native_services.h"
#include "script/natives/entities/script_performance_natives.h"
#include "script/natives/entities/script_scene_natives.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TurnNatives, TurnAmountsAreWholeDegreesFromZeroTo359) {
    struct Case {
        float degrees;
        int amount;
    };
    const Case cases[] = {{0.0f, 0}, {90.0f, 90}, {-90.0f, 270}, {179.5f, 179}, {-0.5f, 359}, {45.9f, 45}};
    for (const Case& c : cases) {
        const float half = c.degrees * 3.14159265f / 360.0f;
        const float q[4] = {0.0f, std::sin(half), 0.0f, std::cos(half)};
        EXPECT_EQ(TurnAmountOf(q), c.amount) << c.degrees;
    }
    // A quaternion of any length reads the same.
    const float scaled[4] = {0.0f, 2.0f, 0.0f, 2.0f};
    EXPECT_EQ(TurnAmountOf(scaled), 90);
}

TEST(TurnNatives, TurnModeFacesTheTargetOrLeadsTheTurnPoint) {
    const RwV3d at{100.0f, 50.0f, 100.0f};
    RwV3d d{9.0f, 9.0f, 9.0f};

    // Neither the flag nor a point: no turn.
    PerformanceTurnState none;
    EXPECT_FALSE(TurnModeDirection(none, at, &d));
    EXPECT_FLOAT_EQ(d.x, 9.0f);

    // The flag turns to the aux point, flattened, even with a point set.
    PerformanceTurnState facing;
    facing.aiFlags = 0x8000u;
    facing.turnAux = RwV3d{100.0f, 500.0f, 300.0f};
    facing.hasTurnPoint = true;
    facing.turnPoint = RwV3d{0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(TurnModeDirection(facing, at, &d));
    EXPECT_FLOAT_EQ(d.x, 0.0f);
    EXPECT_FLOAT_EQ(d.y, 0.0f);
    EXPECT_FLOAT_EQ(d.z, 1.0f);

    // A point 500 away leads by 0.5 x 30 = 15 frames of its velocity.
    PerformanceTurnState point;
    point.hasTurnPoint = true;
    point.turnPoint = RwV3d{600.0f, 0.0f, 100.0f};
    point.turnVelocity = RwV3d{0.0f, 7.0f, 500.0f / 15.0f};
    ASSERT_TRUE(TurnModeDirection(point, at, &d));
    EXPECT_NEAR(d.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(d.z, std::sqrt(0.5f), 1e-5f);
    EXPECT_FLOAT_EQ(d.y, 0.0f);

    // Far points lead by at most 30 frames; a point on the character leads
    // by none and leaves a zero direction.
    point.turnPoint = RwV3d{5100.0f, 0.0f, 100.0f};
    point.turnVelocity = RwV3d{0.0f, 0.0f, 5000.0f / 30.0f};
    ASSERT_TRUE(TurnModeDirection(point, at, &d));
    EXPECT_NEAR(d.x, d.z, 1e-5f);
    point.turnPoint = at;
    point.turnVelocity = RwV3d{1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(TurnModeDirection(point, at, &d));
    EXPECT_FLOAT_EQ(d.x, 0.0f);
    EXPECT_FLOAT_EQ(d.z, 0.0f);
}

class HoldEntity : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
};

TEST(TurnNatives, TheHoldClassIsTheHeldPropsOrTheWeaponsWithItsFlagBits) {
    const PerformanceNativeServices saved = GetPerformanceNativeServices();
    PerformanceNativeServices s;
    s.weaponHoldClass = [](GameEntity* e) { return e->m_extra[0] == 1 ? 3 : -1; };
    SetPerformanceNativeServices(s);
    struct Case {
        bool soldier;
        std::int32_t props[2];
        std::uint64_t flags;
        int hold;
    };
    const Case cases[] = {
        {false, {-1, -1}, 0, 0},                            // no weapon of its own
        {true, {-1, -1}, 0, 3},                             // the weapon's class
        {true, {-1, -1}, 1ull << 35, 11},                   // plus 8
        {true, {-1, -1}, (1ull << 35) | (1ull << 32), 15},  // plus 4 for side bit 0
        {true, {0, 6}, 1ull << 35, 6},                      // a held prop's value wins
        {false, {2, 6}, 0, 2},
    };
    for (const Case& c : cases) {
        HoldEntity e;
        e.m_extra[0] = c.soldier ? 1u : 0u;
        e.m_propValues[0] = c.props[0];
        e.m_propValues[1] = c.props[1];
        e.m_flags |= c.flags;
        EXPECT_EQ(PerformanceHoldClass(&e), c.hold) << c.soldier << " " << c.props[0] << " " << c.flags;
    }
    SetPerformanceNativeServices(saved);
}

}  // namespace
