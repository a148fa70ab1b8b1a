#pragma once
// The level's player trigger. (Placeholder until the level objects are built.)

class PlayerTrigger {
public:
    // Module start hook: clears the level's player-trigger pointer.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
};
