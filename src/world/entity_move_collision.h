#pragma once
// The move collision the entity's world-collision step calls: the ellipsoid
// move of ordinary entities, the sweep of characters, and the pass of an
// entity against the other entities. (Placeholder until collision is built:
// each reports what collision_placeholder.h holds, nothing found by
// default, and moves nothing.)

#include "platform/rw/rw_v3d.h"

class GameEntity;
struct ContactRecord;
struct RwFrame;

// The mover's record of wall and entity contacts: its hit words cleared.
void ContactRecordClearHits(ContactRecord* record);

void MoveEllipsoid(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag, const RwV3d* radii,
                   float* groundHeight, int* groundFound, int* contact, float stepHeight, int* ground, int* wall,
                   ContactRecord* contactRecord);
void SweepEntityAgainstWorld(GameEntity* entity, RwFrame* frame, const RwV3d* centreOffset, int* stepFlag,
                             const RwV3d* radii, float* groundHeight, int* groundFound, int* contact,
                             float stepHeight, int* ground, int* wall, ContactRecord* contactRecord, int settle);
// The entity-against-entity pass of one entity.
void EntityAgainstEntityPass(GameEntity* entity);
