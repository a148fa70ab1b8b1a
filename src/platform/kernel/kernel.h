#pragma once
// Stand-in for the console kernel: threads, semaphores, interrupt and DMA
// handlers, cache calls and the hand-over to another program.
//
// Console threads are host threads, but exactly one of them runs game code
// at a time, as on the console's single core: the baton passes only inside
// kernel calls. The highest-priority ready thread runs (lower number wins).

#include <cstdint>

// Error results, as the console kernel reports them.
constexpr int KE_OK = 0;
constexpr int KE_ERROR = -1;
constexpr int KE_ILLEGAL_THID = -406;
constexpr int KE_UNKNOWN_THID = -407;
constexpr int KE_UNKNOWN_SEMID = -408;
constexpr int KE_DORMANT = -413;
constexpr int KE_NOT_DORMANT = -414;
constexpr int KE_NOT_SUSPEND = -415;
constexpr int KE_NOT_WAIT = -416;
constexpr int KE_SEMA_ZERO = -419;
constexpr int KE_SEMA_OVF = -420;
constexpr int KE_WAIT_DELETE = -425;
constexpr int KE_RELEASE_WAIT = -426;

constexpr int TH_SELF = 0;

struct ThreadParam {
    int status;
    void (*entry)(void*);
    void* stack;
    int stackSize;
    void* gpReg;
    int initPriority;
    int currentPriority;
    std::uint32_t attr;
    std::uint32_t option;
};

enum ThreadStatus : int {
    THS_RUN = 0x01,
    THS_READY = 0x02,
    THS_WAIT = 0x04,
    THS_SUSPEND = 0x08,
    THS_WAITSUSPEND = 0x0c,
    THS_DORMANT = 0x10,
};

struct SemaParam {
    int count;
    int maxCount;
    int initCount;
    int numWaitThreads;
    std::uint32_t attr;
    std::uint32_t option;
};

// Threads.
int CreateThread(ThreadParam* param);
int DeleteThread(int threadId);
int StartThread(int threadId, void* arg);
void ExitThread();
int TerminateThread(int threadId);
int SuspendThread(int threadId);
int ResumeThread(int threadId);
int GetThreadId();
int ChangeThreadPriority(int threadId, int priority);
// From an interrupt handler: the change takes effect when the interrupt returns.
int iChangeThreadPriority(int threadId, int priority);
int RotateThreadReadyQueue(int priority);
int ReferThreadStatus(int threadId, ThreadParam* info);
int SleepThread();
int WakeupThread(int threadId);
int iWakeupThread(int threadId);
int CancelWakeupThread(int threadId);

// Semaphores.
int CreateSema(SemaParam* param);
int DeleteSema(int semaId);
int WaitSema(int semaId);
int SignalSema(int semaId);
int iSignalSema(int semaId);
int PollSema(int semaId);
int iPollSema(int semaId);
int ReferSemaStatus(int semaId, SemaParam* info);
int iReferSemaStatus(int semaId, SemaParam* info);

// Interrupt controller and DMA controller handlers. A handler returns 0 to
// end the chain. The stand-in calls them; no real interrupt ever fires.
using IntcHandler = int (*)(int cause);
int AddIntcHandler(int cause, IntcHandler handler, int next);
int RemoveIntcHandler(int cause, int handlerId);
int EnableIntc(int cause);
int DisableIntc(int cause);
int AddDmacHandler(int cause, IntcHandler handler, int next);
int RemoveDmacHandler(int cause, int handlerId);
int EnableDmac(int cause);
int DisableDmac(int cause);
void EI();
void DI();

// Cache and processor calls: nothing to do on the host.
void FlushCache(int mode);
void iFlushCache(int mode);
void SyncDCache(void* start, void* end);
void InvalidDCache(void* start, void* end);

// The kernel's interrupt-safe print.
int scePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces the program: prints "exec: PATH ARG..." and exits with status 0.
[[noreturn]] void LoadExecPS2(const char* filename, int argc, char* argv[]);

// --- Stand-in controls (not console calls) ---

// Runs the handlers of an interrupt cause (if enabled), then lets a woken
// higher-priority thread run.
void KernelRaiseIntc(int cause);
void KernelRaiseDmac(int cause);
// Number of handlers registered for a cause (tests).
int KernelIntcHandlerCount(int cause);
int KernelDmacHandlerCount(int cause);
// Called when every thread waits; it may wake one (for example by raising a
// timer interrupt) and returns true when it did.
void KernelSetIdleHook(bool (*hook)());
// Replaces what LoadExecPS2 does after forming its line (tests capture the
// line instead of exiting). The handler must not return to the caller.
using ExecHandler = void (*)(const char* line);
void KernelSetExecHandler(ExecHandler handler);
