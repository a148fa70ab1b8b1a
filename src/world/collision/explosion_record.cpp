/*
 * Works out a blast's centre, adding the offset unrotated by the matrix.
 */
#include "world/collision/explosion_record.h"

#include "platform/rw/rw_matrix.h"

RwV3d ExplosionRecord::Centre() const {
    RwV3d c = matrix ? matrix->pos : RwV3d{0.0f, 0.0f, 0.0f};
    c.x += offset.x;
    c.y += offset.y;
    c.z += offset.z;
    return c;
}
