#pragma once
// The mission objectives. (Placeholder until the level objects are built.)

class ObjectiveManager {
public:
    // Module start hook: resets every slot.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    static void Tick(float frameTime);
};
