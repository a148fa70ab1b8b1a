/*
 * Pumps the network from a second thread that makes one pass and sleeps, while the vertical-blank
 * handler counts blanks and wakes it. g_asleep is the handshake: the thread sets it before it
 * sleeps, the handler clears it on a wake. start() resets the counters before thread and handler
 * exist; stop() removes the handler before it ends the thread that handler would wake.
 */
#include "multiplayer/net_load_keep_alive.h"

#include "multiplayer/net_game_session.h"
#include "platform/kernel/kernel.h"
#include "tnet/net_sleep.h"
#include "tnet/net_time.h"

#include <atomic>

namespace {

// File scope: the one keep-alive kernel thread and its stack; its blank handler is a plain function.
int g_mainThread = -1;
int g_thread = -1;
int g_handler = -1;
alignas(16) unsigned char g_stack[cNetLoadKeepAlive::kStackBytes];
std::atomic<int> g_asleep{1};
std::atomic<int> g_wakeCounter{0};
std::atomic<int> g_passes{0};
std::atomic<int> g_wakes{0};
int g_tick = 0;
int g_tickDivider = 0;

void Body(void*) {
    for (;;) {
        GetNetGameSession().pumpNetwork(GetNetTimeMs(), false, true);
        // The network stack's own threads get the processor meanwhile.
        NetSleepUs(40);
        ++g_passes;
        g_asleep = 1;
        SleepThread();
    }
}

}  // namespace

int cNetLoadKeepAlive::VBlankHandler(int) {
    int result;
    // With the divider at 0 the result alternates: tick 0 becomes 1 and gives -1, the next blank
    // resets it and gives 0.
    if (g_tick > g_tickDivider) {
        g_tick = 0;
        result = 0;
    } else {
        ++g_tick;
        result = -1;
    }
    if (g_thread >= 0 && g_asleep == 1) {
        ThreadParam info{};
        const int status = ReferThreadStatus(g_thread, &info);
        // g_asleep is set just before SleepThread, so the status test leaves out a thread still
        // running between the two.
        if (status >= 0 && !(info.status & THS_RUN) && ++g_wakeCounter >= kBlanksPerWake) {
            g_asleep = 0;
            g_wakeCounter = 0;
            ++g_wakes;
            iWakeupThread(g_thread);
        }
    }
    return result;
}

void cNetLoadKeepAlive::start() {
    if (g_thread >= 0) return;
    g_handler = -1;
    g_mainThread = GetThreadId();
    g_asleep = 1;
    g_wakeCounter = 0;
    g_passes = 0;
    g_wakes = 0;
    ThreadParam param{};
    param.entry = Body;
    param.stack = g_stack;
    param.stackSize = kStackBytes;
    param.initPriority = kPriority;
    g_thread = CreateThread(&param);
    // A failed creation leaves isRunning() false and no handler installed.
    if (g_thread < 0) return;
    StartThread(g_thread, nullptr);
    g_handler = AddIntcHandler(kVBlankCause, VBlankHandler, 0);
    EnableIntc(kVBlankCause);
}

void cNetLoadKeepAlive::stop() {
    if (g_handler >= 0) {
        DisableIntc(kVBlankCause);
        RemoveIntcHandler(kVBlankCause, g_handler);
        g_handler = -1;
    }
    if (g_thread >= 0) {
        TerminateThread(g_thread);
        DeleteThread(g_thread);
        g_thread = -1;
    }
}

bool cNetLoadKeepAlive::isRunning() { return g_thread >= 0; }

int cNetLoadKeepAlive::passes() { return g_passes; }

int cNetLoadKeepAlive::wakes() { return g_wakes; }

void cNetLoadKeepAlive::resetTicks() {
    g_tick = 0;
    g_asleep = 1;
    g_wakeCounter = 0;
}
