#pragma once
// The program's forms of the player's own steps. A program that leaves a
// slot empty keeps the shared step: no lean, and the heal search of two
// entity lists.

class GameEntity;
class PlayerEntity;

struct PlayerVariants {
    // After the view's angles each frame: the lean with the view.
    void (*leanWithView)(PlayerEntity* player, float frameTime) = nullptr;
    // The nearest hurt character in the cone within the radius, or none.
    GameEntity* (*findNearestInCone)(PlayerEntity* player, float radius) = nullptr;
};
PlayerVariants& GetPlayerVariants();
