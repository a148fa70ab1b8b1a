/*
 * Turns a memory fault on the host into a reported end of the program. The signal handler maps the
 * signal to a console exception code, and FatalExceptionHandler resets DMA and graphics, zeroes
 * the pad actuators, writes one line to standard error and exits with status 3.
 */
#include "game/exception_handlers.h"

#include "platform/gs/libgraph.h"
#include "platform/kernel/kernel.h"
#include "platform/pad/libpad.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int INTC_VBLANK_START = 2;

const char* CodeName(int code) {
    switch (code) {
        case 1: return "TLB modification";
        case 2: return "TLB miss on load";
        case 3: return "TLB miss on store";
        case 4: return "address error on load";
        case 5: return "address error on store";
        default: return "CPU exception";
    }
}

void OnSignal(int sig) {
    // A bad address reads as a TLB miss, a misaligned access as an address error.
    FatalExceptionHandler(sig == SIGBUS ? 4 : 2);
}

}  // namespace

void InstallExceptionHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // The default action is restored as the handler is entered, so a second fault of the same
    // signal during the halt ends the program instead of starting the halt again.
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGSEGV, &sa, nullptr);
    sigaction(SIGBUS, &sa, nullptr);
}

void FatalExceptionHandler(int code) {
    unsigned char off[6] = {};
    AddIntcHandler(INTC_VBLANK_START, [](int) { return 0; }, 0);
    sceDmaReset(1);
    sceGsResetPath();
    sceGsResetGraph(0, SCE_GS_NOINTERLACE, SCE_GS_NTSC, SCE_GS_FRAME);
    scePadSetActDirect(0, 0, off);
    scePadSetActDirect(1, 0, off);
    // The console waits for vertical blanks forever; here the program ends.
    char line[96];
    int n = std::snprintf(line, sizeof line, "fatal: CPU exception %d (%s)\n", code, CodeName(code));
    // snprintf returns the length the full text needs, which could exceed the buffer. Here it
    // cannot: the longest code (11 characters) with the longest name (22) makes 58 characters,
    // well under 96. A longer name must keep that margin.
    if (n > 0) {
        ssize_t ignored = write(2, line, static_cast<std::size_t>(n));
        (void)ignored;
    }
    // _exit skips exit handlers and destructors, which could fault again in a process whose memory
    // is already damaged.
    _exit(3);
}
