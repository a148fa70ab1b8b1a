#include "world/collision/triangle_tests.h"

#include "platform/rw/rw_v3d_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace rwmath;

namespace {

constexpr float kFloorNormalY = 0.352f;

float Length2(const RwV3d& v) { return Dot(v, v); }

// The point of segment [a, b] nearest to p.
RwV3d ClosestOnSegment(const RwV3d& p, const RwV3d& a, const RwV3d& b) {
    const RwV3d ab = b - a;
    const float len2 = Length2(ab);
    float t = len2 > 0.0f ? Dot(p - a, ab) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return a + ab * t;
}

// The two axes kept when the triangle is seen along its normal's largest
// component, and the sign that keeps the winding counter-clockwise.
void ProjectionAxes(const RwV3d& n, int* u, int* v, float* sign) {
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax >= ay && ax >= az) {
        *u = 1, *v = 2, *sign = n.x >= 0.0f ? 1.0f : -1.0f;
    } else if (ay >= az) {
        *u = 2, *v = 0, *sign = n.y >= 0.0f ? 1.0f : -1.0f;
    } else {
        *u = 0, *v = 1, *sign = n.z >= 0.0f ? 1.0f : -1.0f;
    }
}

float Axis(const RwV3d& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }

// Twice the signed area of (a, b, p) in the projection: positive when p lies
// on the inner side of edge a -> b.
float EdgeSide(const RwV3d& a, const RwV3d& b, const RwV3d& p, int u, int v) {
    return (Axis(b, u) - Axis(a, u)) * (Axis(p, v) - Axis(a, v)) - (Axis(b, v) - Axis(a, v)) * (Axis(p, u) - Axis(a, u));
}

}  // namespace

float ClosestPointOnTriangle(const RwV3d* const vertices[3], const RwV3d* normal, RwV3d* point) {
    const RwV3d& p = *point;
    const RwV3d& n = *normal;
    const float e = Dot(p - *vertices[0], n);
    const RwV3d q = p - n * e;
    int u = 0, v = 0;
    float sign = 1.0f;
    ProjectionAxes(n, &u, &v, &sign);
    bool outside[3];
    bool inside = Length2(n) > 0.0f;
    for (int i = 0; i < 3; ++i) {
        outside[i] = sign * EdgeSide(*vertices[i], *vertices[(i + 1) % 3], q, u, v) < 0.0f;
        if (outside[i]) inside = false;
    }
    if (inside) {
        *point = q;
        return e * e;
    }
    // Outside: the nearest point of the edges the projection lies beyond
    // (of every edge when the normal gives no plane).
    const bool anyOutside = outside[0] || outside[1] || outside[2];
    float best = 0.0f;
    RwV3d answer = *vertices[0];
    bool found = false;
    for (int i = 0; i < 3; ++i) {
        if (anyOutside && !outside[i]) continue;
        const RwV3d c = ClosestOnSegment(p, *vertices[i], *vertices[(i + 1) % 3]);
        const float d2 = Length2(p - c);
        if (!found || d2 < best) {
            best = d2;
            answer = c;
            found = true;
        }
    }
    *point = answer;
    return best;
}

RwV3d EllipsoidReach(const RwV3d& radii) {
    const auto reach = [](float r) {
        return r != 0.0f ? std::fabs(r) * 1.0001f + 1e-2f : std::numeric_limits<float>::infinity();
    };
    return RwV3d{reach(radii.x), reach(radii.y), reach(radii.z)};
}

bool ClosestPointInTriangle(RwV3d* out, const RwV3d* point, const RwV3d* const vertices[3], const RwV3d* normal,
                            float limit) {
    const RwV3d& n = *normal;
    const float e = Dot(*point - *vertices[0], n);
    if (e < -limit || e > limit) return false;
    const RwV3d q = *point - n * e;
    float side[3];
    RwV3d inward[3];
    int outsideCount = 0;
    for (int i = 0; i < 3; ++i) {
        RwV3d m = Cross(n, *vertices[(i + 1) % 3] - *vertices[i]);
        const float len = std::sqrt(Length2(m));
        if (len <= 0.0f) return false;  // a degenerate triangle has no inside
        inward[i] = m * (1.0f / len);
        side[i] = Dot(q - *vertices[i], inward[i]);
        if (side[i] < -limit) return false;
        if (side[i] < 0.0f) ++outsideCount;
    }
    if (outsideCount == 0) {
        *out = q;
        return true;
    }
    if (outsideCount == 1) {
        for (int i = 0; i < 3; ++i) {
            if (side[i] < 0.0f) {
                *out = ClosestOnSegment(q, *vertices[i], *vertices[(i + 1) % 3]);
                return true;
            }
        }
    }
    if (outsideCount == 2) {
        // The vertex the two edges share: edge i runs from vertex i to i + 1.
        for (int i = 0; i < 3; ++i) {
            if (side[i] >= 0.0f) {
                *out = *vertices[(i + 2) % 3];
                return true;
            }
        }
    }
    return false;
}

bool ProbeStepHeight(const RwV3d* centre, const RwV3d* const vertices[3], const RwV3d* normal, RwV3d* out,
                     float limit) {
    const float ny = std::fabs(normal->y);
    if (ny < kFloorNormalY) return false;
    const RwV3d offsets[4] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -20.0f}, {14.142f, 0.0f, 14.142f}, {-14.142f, 0.0f, 14.142f}};
    float best = out->y;
    bool found = false;
    for (const RwV3d& o : offsets) {
        const RwV3d p = *centre + o;
        // How far up from the probe point the plane lies at its x and z
        // (negative: below it).
        const float u = Dot(*vertices[0] - p, *normal) / ny;
        if (!(u > -limit && u <= 0.0f)) continue;
        const float height = p.y + u;
        if (height <= best) continue;
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) {
            const RwV3d& a = *vertices[i];
            const RwV3d& b = *vertices[(i + 1) % 3];
            inside = (b.z - a.z) * (p.x - a.x) - (b.x - a.x) * (p.z - a.z) > 0.0f;
        }
        if (!inside) continue;
        best = height;
        found = true;
    }
    if (found) out->y = best;
    return found;
}

float TriangleHorizontalExtent(const RwV3d* const v[3]) {
    const float x = std::max({v[0]->x, v[1]->x, v[2]->x}) - std::min({v[0]->x, v[1]->x, v[2]->x});
    const float z = std::max({v[0]->z, v[1]->z, v[2]->z}) - std::min({v[0]->z, v[1]->z, v[2]->z});
    return std::max(x, z);
}

float TriangleVerticalExtent(const RwV3d* const v[3]) {
    return std::max({v[0]->y, v[1]->y, v[2]->y}) - std::min({v[0]->y, v[1]->y, v[2]->y});
}
