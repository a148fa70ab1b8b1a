#pragma once
// The help-message queue. (Placeholder until the level objects are built.)

class HelpMessageQueue {
public:
    // Module start hook: clears the 32 slots.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
};
