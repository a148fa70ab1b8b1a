#pragma once
// The level's section settings. (Placeholder until the level objects are built.)

class SectionInfo {
public:
    // Module start hook: default section settings and the four section budgets.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    // The level's section-selection flag (0: no per-slot sizes).
    static int GetSectionFlag();
};
