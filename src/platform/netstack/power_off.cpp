/*
 * Turns SIGTERM and SIGINT into a power button press. The handler writes a byte to a pipe, a
 * detached thread reads it, and that thread calls the registered callback, free of a signal
 * handler's limits. g_mutex guards the callback, its argument and the power-off action, which are
 * copied out under the lock and called after it is released, so they may register anew without
 * deadlock.
 */
#include "platform/netstack/power_off.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::mutex g_mutex;
PowerOffCallbackFn g_callback = nullptr;
void* g_arg = nullptr;
void (*g_action)() = nullptr;
std::atomic<int> g_powerOffs{0};
std::atomic<int> g_adapterDowns{0};
int g_pipe[2] = {-1, -1};
bool g_signalsInstalled = false;

void OnSignal(int) {
    // Only what a signal handler may do: one byte into the pipe.
    char byte = 1;
    if (g_pipe[1] >= 0) {
        ssize_t ignored = ::write(g_pipe[1], &byte, 1);
        (void)ignored;
    }
}

void Watch() {
    char byte;
    while (::read(g_pipe[0], &byte, 1) == 1) NetStackPressPowerButton();
}

void InstallSignals() {
    if (g_signalsInstalled) return;
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) return;
    // Set only once the pipe exists, so a failed pipe2 is tried again at the next registration.
    // The pipe must come before the handlers that write to it.
    g_signalsInstalled = true;
    std::thread(Watch).detach();
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

void sceCdPOffCallback(PowerOffCallbackFn func, void* arg) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_callback = func;
    g_arg = arg;
    // A null func leaves installed handlers in place; the signals then do nothing.
    if (func) InstallSignals();
}

int sceDevctl(const char* device, int command, const void*, unsigned, void*, unsigned) {
    if (!device) return -1;
    if (std::strcmp(device, "dev9x:") == 0 && command == 0x4402) {
        ++g_adapterDowns;
        return 0;
    }
    if (std::strcmp(device, "pfs:") == 0 && command == 0x5003) return 0;
    return -1;
}

int sceCdPowerOff(int* status) {
    if (status) *status = 0;
    ++g_powerOffs;
    void (*action)() = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        action = g_action;
    }
    if (action) {
        action();
        return 1;
    }
    // _exit runs no atexit handlers or static destructors and flushes no streams, hence the
    // fflush.
    std::fflush(nullptr);
    ::_exit(0);
}

void NetStackPressPowerButton() {
    PowerOffCallbackFn callback;
    void* arg;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        callback = g_callback;
        arg = g_arg;
    }
    if (callback) callback(arg);
}

void NetStackSetPowerOffAction(void (*action)()) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_action = action;
}

int NetStackPowerOffCount() { return g_powerOffs; }
int NetStackAdapterPowerDowns() { return g_adapterDowns; }
