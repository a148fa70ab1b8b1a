#pragma once
// Small engine operations used across the game.

struct RpAtomic;
struct RpClump;
struct RpWorld;

// Sets or clears the render flag (0x04) of every atomic of the clump.
void ClumpSetVisible(RpClump* clump, int on);
// Sets or clears the collision-test flag (0x01) of every atomic of the clump.
void ClumpSetCollisionTest(RpClump* clump, int on);
// The first atomic whose geometry has a skin, or null.
RpAtomic* ClumpHasSkin(RpClump* clump);
// A world whose box spans -500000 to 500000 on each axis.
RpWorld* CreateEmptyWorld();
// b - a in degrees, wrapped into [-180, 180).
float AngleDifferenceDeg(float a, float b);
