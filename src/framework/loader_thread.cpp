#include "framework/loader_thread.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "god/god_semaphore.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/timers.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_tex_dictionary.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTimer1 = 1;
constexpr std::uint32_t kTimer1Mode = 0x282;  // bus clock / 256, counting, overflow interrupt
constexpr int kLoaderStackBytes = 64000;

// The one loader thread's request ring, shared by its thread and the main thread.
LoadRequest g_ring[kLoadRingSize];
int g_read = 0;
int g_write = 0;

// The loader's semaphores, handed out to the areas that take them.
int g_ringSema = -1;
int g_levelDataSema = -1;
int g_texDictSema = -1;
int g_startUpSemas[kStartUpSemaphores] = {-1, -1, -1, -1};

// The one loader thread's run state and hook table, read by its thread, its timer handler and the main thread.
volatile std::uint32_t g_idle = 1;
std::uint32_t g_drop = 0;
std::int16_t g_sectionLoading = -1;
bool g_clumpUnloadRequested = false;
int g_mainThread = -1;
int g_loaderThread = -1;
int g_timerHandler = -1;
bool g_inHandler = false;
bool g_stopRequested = false;
bool g_inline = false;
bool g_started = false;
int g_slices = 0;
LoaderServices g_services;
// The engine's memory functions of each thread: each keeps its own set
// across slices. A zeroed set is "none saved".
RwMemoryFunctions g_loaderMemory{};
RwMemoryFunctions g_mainMemory{};

bool SameMemory(const RwMemoryFunctions& a, const RwMemoryFunctions& b) {
    return a.rwmalloc == b.rwmalloc && a.rwfree == b.rwfree && a.rwrealloc == b.rwrealloc && a.rwcalloc == b.rwcalloc;
}

bool Saved(const RwMemoryFunctions& m) { return m.rwmalloc != nullptr; }

int MakeSema() {
    SemaParam p{};
    p.initCount = 1;
    p.maxCount = 256;
    return CreateSema(&p);
}

void DropSema(int& id) {
    if (id >= 0) DeleteSema(id);
    id = -1;
}

struct RingHeld {
    RingHeld() {
        if (g_ringSema >= 0) WaitSema(g_ringSema);
    }
    ~RingHeld() {
        if (g_ringSema >= 0) SignalSema(g_ringSema);
    }
};

int Next(int i) { return (i + 1) % kLoadRingSize; }

bool AnyValid() {
    for (const LoadRequest& r : g_ring)
        if (r.valid) return true;
    return false;
}

// A slice may end only while none of the guarding semaphores is held.
bool Held(int sema) {
    if (sema < 0) return false;
    SemaParam info{};
    if (iReferSemaStatus(sema, &info) < 0) return false;
    return info.count <= 0;
}

bool AllGuardsFree() {
    if (Held(HeapSemaphoreId()) || Held(g_texDictSema) || Held(g_ringSema) || Held(g_levelDataSema) ||
        Held(GodAssetSemaphoreId())) {
        return false;
    }
    for (int s : g_startUpSemas)
        if (Held(s)) return false;
    return true;
}

// From the timer interrupt: the main thread runs when the interrupt returns.
void WakeMainFromInterrupt() {
    g_idle = 1;
    iChangeThreadPriority(g_mainThread, kMainThreadSlicePriority);
    if (iWakeupThread(g_mainThread) < 0) g_idle = 0;
}

// From the loader thread when it has no work: the main thread runs at once.
void WakeMainFromLoader() {
    g_idle = 1;
    ChangeThreadPriority(g_mainThread, kMainThreadSlicePriority);
    if (WakeupThread(g_mainThread) < 0) g_idle = 0;
}

int Timer1Handler(int) {
    TimerWriteMode(kTimer1, TimerReadMode(kTimer1) | T_MODE_OVFF);
    if (g_inHandler) return 0;
    g_inHandler = true;
    // Held guards: the loader runs on to the next overflow (a full count).
    if (AllGuardsFree() && !g_idle) WakeMainFromInterrupt();
    g_inHandler = false;
    return 0;
}

