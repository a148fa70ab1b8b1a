#pragma once
// The target notices of the entity hit tests (the tests themselves are
// GameEntity operations).

class GameEntity;

// Stores the entity's dead flag and tells every soldier, dog and vehicle
// whose AI targets it ("TargetDestroyed").
void NotifyTargetDestroyed(GameEntity* entity, int dead);
