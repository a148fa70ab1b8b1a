#pragma once
// The level load sequence and the level end. (Placeholder: the level
// "loads" at once and is empty.)

bool LoadLevel();
void LevelEndCleanup();
void LevelEndProgress();
void CheckpointClear();
void CheckpointRestore();
// Releases the worlds of the level and its sections.
void ReleaseLevelWorlds();