// Moves the read position past requests that are done or cancelled, stopping
// at the write position. A full ring has its write position at the read
// position, so the first step is always taken.
void SkipDoneRequests() {
    for (int n = 0; n < kLoadRingSize && !g_ring[g_read].valid; ++n) {
        if (n > 0 && g_read == g_write) break;
        if (n == 0 && g_read == g_write && !AnyValid()) break;
        g_read = Next(g_read);
    }
}

// Serves the request at the read position (either thread).
void Serve(LoadRequest& r) {
    LoaderServices& s = g_services;
    switch (r.kind) {
        case eSection: {
            int section = static_cast<int>(r.target);
            g_sectionLoading = static_cast<std::int16_t>(section);
            if (s.loadSection) s.loadSection(section);
            RingHeld held;
            g_sectionLoading = -1;
            if (g_drop && s.releaseLoadedSection) s.releaseLoadedSection(section);
            r.valid = 0;
            break;
        }
        case eLoadSoundBank:
            if (s.loadNextSoundBank) s.loadNextSoundBank();
            break;
        case eAnimGroup:
            if (s.loadAnimBank) s.loadAnimBank(r.name, r.target);
            if (s.postMessage) s.postMessage("AnimBankLoaded");
            break;
        case eClumpBank:
            if (r.target & 0x80000000u) {
                if (s.readWeaponBank) s.readWeaponBank(static_cast<int>((r.target >> 8) & 0xFF), static_cast<int>(r.target & 0xFF));
            } else if (s.levelUsesClumpBanks && s.levelUsesClumpBanks()) {
                // The main thread unloads the current bank; wait for it slice by slice.
                while (s.clumpBankLoaded && s.clumpBankLoaded()) {
                    g_clumpUnloadRequested = true;
                    if (!g_inline) {
                        LoaderYieldPoint(kLoaderSliceCounts);
                        continue;
                    }
                    // Inline, the main thread is the caller: it unloads now.
                    if (s.clumpBanksUpdate) s.clumpBanksUpdate();
                    if (s.clumpBankLoaded()) {
                        HostLog("loader: clump bank still loaded; reading the next over it\n");
                        break;
                    }
                }
                g_clumpUnloadRequested = false;
                if (s.readClumpBank) s.readClumpBank(static_cast<int>(r.target));
                if (s.postMessage) s.postMessage("ClumpBankLoaded");
            }
            break;
        default:
            break;
    }
    RingHeld held;
    r.valid = 0;
    g_drop = 0;
    SkipDoneRequests();
    const LoadRequest& next = g_ring[g_read];
    if (next.valid && next.kind == eSection && s.noteNextSection) s.noteNextSection(static_cast<int>(next.target));
}


void LoaderThreadMain(void*) {
    for (;;) {
        if (g_stopRequested) return;
        // A request cancelled before it started leaves a gap at the read position.
        if (!g_ring[g_read].valid) {
            RingHeld held;
            SkipDoneRequests();
        }
        LoadRequest& r = g_ring[g_read];
        if (!r.valid) {
            // The main thread suspends us inside this call until the next slice.
            WakeMainFromLoader();
            continue;
        }
        Serve(r);
    }
}

void RunSlice() {
    ++g_slices;
    g_idle = 0;
    ResumeThread(g_loaderThread);
    TimerWriteMode(kTimer1, TimerReadMode(kTimer1) | T_MODE_OVFF);
    TimerWriteCount(kTimer1, 65536 - kLoaderSliceCounts);
    TimerWriteComp(kTimer1, 0);
    TimerWriteHold(kTimer1, 0);
    TimerWriteMode(kTimer1, kTimer1Mode);
    EnableIntc(INTC_TIM1);
    SleepThread();
    g_idle = 1;
    SuspendThread(g_loaderThread);
    DisableIntc(INTC_TIM1);
}

void ServeInline() {
    // Everything that waits is served now, in ring order.
    for (int guard = 0; guard < kLoadRingSize * 2 && AnyValid(); ++guard) {
        SkipDoneRequests();
        LoadRequest& r = g_ring[g_read];
        if (!r.valid) break;
        Serve(r);
    }
    g_idle = 1;
}

