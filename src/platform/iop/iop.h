#pragma once
// Stand-in for the SIF layer and the IOP: remote calls, the IOP heap, the
// disc library's start, IOP reboot and module load, stop and unload. A
// module "loads" when its file exists in the disc folder; nothing runs.
// Every call is recorded in order so start-up can be checked.

#include <cstdint>
#include <string>
#include <vector>

// Residency results of a module's start.
constexpr int RESIDENT_END = 0;
constexpr int NO_RESIDENT_END = 1;
constexpr int REMOVABLE_RESIDENT_END = 2;

void sceSifInitRpc(int mode);
void sceSifExitCmd();
int sceSifInitIopHeap();
// The IOP heap: a block of IOP memory (a 32-bit IOP address, 0 when the
// heap cannot give it) and its release (0, or -1 for an address it did not
// hand out).
std::uint32_t sceSifAllocIopHeap(std::uint32_t size);
int sceSifFreeIopHeap(std::uint32_t address);
int sceCdInit(int mode);
int sceCdMmode(int media);
// Starts an IOP reboot with the image at path; 1 when accepted.
int sceSifRebootIop(const char* imagePath);
// 1 once the reboot has finished.
int sceSifSyncIop();
void sceFsReset();

// Loads and starts a module; its id (>= 0) or a negative error. The start's
// result word goes to *result.
int sceSifLoadStartModule(const char* path, int argLength, const char* args, int* result);
int sceSifStopModule(int moduleId, int argLength, const char* args, int* result);
int sceSifUnloadModule(int moduleId);

// --- Stand-in controls ---
const std::vector<std::string>& IopCallLog();
void IopClearCallLog();
// The residency result that modules of this file name report (default: removable).
void IopSetModuleResidency(const std::string& fileName, int residency);
// Makes the next n stop calls fail (tests).
void IopFailNextStops(int n);
int IopLoadedModuleCount();
// The IOP heap refuses the next n allocations (tests); its blocks in use
// and their bytes.
void IopRefuseNextHeapAllocs(int n);
int IopHeapBlocksInUse();
std::uint32_t IopHeapBytesInUse();
// Every heap block released (tests).
void IopHeapReset();
// True when a module whose path ends with suffix (TNETMODS\LGAUD.IRX,
// either slash, any case) is loaded; its argument block goes to *args.
bool IopModuleLoaded(const std::string& suffix, std::string* args = nullptr);
