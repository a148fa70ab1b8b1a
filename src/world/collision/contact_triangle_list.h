#pragma once
// The triangles a move gathers: the contact triangles (what the player's
// move resolves, and what movers with blob shadows touched) and the shadow
// receivers that the renderer projects entity shadows onto. Each list has
// its own storage; the shadow list keeps its console numbering, entries 150
// to 299, so a shadow count of 150 still means none. A full list drops the
// newest triangle and counts the drop.

#include "platform/rw/rw_types.h"

class GameEntity;
struct RpAtomic;

struct ContactTriangleList {
    static constexpr int kCapacity = 350;
    // Where a triangle came from: an entity's collision model, or the world.
    struct Source {
        GameEntity* entity = nullptr;
        RpAtomic* atomic = nullptr;
        int surface = -1;
    };
    RwV3d vertices[kCapacity][3] = {};
    RwV3d normals[kCapacity] = {};
    Source sources[kCapacity] = {};
    int count = 0;
    int drops = 0;

    void Reset() { count = 0; }
    bool Full() const { return count >= kCapacity; }
    // False (and a drop counted) when full.
    bool Append(const RwV3d* const v[3], const RwV3d* normal);
};

struct ShadowTriangleList {
    static constexpr int kFirst = 150;
    static constexpr int kEnd = 300;
    RwV3d vertices[kEnd - kFirst][3] = {};
    RwV3d normals[kEnd - kFirst] = {};
    int count = kFirst;  // kFirst: empty
    int drops = 0;

    void Reset() { count = kFirst; }
    bool Append(const RwV3d* const v[3], const RwV3d* normal);
    // Entry i, kFirst <= i < count.
    const RwV3d* Vertices(int i) const { return vertices[i - kFirst]; }
    const RwV3d& Normal(int i) const { return normals[i - kFirst]; }
};

ContactTriangleList& GetContactTriangles();
ShadowTriangleList& GetShadowTriangles();

// How far in front of the level camera entities gather shadow receivers
// (the renderer's sprite draw distance).
extern float SpriteDrawDistance;
