#pragma once
// The base class of every world entity. (Placeholder until the world is built.) Only the
// frame tick's scan of the entity lists exists.

struct RwCamera;

class GameEntity {
public:
    // Sorts the entity lists against the camera before the entity updates.
    static void ScanLists(RwCamera* camera);
};
