/*
 * Tests a segment against one horizontal plane at the placeholder's ground height, from above or
 * below; the last three arguments go unused.
 */
#include "world/world_line_query.h"

#include "world/collision_placeholder.h"

int WorldLineQuery(const RwV3d* start, const RwV3d* end, RwV3d* outPoint, RwV3d* outNormal, std::uint32_t, int,
                   int) {
    const CollisionPlaceholder& p = GetCollisionPlaceholder();
    if (!p.lineGround || !start || !end) return 0;
    const float y = p.lineGroundY;
    const bool crosses = (start->y >= y && end->y <= y) || (start->y <= y && end->y >= y);
    // A segment lying in the plane is no hit, which also keeps the divisor below from being zero.
    if (!crosses || start->y == end->y) return 0;
    if (outPoint) {
        const float t = (start->y - y) / (start->y - end->y);
        *outPoint = RwV3d{start->x + (end->x - start->x) * t, y, start->z + (end->z - start->z) * t};
        if (outNormal) *outNormal = RwV3d{0.0f, 1.0f, 0.0f};
    }
    return 1;
}
