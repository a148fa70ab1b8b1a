#pragma once
// The level load sequence: the level's files, then a staged start that the
// frame tick advances one stage per frame until the level runs.
// (Placeholder: the level has no files yet; LoadLevel runs the framework
// commands around them, and the stages run with the hooks that exist.)

#include <cstdint>

// Load-sequence stage flags, cleared by the start and shutdown lists.
extern std::int32_t LevelStarted;           // set by the start command (1803)
extern std::int32_t LoadStageActivate;      // set by stage 1
extern std::int32_t LoadStageRunEvents;     // set by the creation hook once the level started
extern std::int32_t LoadStageSections;      // set by UpdateWantedSections
extern std::int32_t LoadStageRestartEvent;  // set by the restart list
// Set by stage 2: enables pause handling and lets the reset command run the lists.
extern std::int32_t LevelRunning;
// The loading-progress count of the restart list.
extern std::int32_t LoadingProgressCount;

// Clears the six words above.
void ClearLoadSequenceFlags();

bool LoadLevel();
// True when the level runs and no stage or restart is pending.
bool LoadSequencer();
void UpdateWantedSections();
// A loading-step hook with no visible effect.
void AdvanceLoadingProgress();
void CheckpointSave();
void LevelEndCleanup();
void LevelEndProgress();
void CheckpointClear();
void CheckpointRestore();
// Releases the worlds of the level and its sections.
void ReleaseLevelWorlds();
