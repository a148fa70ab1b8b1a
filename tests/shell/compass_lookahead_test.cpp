#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shell/compass_lookahead.h"

namespace {

// A path of straight pieces through the points, parameter by length.
struct Polyline {
    std::vector<RwV3d> points;
    std::vector<float> at;  // parameter of each point
    explicit Polyline(std::vector<RwV3d> p) : points(std::move(p)) {
        float total = 0.0f;
        at.push_back(0.0f);
        for (std::size_t i = 1; i < points.size(); ++i) {
            total += Length(points[i - 1], points[i]);
            at.push_back(total);
        }
        for (float& t : at) t /= total;
    }
    static float Length(const RwV3d& a, const RwV3d& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    RwV3d Point(float t) const {
        for (std::size_t i = 1; i < points.size(); ++i)
            if (t <= at[i]) {
                const float f = (t - at[i - 1]) / (at[i] - at[i - 1]);
                const RwV3d &a = points[i - 1], &b = points[i];
                return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
            }
        return points.back();
    }
    static bool At(const void* path, float t, RwV3d* out) {
        *out = static_cast<const Polyline*>(path)->Point(t);
        return true;
    }
};

float DistSq(const RwV3d& a, const RwV3d& b) {
    const float d = Polyline::Length(a, b);
    return d * d;
}

// The brute-force answer: of 1000 samples from g toward h, the one whose
// squared distance from the point at g is nearest K.
float Nearest(const Polyline& path, float g, float h, float K) {
    float best = g, error = 1e30f;
    for (int i = 0; i <= 1000; ++i) {
        const float t = g + (h - g) * static_cast<float>(i) / 1000.0f;
        const float e = std::fabs(DistSq(path.Point(g), path.Point(t)) - K);
        if (e < error) error = e, best = t;
    }
    return best;
}

}  // namespace

TEST(CompassLookahead, ThePointLiesTheSetDistanceAlongThePathTowardTheTarget) {
    // A path of 10000 units with a bend; K of 1500 units.
    const Polyline path({{0, 0, 0}, {6000, 0, 0}, {6000, 0, 4000}});
    struct Case {
        float g, h;
    } cases[] = {{0.1f, 0.9f}, {0.5f, 0.95f}, {0.9f, 0.2f}, {0.55f, 0.7f}};
    for (const Case& c : cases) {
        CompassLookaheadState state{1500.0f * 1500.0f, -1.0f, 0.0f};
        float t = 0.0f;
        // The search keeps its step: a few frames settle it.
        for (int frame = 0; frame < 4; ++frame) t = CompassLookaheadParameter(&path, Polyline::At, c.g, c.h, false, state);
        const float brute = Nearest(path, c.g, c.h, state.lookaheadSq);
        const float want = std::fabs(brute - c.g) > std::fabs(c.h - c.g) ? c.h : brute;
        EXPECT_NEAR(t, want, 0.01f) << c.g << " -> " << c.h;
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
    }
}

TEST(CompassLookahead, SameParameterUnsetDistancesAndANearTargetStopAtTheTarget) {
    const Polyline path({{0, 0, 0}, {10000, 0, 0}});
    CompassLookaheadState state;
    EXPECT_EQ(CompassLookaheadParameter(&path, Polyline::At, 0.4f, 0.4f, false, state), 0.4f) << "h = g: the target";
    EXPECT_EQ(state.step, -1.0f) << "and nothing searched";
    // Unset K: 250000 on foot (500 units), 1000000 in a vehicle.
    for (int frame = 0; frame < 4; ++frame) CompassLookaheadParameter(&path, Polyline::At, 0.2f, 0.9f, false, state);
    EXPECT_EQ(state.lookaheadSq, 250000.0f);
    EXPECT_NEAR(CompassLookaheadParameter(&path, Polyline::At, 0.2f, 0.9f, false, state), 0.25f, 0.01f);
    CompassLookaheadState vehicle;
    CompassLookaheadParameter(&path, Polyline::At, 0.2f, 0.9f, true, vehicle);
    EXPECT_EQ(vehicle.lookaheadSq, 1000000.0f);
    // A target nearer than the look-ahead: the target's own parameter.
    CompassLookaheadState near{4000.0f * 4000.0f, -1.0f, 0.0f};
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(CompassLookaheadParameter(&path, Polyline::At, 0.2f, 0.3f, false, near), 0.3f);
    // Out-of-range and non-finite inputs stay on the path.
    CompassLookaheadState odd{NAN, NAN, 0.0f};
    const float t = CompassLookaheadParameter(&path, Polyline::At, -3.0f, NAN, false, odd);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
}
