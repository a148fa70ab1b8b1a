#pragma once
// The spawn pools. (Placeholder until the level objects are built.)

class Trigger;

class CCESSPoolManager {
public:
    // Module start hook: the two tracker pools.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    static void Tick(float frameTime);
    // Forgets the trigger's trackers (its restart and its end).
    static void RemoveTracker(Trigger* trigger);
};
