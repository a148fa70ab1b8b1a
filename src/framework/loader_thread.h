#pragma once
// The loader thread: level sections, sound banks, animation banks, clump and
// weapon banks load on a second kernel thread while the game runs, from a
// ring of 16 requests. The main thread hands it one slice per pass of the run
// loop; a slice ends at a yield point once its timer-1 budget is spent and
// none of the guarding semaphores (the heap, ring, level-data and
// texture-dictionary semaphores, the four start-up ones and the database's)
// is held.

#include <cstdint>

enum LoadRequestKind : std::int32_t {
    eLoadFree = -1,
    eSection = 0,
    eLoadSoundBank = 1,
    eAnimGroup = 2,
    eClumpBank = 3,
};

struct LoadRequest {
    char name[64];
    std::int32_t kind;
    std::uintptr_t target;  // the slot for animation banks, a number otherwise
    std::uint32_t valid;
};

constexpr int kLoadRingSize = 16;
constexpr std::uint32_t kLoaderSliceCounts = 4096;
constexpr int kLoaderThreadPriority = 52;
constexpr int kMainThreadSlicePriority = 50;
constexpr int INTC_TIM1 = 10;

// The weapon bank slots, and the target of a weapon bank request: bit 31,
// the slot in bits 8 to 15 and the bank in bits 0 to 7.
constexpr int kWeaponBankSlots = 3;
constexpr std::uintptr_t WeaponBankTarget(int slot, int bankFile) {
    return 0x80000000u + static_cast<std::uintptr_t>(slot) * 256 + static_cast<std::uintptr_t>(bankFile);
}

void LoaderThreadStart();
void LoaderRestart();
void LoaderThreadStop();
// False when the ring is full (16 requests wait); nothing is queued then.
bool QueueLoadRequest(std::int32_t kind, const char* name, std::uintptr_t target);
bool IsLoadRequestQueued(std::int32_t kind, const char* name, std::uintptr_t target);
bool IsLoadRequestActive(std::int32_t kind, std::uintptr_t target);
void LoaderDropSectionRequests(const int sections[4]);
void LoaderDropClumpBankRequests();
// Cancels every request but the one being served and waits for that one;
// without a started loader every request is cancelled at once.
void CancelLoadRequests();
// Runs slices until the request at the read position is done; without a
// started loader it returns at once and the requests stay queued.
void LoaderWaitIdle();
void LoaderPoll(bool forceSlice);

void CreateStartUpSemaphores();
void DeleteStartUpSemaphores();
constexpr int kStartUpSemaphores = 4;
// A start-up semaphore's id (the fourth is the message semaphore); -1 when absent.
int StartUpSemaphore(int index);

// 64-byte aligned block from the engine's allocator; the word before it holds
// the allocator's own pointer.
void* AlignedAlloc64(std::uint32_t size);
void AlignedFree64(void* block);

// A point where a loader slice may end: the work done since the last one, in
// timer-1 counts. Does nothing on the main thread or in inline mode.
void LoaderYieldPoint(std::uint32_t counts);

// Inline mode (unit tests): no thread; each poll serves every waiting
// request on the main thread.
void LoaderSetInlineMode(bool inlineMode);
bool LoaderInlineMode();

// Loader state read by other areas.
std::int16_t LoaderSectionBeingLoaded();
bool LoaderDropFlag();
std::uint32_t* LoaderDropFlagAddress();
bool LoaderIdle();
bool LoaderClumpBankUnloadRequested();
void LoaderSetClumpBankUnloadRequested(bool requested);
int LoaderRingSemaphore();
int LoaderLevelDataSemaphore();
int LoaderTexDictionarySemaphore();
// Slices run so far (tests).
int LoaderSliceCount();
const LoadRequest& LoaderRingEntry(int index);

// What the loader does for each kind of request: the areas that own
// sections, sound banks, animation banks and clump banks fill these in.
// An empty entry skips that step.
struct LoaderServices {
    void (*loadSection)(int section) = nullptr;
    void (*releaseLoadedSection)(int section) = nullptr;
    // The slot chosen for a section records its number as the next to load.
    void (*noteNextSection)(int section) = nullptr;
    void (*loadNextSoundBank)() = nullptr;
    void (*loadAnimBank)(const char* name, std::uintptr_t slot) = nullptr;
    void (*readWeaponBank)(int slot, int bankFile) = nullptr;
    bool (*levelUsesClumpBanks)() = nullptr;
    bool (*clumpBankLoaded)() = nullptr;
    void (*readClumpBank)(int number) = nullptr;
    // The main thread's clump bank update, run while a cancel waits.
    void (*clumpBanksUpdate)() = nullptr;
    // Posts a named message to every registration of that name.
    void (*postMessage)(const char* name) = nullptr;
};
LoaderServices& GetLoaderServices();
