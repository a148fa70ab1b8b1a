#pragma once
// Pulse zones. (Placeholder until the level objects are built.)

class PulseZones {
public:
    // Module start hook: creates the pool and clears the 264-byte zone table.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    static void Tick(float frameTime);
};
