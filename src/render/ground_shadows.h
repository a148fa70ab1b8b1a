#pragma once
// Ground shadows: textured triangles cut from the collision ground under an
// object, queued during the frame tick into one of ten slots and drawn in
// the effects pass. Slot 0 takes the "tankshadow" texture, slot 1
// "charactershadow"; the others draw untextured.

#include "platform/rw/rw_im3d.h"

struct RwBBox;
struct RwRaster;
struct RwV3d;

constexpr int kShadowSlots = 10;
constexpr int kShadowSlotTriangles = 350;
constexpr float kShadowLift = 5.0f;
constexpr float kShadowProbeLength = 1000.0f;
constexpr float kShadowBand = -150.0f;
constexpr float kShadowSlopeLimit = 0.766f;
constexpr int kCharacterShadowSlot = 1;
constexpr int kTankShadowSlot = 0;

struct ShadowSlot {
    RwIm3DVertex* triangles = nullptr;  // kShadowSlotTriangles x 3, allocated at first use
    int count = 0;
    RwRaster* raster = nullptr;
};

// Queues the shadow of one object: a probe from position along direction
// (normalised in place) finds the ground, whose triangles near the hit are
// projected along the frame of direction and forward. reuseTriangles takes
// the triangles the latest gathering left in the shared shadow list (the
// move collision's, or another caller's). Nothing is queued for a slot
// outside 0..9, a size of 0 or less, a zero direction, a forward along the
// direction, a position behind the level camera or beyond the draw
// distance, or a slot buffer that cannot be allocated.
void QueueSprite(const RwV3d* position, RwV3d* direction, const RwV3d* forward, int slot, int reuseTriangles,
                 float sizeX, float sizeZ);
// The ground triangles meeting the box whose slope is gentle enough, into
// the shared shadow list (emptied first).
void GatherShadowTriangles(const RwBBox* box);
// Draws and empties every slot (inside the effects pass); a slot whose
// transform fails keeps its triangles.
void DrawQueuedSprites();
// Frees every slot's buffer (level start and end).
void FreeSpriteBuffers();

const ShadowSlot& GetShadowSlot(int slot);
