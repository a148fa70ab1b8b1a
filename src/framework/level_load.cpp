#include "framework/level_load.h"

bool LoadLevel() { return true; }
void LevelEndCleanup() {}
void LevelEndProgress() {}
void CheckpointClear() {}
void CheckpointRestore() {}
void ReleaseLevelWorlds() {}
