#pragma once
// The point-and-triangle tests of the move collision. Triangles are given by
// their three vertices and their unit normal; a walkable floor's normal
// points up ((v1 - v0) x (v2 - v0) with the vertices counter-clockwise seen
// from above).

#include "platform/rw/rw_types.h"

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
// Whether the triangle lies wholly beyond centre + or - reach along an axis,
// so that its closest point to centre is outside the ellipsoid (the
// ellipsoid distance of ClosestPointOnTriangle's answer is at least 1).
bool EllipsoidPlainlyApart(const RwV3d& centre, const RwV3d& reach, const RwV3d* const vertices[3]);
// The same of a box: true when every point in it is plainly apart, so that
// every triangle inside it is.
bool EllipsoidPlainlyApartFromBox(const RwV3d& centre, const RwV3d& reach, const RwBBox& box);

// The horizontal (larger of x and z) and vertical extents of a triangle.
float TriangleHorizontalExtent(const RwV3d* const vertices[3]);
float TriangleVerticalExtent(const RwV3d* const vertices[3]);
