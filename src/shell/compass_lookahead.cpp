/*
 * Finds how far ahead on a path to aim by adjusting a parameter step until the squared
 * straight-line distance from the player's point comes near a target. The caller's state carries
 * the step, its adjustment and the target between calls, so only an unset step needs the coarse
 * halving pass.
 */
#include "shell/compass_lookahead.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTolerance = 15000.0f;
constexpr int kHalvings = 101;
constexpr int kAdjustments = 26;

float Clamp01(float t) { return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f; }

RwV3d PointAt(const void* path, CompassPathPoint point, float t) {
    RwV3d p{};
    if (!point(path, Clamp01(t), &p)) p = RwV3d{};
    return p;
}

float DistSq(const RwV3d& a, const RwV3d& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

float CompassLookaheadParameter(const void* path, CompassPathPoint point, float g, float h, bool vehicle,
                                CompassLookaheadState& state) {
    g = Clamp01(g);
    h = Clamp01(h);
    if (!point || h == g) return h;
    float& K = state.lookaheadSq;
    float& s = state.step;
    if (!std::isfinite(K)) K = -1.0f;
    if (!std::isfinite(s)) s = -1.0f;
    if (s < 0.0f) {
        s = 1.0f;
        if (K < 0.0f) K = vehicle ? 1000000.0f : 250000.0f;
        const RwV3d start = PointAt(path, point, 0.0f);
        // On a straight path 4000 units long with K = 250000, s halves from 1 to 0.0625, where the
        // squared distance is 62500, and adjust becomes 0.015625.
        for (int i = 0; i < kHalvings && DistSq(start, PointAt(path, point, s)) >= K; ++i) s *= 0.5f;
        state.adjust = s / 4.0f;
    }
    const float n = h > g ? 1.0f : -1.0f;
    const RwV3d A = PointAt(path, point, g);
    float P = DistSq(A, PointAt(path, point, g + n * s));
    if (std::fabs(K - P) >= kTolerance) {
        const float d = P > K ? -state.adjust : state.adjust;
        for (int i = 0; i < kAdjustments; ++i) {
            const float sPrev = s, pPrev = P;
            s = Clamp01(s + d);
            P = DistSq(A, PointAt(path, point, g + n * s));
            if (std::fabs(K - P) < kTolerance) {
                if (std::fabs(K - pPrev) < std::fabs(K - P)) s = sPrev;
                break;
            }
            const bool passed = d > 0.0f ? (P > K || s >= 1.0f) : (P < K || s <= 0.0f);
            if (passed) {
                float span = P - pPrev;
                if (span == 0.0f) span = 1.0f;
                // The target lies between the last two samples, so interpolate: K = 250000 between
                // 200000 at 0.10 and 300000 at 0.12 gives 0.11.
                s = Clamp01(sPrev + (K - pPrev) / span * (s - sPrev));
                break;
            }
        }
    }
    float t = g + n * s;
    // Never look past the target, whichever direction n points.
    if (std::fabs(t - g) > std::fabs(h - g)) t = h;
    return Clamp01(t);
}
