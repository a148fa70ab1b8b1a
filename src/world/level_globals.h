#pragma once
// The level's player entities by player index (0 the local player).
// (Placeholder: no players yet.)

class GameEntity;

GameEntity* LevelGlobalGet(int index);
