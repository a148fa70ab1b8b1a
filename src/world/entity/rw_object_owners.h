#pragma once
// The entity that owns an engine object, kept as its handle in the object's
// link record, so that a dead owner is found as none.

struct RpAtomic;
struct RpClump;
struct RpLight;
struct RwFrame;
class GameEntity;

void AtomicSetOwner(RpAtomic* atomic, const GameEntity* entity);
void ClumpSetOwner(RpClump* clump, const GameEntity* entity);
void FrameSetOwner(RwFrame* frame, const GameEntity* entity);
void LightSetOwner(RpLight* light, const GameEntity* entity);
GameEntity* AtomicGetOwnerEntity(const RpAtomic* atomic);
GameEntity* ClumpGetOwnerEntity(const RpClump* clump);
GameEntity* FrameGetOwnerEntity(const RwFrame* frame);
