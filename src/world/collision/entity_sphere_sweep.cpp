// The swept-sphere test of the characters' line-of-fire, shot and dodge
// checks.

#include "world/collision/world_collision_query.h"
#include "world/entity/game_entity.h"

int GameEntity::MovingSphereTest(GameEntity* entity, const RwV3d* from, const RwV3d* to, GameEntity* ignored,
                                 float* outFraction, std::uint32_t mask, int sections) {
    float t = 1.0f;
    int hit = 0;
    if (from && to && (from->x != to->x || from->y != to->y || from->z != to->z)) {
        // The entity's own sweeps pass its own query mask when none is named.
        hit = LineTest(entity, from, to, ignored, &t, 1, mask, 1, sections ? 1 : 0, 0, eSurfaceSkipIfAny, 0);
        if (!hit) t = 1.0f;
        if (RpWorld* level = SlotCollisionWorld(kQueryLevelSlot)) {
            const RwLine segment{*from, *to};
            SegmentHit h;
            if (WorldCollisionQuery(level, &segment, &h, 1, 0, eSurfaceSkipIfAny) && h.t < t) {
                t = h.t;
                hit = 1;
            }
        }
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    }
    if (outFraction) *outFraction = t;
    return hit;
}
