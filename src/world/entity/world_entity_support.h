#pragma once
// Steps the world's own entity classes share: their primary animation
// object, their script objects and messages, the named object that names
// them, the explosion message's arguments and the side rule of hits.

#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class AIObject;
class GameEntity;
class GodClump;
class PObject;
class Trigger;
struct RpClump;

// Pool memory for an entity of the console size that a trigger makes: of
// the trigger's type, and evictable when the trigger's flags allow it.
void* AllocateTriggerEntity(Trigger* trigger, int consoleSize);
// An entity whose set-up failed is destroyed: none is given back then.
bool DroppedIfCreationFailed(GameEntity* entity);

// The loaded model of the id, none when it is not loaded or not a model.
GodClump* LoadedModel(GodID id);

// Takes an animation object of the kind for the render clump's hierarchy,
// owned by the entity; with updateModelling the hierarchy also updates the
// frames' modelling matrices. False when none can be had.
bool TakePrimaryAnimObject(GameEntity* entity, int kind, bool updateModelling);
void ReleasePrimaryAnimObject(GameEntity* entity);

std::uint32_t CreateEntityAIObject(GameEntity* owner, GodID stateMachine, GodID taskList);
AIObject* EntityAIObjectOf(std::uint32_t handle);
void DestroyEntityAIObject(std::uint32_t* handle);
std::uint32_t CreateEntityPObject(GameEntity* owner, int mode);
PObject* EntityPObjectOf(std::uint32_t handle);
void DestroyEntityPObject(std::uint32_t* handle);

// Posts a named message to the entity's AI object (nothing without one).
void PostToEntity(GameEntity* entity, const char* name, const std::uint32_t* args, int count);
// Posts "HitByBullet" and then "HitByBulletRWS" with 0.
void PostBulletHit(GameEntity* entity);
// "HitByExplosion" with the position, the value and the in-front flag (the
// vector from the position to the entity does not point along its
// forward axis), then "HitByExplosionRWS" with 0.
void PostExplosionHit(GameEntity* entity, const RwV3d& from, std::uint32_t value);
std::uint32_t FloatArgument(float value);

// The named object takes the entity's handle and the flags; clearing it
// leaves it without entity.
void BindNamedObject(GodID namedObject, const GameEntity* entity, std::uint32_t flags);
void ClearNamedObject(GodID namedObject);

// True when the shooter's side is one the object takes no hits from.
bool RefusesSide(std::uint32_t shooterKind, bool side1Hits, bool side2Hits);
