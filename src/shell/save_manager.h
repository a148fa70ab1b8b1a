#pragma once
// The save manager: the MC_ routines that start and check the card in port
// 0, slot 0, list its four profile slots, format it, save a profile with the
// save directory, icon, "icon.sys", marker and slot files, scan a save for
// damage and account for space. Each routine blocks, polling the card.

#include "core/settings_record.h"
#include "platform/rw/rw_file_functions.h"
#include "shell/memory_card.h"

#include <cstdint>

struct SaveCard : MemoryCard {
    int spaceUsed = -1;       // bytes the save takes; -1 until measured
    int freeBytes = -1;       // from the last check; -1 after a failed one
    int lastCheckResult = 0;  // of the last check
    int saveSize = -1;        // a whole save's bytes, computed once
};

constexpr int kProfileSlots = 4;
constexpr int kProfileNameBytes = 12;
constexpr int kMarkerFileSize = 32;
constexpr int kExpectedIconSize = 50824;
// A slot read asks one byte more, so a longer file shows.
constexpr int kSlotReadSize = 217;
constexpr const char* kSaveIconDiscFolder = "SHELL\\FEND\\INSTANCE\\SKY";
constexpr const char* kSlotFilePrefix = "BASLUS-99901_";

// Listing statuses.
enum : int { eMcSlotValid = 0, eMcSlotMissing = 1, eMcSlotDamaged = 2 };

bool MC_Start(SaveCard* card, int port, int slot);
void MC_Stop(SaveCard* card);
int MC_CheckCard(SaveCard* card);
bool MC_LoadProfiles(SaveCard* card, int status[kProfileSlots], char names[kProfileSlots][kProfileNameBytes]);
bool MC_FormatCard(SaveCard* card);
// 0 saved, 1 the directory was refused or the slot is not 0..3, else the
// first failing write's result.
int MC_SaveProfile(SaveCard* card, int slot);
int MC_WriteIcons(SaveCard* card);
// 0 written, 1 open refused or failed, 2 write or finishing failed.
int MC_WriteFile(SaveCard* card, const char* path, const char* tempPath, const void* data, int size);
SaveTime MC_ReadSaveTime(SaveCard* card);
// 0 good or no save, 2 a damaged slot file, 3 save files missing or of the wrong size.
int MC_ScanSlots(SaveCard* card);
int MC_SpaceUsed(SaveCard* card);
bool MC_HasRoom(SaveCard* card);
int MC_SaveSize(SaveCard* card);
int MC_ClustersNeeded(const int* sizes, int count);
// "/BASLUS-99901/BASLUS-99901_N.chk" (slot 4 is the temporary file).
void MC_SaveFileName(char* buffer, std::size_t size, int slot);
// The size of a file opened through the file functions.
int MC_FileSize(RwFileHandle file);

// The memory-card pages block listing while they run.
void MC_SetAccessBlocked(bool blocked);
bool MC_AccessBlocked();
// The level end lends its freed level memory for the icon read; none takes
// it back.
void MC_LendIconBuffer(void* block, int size);
