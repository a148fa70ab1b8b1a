#pragma once
// The level's starting sections. (Placeholder until the level objects are built.)

class StartingSections {
public:
    // Module start hook: the default starting sections 1 to 4.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
};
