#pragma once
// The level-info settings. (Placeholder until the level objects are built.)

class LevelInfo {
public:
    // Module start hook: clears the level-info settings.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
};
