#pragma once
// Controls of the collision placeholders until collision is built: the
// result every move reports, the ground every line query hits, and how
// often each was called.

class GameEntity;

struct CollisionPlaceholder {
    // The five results and the ground height of every move or sweep.
    int step = 0;
    int groundFound = 0;
    int contact = 0;
    int ground = 0;
    int wall = 0;
    float groundHeight = 0.0f;
    int moveCalls = 0;
    int sweepCalls = 0;
    int lastSettle = -1;
    int entityPassCalls = 0;
    GameEntity* lastEntityPass = nullptr;
    // A horizontal ground at this height for line queries that cross it.
    bool lineGround = false;
    float lineGroundY = 0.0f;
};

CollisionPlaceholder& GetCollisionPlaceholder();
