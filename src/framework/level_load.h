#pragma once
// The level load sequence: the level's files in order (GLOBAL.DFF, LEVEL.DFF,
// LEVEL.RWS, GODDATA.DFF), the stage flags of the staged start that follows
// (the game runs its stages, game/level_start.h), the wanted sections, the
// checkpoint snapshot and the level end's carry-over record.

#include <cstddef>
#include <cstdint>

struct CarryOverState;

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

// False when the level's data could not be loaded (a malformed LEVEL.RWS,
// no level memory); the reason is logged.
bool LoadLevelFiles();
void PreloadLevelAssets();
void LoadGodDataFile();
// Reads SECTIONS\S_n.RWS into a slot; the slot index, or -1.
int LoadLevelSection(int section);
void UpdateWantedSections();
// Whether a section request waits in the loader's ring.
bool SectionRequestWaiting();
// Requests of records that nothing can bring any more (no load step is
// outstanding and the loader has nothing to do): each record is named in
// the log once a level, and what asked for it goes without it, so that the
// level does not wait for it for ever. True when any was given up.
bool DropUnanswerableRequests();
// One loading step while the first load's screen is up: counted, and the
// program's title hook (none: nothing drawn) shows the count. The count
// starts again once the level runs.
void AdvanceLoadingProgress();
void SetLoadingTitleHook(void (*hook)(int steps));
int LoadingProgressSteps();

// "LEVELS\<level>\<file>", upper-cased; false when it does not fit.
bool LevelPathFormat(char* buffer, std::size_t size, const char* file);
void BuildLevelPath(char* buffer, std::size_t size, const char* text);

struct CheckpointSnapshot {
    std::uint8_t defaultClumpBank = 0;
    std::int32_t sections[4] = {};
    std::uint64_t animPackIds[6] = {};  // GodID words, first in the low half
    // The scripts' checkpoint register: a snapshot keeps it, a cleared
    // snapshot (the next level) starts it at 0.
    std::int32_t checkpointRegister = 0;
};
const CheckpointSnapshot& GetCheckpointSnapshot();
void CheckpointSave();
void SetCheckpointRegister(std::int32_t value);
std::int32_t GetCheckpointRegister();
void CheckpointClear();
void CheckpointRestore();

// Replaces an implausible carry-over record by the default one; true when it was kept.
bool ValidateCarryOver(CarryOverState& record);
// Where the level end gets the local player's carry-over record (the player area).
using CarryOverSource = bool (*)(CarryOverState* out);
void SetCarryOverSource(CarryOverSource source);
// Cancels the loads, releases the sections and lends the first section
// slot's block to the memory-card save.
void LevelEndCleanup();
// How a level ends: through the quit path (the save is offered), on to the
// next level in the same run, or on to a next level that a later run plays
// (the campaign hands back between levels, so the save is offered there too).
enum class LevelEndPath { Quit, NextLevel, NextLevelInLaterRun };
// The player's carried state into the settings record; on the quit path and
// before a later run the memory-card save conversation; then the record's
// last profile block.
void LevelEndProgress(LevelEndPath path);
// The two lines that warn, while the level end's save writes, not to take
// the card out.
void DrawSaveWarning();
// Releases the level memory block (after the shutdown list released the sections).
void ReleaseLevelWorlds();
// Fills the loader's section services (sections stream on the loader thread).
void InstallSectionLoaderServices();
