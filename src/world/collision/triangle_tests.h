#pragma once
// The point-and-triangle tests of the move collision. Triangles are given by
// their three vertices and their unit normal; a walkable floor's normal
// points up ((v1 - v0) x (v2 - v0) with the vertices counter-clockwise seen
// from above).

#include "platform/rw/rw_types.h"

#include <algorithm>
#include <cmath>

// The point of the triangle nearest to point, written over point; returns the
// squared distance between them.
float ClosestPointOnTriangle(const RwV3d* const vertices[3], const RwV3d* normal, RwV3d* point);

// The point of the triangle nearest to point, found within limit of the
// triangle's plane and of its edges; false (out untouched) when the point is
// farther than that.
bool ClosestPointInTriangle(RwV3d* out, const RwV3d* point, const RwV3d* const vertices[3], const RwV3d* normal,
                            float limit);

// The height of a floor triangle (|normal.y| >= 0.352) at most limit below
// any of four probe points around centre; out->y is raised to the highest one
// found above its value (start it at -1000000). True when one was found.
bool ProbeStepHeight(const RwV3d* centre, const RwV3d* const vertices[3], const RwV3d* normal, RwV3d* out,
                     float limit);

// How far along each axis a point of a triangle must lie from an
// ellipsoid's centre to be plainly outside it: its radii with a rounding's
// margin (an axis of radius 0 counts as unbounded).
RwV3d EllipsoidReach(const RwV3d& radii);
// Whether every point of the box lies beyond centre + or - reach along an
// axis, so that the closest point to centre of any triangle inside it is
// outside the ellipsoid (the ellipsoid distance of ClosestPointOnTriangle's
// answer is at least 1). Inline: the move's walks ask it of every node.
inline bool EllipsoidPlainlyApartFromBox(const RwV3d& centre, const RwV3d& reach, const RwBBox& box) {
    // The centre's own rounding grows with its distance from the origin.
    const auto beyond = [](float c, float r, float low, float high) {
        r += std::fabs(c) * 1e-5f;
        return low > c + r || high < c - r;
    };
    return beyond(centre.x, reach.x, box.inf.x, box.sup.x) || beyond(centre.z, reach.z, box.inf.z, box.sup.z) ||
           beyond(centre.y, reach.y, box.inf.y, box.sup.y);
}
// The same of a triangle: true when it lies wholly in such a box.
inline bool EllipsoidPlainlyApart(const RwV3d& centre, const RwV3d& reach, const RwV3d* const vertices[3]) {
    const RwV3d& a = *vertices[0];
    const RwV3d& b = *vertices[1];
    const RwV3d& c = *vertices[2];
    const RwBBox box{{std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})},
                     {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})}};
    return EllipsoidPlainlyApartFromBox(centre, reach, box);
}

// The horizontal (larger of x and z) and vertical extents of a triangle.
float TriangleHorizontalExtent(const RwV3d* const vertices[3]);
float TriangleVerticalExtent(const RwV3d* const vertices[3]);
