/*
 * Runs the geometric tests of the collision queries as ordinary functions and remembers which
 * program id counts as resident. The residency calls only change g_resident and the load counter;
 * the tests do not look at them, so the resident id has no effect on a result.
 * ClosestPointsProgram works through a batch, while the segment and plane tests take one triangle
 * or one point per call.
 */
#include "world/collision/collision_programs.h"

#include "platform/rw/rw_v3d_ops.h"
#include "world/collision/triangle_tests.h"

#include <cmath>

using namespace rwmath;

namespace {

// What the console's one vector unit holds, whichever query uploaded it.
int g_resident = eCollisionProgramNone;
int g_uploads = 0;

RwV3d V3(const float q[4]) { return RwV3d{q[0], q[1], q[2]}; }

}  // namespace

int ResidentCollisionProgram() { return g_resident; }

void MakeCollisionProgramResident(int program) {
    if (g_resident == program) return;
    g_resident = program;
    ++g_uploads;
}

void ForgetResidentCollisionProgram() { g_resident = eCollisionProgramNone; }

int CollisionProgramUploads() { return g_uploads; }

int ClosestPointsProgram(const float sphere[4], const CollisionBatchItem* items, int count,
                         CollisionBatchResult* results) {
    const RwV3d centre = V3(sphere);
    const float r2 = sphere[3] * sphere[3];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const CollisionBatchItem& item = items[i];
        const RwV3d v0 = V3(item.v0), v1 = V3(item.v1), v2 = V3(item.v2), normal = V3(item.normal);
        const RwV3d* const vertices[3] = {&v0, &v1, &v2};
        RwV3d closest = centre;
        // The returned value is held against the squared radius, so radius 5 admits values up to
        // and including 25. Misses leave no gap in results, so result i need not belong to item i.
        if (ClosestPointOnTriangle(vertices, &normal, &closest) > r2) continue;
        CollisionBatchResult& out = results[n++];
        out.closest[0] = closest.x, out.closest[1] = closest.y, out.closest[2] = closest.z, out.closest[3] = 1.0f;
        out.normal[0] = normal.x, out.normal[1] = normal.y, out.normal[2] = normal.z, out.normal[3] = 0.0f;
    }
    return n;
}

bool SegmentTriangleProgram(const float start[4], const float direction[4], const RwV3d* v0, const RwV3d* v1,
                            const RwV3d* v2, float* t) {
    const RwV3d s = V3(start);
    const RwV3d d = V3(direction);
    const RwV3d e1 = *v1 - *v0;
    const RwV3d e2 = *v2 - *v0;
    const RwV3d p = Cross(d, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 1e-12f) return false;  // along the plane, or no triangle
    const float inv = 1.0f / det;
    const RwV3d o = s - *v0;
    // u and v are the hit's weights along e1 and e2; inside the triangle both are at least 0 and
    // their sum at most 1. For the triangle (0,0,0), (1,0,0), (0,1,0), start (0.25,0.25,1) and
    // direction (0,0,-2), det is 2, u and v are 0.25 and t is 0.5.
    const float u = Dot(o, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const RwV3d q = Cross(o, e1);
    const float v = Dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float along = Dot(e2, q) * inv;
    if (along < 0.0f || along > 1.0f) return false;
    *t = along;
    return true;
}

int ZonePlanesProgram(const float point[4], const float* planes, int count) {
    int inside = 0;
    for (int i = 0; i < count; ++i) {
        const float* plane = planes + 4 * i;
        if (plane[0] * point[0] + plane[1] * point[1] + plane[2] * point[2] <= plane[3]) ++inside;
    }
    return inside;
}