void ResetRing() {
    for (LoadRequest& r : g_ring) {
        std::memset(r.name, 0, sizeof r.name);
        r.kind = eLoadFree;
        r.target = 0;
        r.valid = 0;
    }
    g_read = g_write = 0;
}

}  // namespace

LoaderServices& GetLoaderServices() { return g_services; }

void LoaderSetInlineMode(bool inlineMode) { g_inline = inlineMode; }
bool LoaderInlineMode() { return g_inline; }

void CreateStartUpSemaphores() {
    for (int& s : g_startUpSemas) s = MakeSema();
}

void DeleteStartUpSemaphores() {
    for (int& s : g_startUpSemas) DropSema(s);
}

int StartUpSemaphore(int index) { return index >= 0 && index < kStartUpSemaphores ? g_startUpSemas[index] : -1; }

void LoaderThreadStart() {
    g_mainThread = GetThreadId();
    g_ringSema = MakeSema();
    g_levelDataSema = MakeSema();
    g_texDictSema = MakeSema();
    GodAssetSemaphoreCreate();
    RwTexDictionarySetListSemaphore(g_texDictSema);
    RwTexDictionarySetReadFailFlag(&g_drop);
    g_drop = 0;
    g_loaderMemory = RwMemoryFunctions{};
    g_mainMemory = RwMemoryFunctions{};
    ResetRing();
    g_idle = 1;
    g_sectionLoading = -1;
    g_clumpUnloadRequested = false;
    g_stopRequested = false;
    g_slices = 0;
    g_started = true;
    if (g_inline) return;

    ThreadParam p{};
    p.entry = LoaderThreadMain;
    p.stackSize = kLoaderStackBytes;
    p.initPriority = kLoaderThreadPriority;
    g_loaderThread = CreateThread(&p);
    StartThread(g_loaderThread, nullptr);  // lower priority: it waits for the core
    SuspendThread(g_loaderThread);

    g_timerHandler = AddIntcHandler(INTC_TIM1, Timer1Handler, 0);
    TimerWriteCount(kTimer1, 0);
    TimerWriteComp(kTimer1, 0);
    TimerWriteHold(kTimer1, 0);
    TimerWriteMode(kTimer1, T_MODE_OVFF);
    TimerWriteMode(kTimer1, kTimer1Mode);
}

void LoaderRestart() { CancelLoadRequests(); }

void LoaderThreadStop() {
    if (!g_started) return;
    CancelLoadRequests();
    if (!g_inline && g_loaderThread >= 0) {
        RemoveIntcHandler(INTC_TIM1, g_timerHandler);
        g_timerHandler = -1;
        // The thread ends at its next look at the ring; let it run to there.
        g_stopRequested = true;
        ThreadParam self{};
        ReferThreadStatus(TH_SELF, &self);
        ResumeThread(g_loaderThread);
        ChangeThreadPriority(TH_SELF, kLoaderThreadPriority + 1);
        ChangeThreadPriority(TH_SELF, self.currentPriority);
        DeleteThread(g_loaderThread);
        g_loaderThread = -1;
    }
    DropSema(g_ringSema);
    DropSema(g_levelDataSema);
    DropSema(g_texDictSema);
    GodAssetSemaphoreDelete();
    RwTexDictionarySetListSemaphore(-1);
    RwTexDictionarySetReadFailFlag(nullptr);
    g_started = false;
}

bool QueueLoadRequest(std::int32_t kind, const char* name, std::uintptr_t target) {
    LoadRequest& r = g_ring[g_write];
    // A full ring refuses the request instead of overwriting one that waits.
    if (r.valid) {
        HostLog("loader: the request ring is full; %s not queued\n", name ? name : "");
        return false;
    }
    std::snprintf(r.name, sizeof r.name, "%s", name ? name : "");
    r.kind = kind;
    r.target = target;
    RingHeld held;
    r.valid = 1;
    g_write = Next(g_write);
    return true;
}

bool IsLoadRequestQueued(std::int32_t kind, const char* name, std::uintptr_t target) {
    for (const LoadRequest& r : g_ring) {
        if (r.valid && r.kind == kind && r.target == target && std::strcmp(r.name, name ? name : "") == 0) return true;
    }
    return false;
}

