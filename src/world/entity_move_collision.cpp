/*
 * Answers movement calls with results already held in the shared CollisionPlaceholder, without
 * moving anything. Both movement functions raise their own call counter and end in Report, which
 * copies the results out. The entity, frame, vectors and contact record given to them are neither
 * read nor changed.
 */
#include "world/entity_move_collision.h"

#include "world/collision_placeholder.h"

namespace {

// An output pointer may be null and is then skipped; the others are written on every call.
void Report(int* stepFlag, float* groundHeight, int* groundFound, int* contact, int* ground, int* wall) {
    const CollisionPlaceholder& p = GetCollisionPlaceholder();
    if (stepFlag) *stepFlag = p.step;
    if (groundHeight) *groundHeight = p.groundHeight;
    if (groundFound) *groundFound = p.groundFound;
    if (contact) *contact = p.contact;
    if (ground) *ground = p.ground;
    if (wall) *wall = p.wall;
}

}  // namespace

void ContactRecordClearHits(ContactRecord*) {}

void MoveEllipsoid(GameEntity*, RwFrame*, const RwV3d*, int* stepFlag, const RwV3d*, float* groundHeight,
                   int* groundFound, int* contact, float, int* ground, int* wall, ContactRecord*) {
    ++GetCollisionPlaceholder().moveCalls;
    Report(stepFlag, groundHeight, groundFound, contact, ground, wall);
}

// The settle value is recorded but has no effect on the results.
void SweepEntityAgainstWorld(GameEntity*, RwFrame*, const RwV3d*, int* stepFlag, const RwV3d*, float* groundHeight,
                             int* groundFound, int* contact, float, int* ground, int* wall, ContactRecord*,
                             int settle) {
    CollisionPlaceholder& p = GetCollisionPlaceholder();
    ++p.sweepCalls;
    p.lastSettle = settle;
    Report(stepFlag, groundHeight, groundFound, contact, ground, wall);
}

// Remembers the latest entity by pointer without reading it, so null is accepted.
void EntityAgainstEntityPass(GameEntity* entity) {
    CollisionPlaceholder& p = GetCollisionPlaceholder();
    ++p.entityPassCalls;
    p.lastEntityPass = entity;
}
