/*
 * Checks how a path set up from two timed samples of position and velocity picks its form. Setup
 * chooses a cubic or a straight line, and Position and Velocity then follow that choice. Equal
 * points, an empty or reversed time span and a path without Setup are covered too.
 */
#include "core/motion_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectNear(const RwV3d& a, const RwV3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(MotionPath, MatchingVelocitiesGiveACubicThroughBothSamples) {
    cMotionPath p;
    p.Setup({0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 0}, 0.0f, 1.0f);
    EXPECT_EQ(p.Mode(), cMotionPath::eCubic);
    ExpectNear(p.Position(0.5f), {5, 0, 0});
    ExpectNear(p.Position(0.0f), {0, 0, 0});
    ExpectNear(p.Position(1.0f), {10, 0, 0});
    for (float t : {0.0f, 0.3f, 1.0f}) ExpectNear(p.Velocity(t), {10, 0, 0});
}

TEST(MotionPath, TooMuchChangeOfVelocityGivesAStraightLine) {
    cMotionPath cubic;
    // A change of exactly 100 keeps the cubic, which meets both end velocities; the 200 below
    // gives them up.
    cubic.Setup({0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {100, 0, 0}, 0.0f, 1.0f);
    EXPECT_EQ(cubic.Mode(), cMotionPath::eCubic) << "100 is not below 100";
    ExpectNear(cubic.Velocity(0.0f), {0, 0, 0});
    ExpectNear(cubic.Velocity(1.0f), {100, 0, 0});

    cMotionPath straight;
    straight.Setup({0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {200, 0, 0}, 2.0f, 3.0f);
    EXPECT_EQ(straight.Mode(), cMotionPath::eStraight);
    ExpectNear(straight.Position(1.0f), {0, 0, 0});  // before the start: the start
    // A quarter of the span from 2 to 3 gives a quarter of the 10 units.
    ExpectNear(straight.Position(2.25f), {2.5f, 0, 0});
    ExpectNear(straight.Position(9.0f), {10, 0, 0});
    // Distance over time, 10 / 1, not the sampled 0 or 200.
    ExpectNear(straight.Velocity(2.5f), {10, 0, 0});
}

TEST(MotionPath, DegenerateSamples) {
    cMotionPath still;
    still.Setup({3, 4, 5}, {1, 0, 0}, {3, 4, 5}, {0, 1, 0}, 0.0f, 2.0f);
    EXPECT_EQ(still.Mode(), cMotionPath::eCubic) << "equal points take the cubic form";
    for (float t : {0.0f, 1.0f, 2.0f}) {
        RwV3d v = still.Position(t);
        // A distance of zero must not turn into NaN or infinity.
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    ExpectNear(still.Position(2.0f), {3, 4, 5});
    ExpectNear(still.Velocity(0.0f), {1, 0, 0});

    for (float end : {1.0f, 0.5f}) {
        cMotionPath none;
        // With no time between the samples, or an end of 0.5 before the start of 1, the end point
        // holds at the times tried.
        none.Setup({0, 0, 0}, {5, 0, 0}, {7, 8, 9}, {5, 0, 0}, 1.0f, end);
        for (float t : {0.0f, 1.0f, 3.0f}) {
            ExpectNear(none.Position(t), {7, 8, 9});
            ExpectNear(none.Velocity(t), {0, 0, 0});
        }
    }
    cMotionPath fresh;
    ExpectNear(fresh.Position(1.0f), {0, 0, 0});
}