bool IsLoadRequestActive(std::int32_t kind, std::uintptr_t target) {
    const LoadRequest& r = g_ring[g_read];
    return r.valid && r.kind == kind && r.target == target;
}

void LoaderDropSectionRequests(const int sections[4]) {
    RingHeld held;
    for (int i = 0; i < kLoadRingSize; ++i) {
        LoadRequest& r = g_ring[i];
        if (!r.valid || r.kind != eSection) continue;
        int s = static_cast<int>(r.target);
        if (s == sections[0] || s == sections[1] || s == sections[2] || s == sections[3]) continue;
        if (i == g_read && g_sectionLoading == s)
            g_drop = 1;
        else
            r.valid = 0;
    }
}

void LoaderDropClumpBankRequests() {
    RingHeld held;
    for (int i = 0; i < kLoadRingSize; ++i) {
        LoadRequest& r = g_ring[i];
        if (r.valid && r.kind == eClumpBank && !(r.target & 0x80000000u) && i != g_read) r.valid = 0;
    }
}

void CancelLoadRequests() {
    {
        // Without a loader nothing is being served, so nothing is spared.
        RingHeld held;
        for (int i = 0; i < kLoadRingSize; ++i)
            if (i != g_read || !g_started) g_ring[i].valid = 0;
    }
    while (g_ring[g_read].valid) {
        LoaderPoll(false);
        if (g_services.clumpBanksUpdate) g_services.clumpBanksUpdate();
    }
    g_read = g_write = 0;
    g_drop = 0;
}

void LoaderWaitIdle() {
    // Without a loader no slice can serve the ring: the requests stay
    // queued for it and there is nothing to wait for.
    if (!g_started) return;
    while (g_ring[g_read].valid) LoaderPoll(false);
}

void LoaderPoll(bool forceSlice) {
    if (!g_started) return;
    RwEngineGetMemoryFunctions(&g_mainMemory);
    if (Saved(g_loaderMemory) && !SameMemory(g_loaderMemory, g_mainMemory)) RwEngineSetMemoryFunctions(&g_loaderMemory);
    if (AnyValid() || forceSlice) {
        if (g_inline)
            ServeInline();
        else
            RunSlice();
        RwEngineGetMemoryFunctions(&g_loaderMemory);
    }
    RwMemoryFunctions current;
    RwEngineGetMemoryFunctions(&current);
    if (!SameMemory(current, g_mainMemory)) RwEngineSetMemoryFunctions(&g_mainMemory);
}

void* AlignedAlloc64(std::uint32_t size) {
    auto* raw = static_cast<unsigned char*>(RwMalloc(static_cast<std::size_t>(size) + 64, rwMEMHINTDUR_GLOBAL));
    if (!raw) return nullptr;
    auto aligned = (reinterpret_cast<std::uintptr_t>(raw) + 64) & ~std::uintptr_t{63};
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}

void AlignedFree64(void* block) {
    if (block) RwFree(static_cast<void**>(block)[-1]);
}

void LoaderYieldPoint(std::uint32_t counts) {
    if (g_inline || g_loaderThread < 0 || GetThreadId() != g_loaderThread) return;
    TimerAdvanceWork(kTimer1, counts);
}

std::int16_t LoaderSectionBeingLoaded() { return g_sectionLoading; }
bool LoaderDropFlag() { return g_drop != 0; }
std::uint32_t* LoaderDropFlagAddress() { return &g_drop; }
bool LoaderIdle() { return g_idle != 0; }
bool LoaderClumpBankUnloadRequested() { return g_clumpUnloadRequested; }
void LoaderSetClumpBankUnloadRequested(bool requested) { g_clumpUnloadRequested = requested; }
int LoaderRingSemaphore() { return g_ringSema; }
int LoaderLevelDataSemaphore() { return g_levelDataSema; }
int LoaderTexDictionarySemaphore() { return g_texDictSema; }
int LoaderSliceCount() { return g_slices; }
const LoadRequest& LoaderRingEntry(int index) { return g_ring[index % kLoadRingSize]; }
