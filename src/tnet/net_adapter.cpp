/*
 * Turns the power button's callback into work on a kernel thread: the callback only signals a
 * semaphore, and the thread waiting on it shuts down the adapter and then the console. g_sema
 * doubles as the mark that the handler is running. Shutdown undoes the start in reverse and gives
 * the caller its old priority back.
 */
#include "tnet/net_adapter.h"

#include "core/host_log.h"
#include "platform/kernel/kernel.h"
#include "platform/netstack/power_off.h"
#include "tnet/net_connection.h"
#include "tnet/net_modules.h"

#include <atomic>

namespace {

// A lower number is more urgent, so the handler runs ahead of its caller at 2.
constexpr int kThreadPriority = 1;
constexpr int kCallerPriority = 2;
constexpr int kStackBytes = 8192;

// File scope: the adapter's one kernel thread, its stack and semaphore; the power-off callback has no object.
alignas(16) unsigned char g_stack[kStackBytes];
int g_sema = -1;
int g_thread = -1;
int g_callerThread = -1;
int g_callerPriority = -1;
std::atomic<int> g_taken{0};

// Uses the interrupt form of the signal call, as the callback may not block.
void PowerOffCallback(void* arg) { iSignalSema(*static_cast<int*>(arg)); }

void PowerOffThread(void* arg) {
    int sema = *static_cast<int*>(arg);
    for (;;) {
        // A failed wait ends the thread.
        if (WaitSema(sema) < 0) return;
        ++g_taken;
        HostLog("power off request has come.\n");
        // Repeats until the adapter accepts the command, so the console is not powered off before
        // it.
        while (sceDevctl("dev9x:", 0x4402, nullptr, 0, nullptr, 0) < 0) {
        }
        int status = 1;
        while (!sceCdPowerOff(&status) || status != 0) {
        }
    }
}

}  // namespace

void StartPowerOffHandler() {
    if (g_sema >= 0) return;
    SemaParam sema{};
    sema.initCount = 0;
    sema.maxCount = 1;
    g_sema = CreateSema(&sema);
    if (g_sema < 0) return;
    g_callerThread = GetThreadId();
    // The call returns the previous priority, kept for ShutdownNetAdapter.
    g_callerPriority = ChangeThreadPriority(TH_SELF, kCallerPriority);
    ThreadParam thread{};
    thread.entry = PowerOffThread;
    thread.stack = g_stack;
    thread.stackSize = kStackBytes;
    thread.initPriority = kThreadPriority;
    g_thread = CreateThread(&thread);
    if (g_thread >= 0) StartThread(g_thread, &g_sema);
    sceCdPOffCallback(PowerOffCallback, &g_sema);
}

void ShutdownNetAdapter() {
    if (!NetModuleIsLoaded("DEV9.IRX") && g_sema < 0) return;
    // The callback goes first and the thread second, so neither can use the semaphore once it is
    // deleted.
    sceCdPOffCallback(nullptr, nullptr);
    if (g_thread >= 0) {
        TerminateThread(g_thread);
        DeleteThread(g_thread);
        g_thread = -1;
    }
    if (g_sema >= 0) {
        DeleteSema(g_sema);
        g_sema = -1;
    }
    sceDevctl("pfs:", 0x5003, nullptr, 0, nullptr, 0);
    while (sceDevctl("dev9x:", 0x4402, nullptr, 0, nullptr, 0) < 0) {
    }
    // The caller runs on at the priority it had before the handler started.
    if (g_callerPriority >= 0 && g_callerThread >= 0) ChangeThreadPriority(g_callerThread, g_callerPriority);
    // Cleared so that a second shutdown does not set the priority again.
    g_callerPriority = -1;
}

bool PowerOffHandlerRunning() { return g_sema >= 0; }
int PowerOffRequestsTaken() { return g_taken; }

void NetAdapterStartPowerOffHandler() { StartPowerOffHandler(); }
void NetAdapterShutdown() { ShutdownNetAdapter(); }
int NetConnectionGetStatus() { return GetNetConnection().getStatus(); }
void NetConnectionStopInterface() { GetNetConnection().stopInterface(); }
void NetConnectionDisconnect() { GetNetConnection().disconnect(); }
