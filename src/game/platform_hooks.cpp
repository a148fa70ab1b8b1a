#include "game/platform_hooks.h"

#include "framework/game_clock.h"

#include "game/frame_tick.h"
#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/timers.h"
#include "platform/pad/libpad.h"
#include "platform/pad/pad_device.h"

namespace {
// File scope: the platform hooks are plain functions installed once; the frame hook is a host seam.
int g_busErrorHandler = -1;
void (*g_frameHook)(unsigned) = nullptr;
unsigned g_frames = 0;
unsigned g_presentedAtBegin = 0;
}

int PlatformStartSystem() { return 1; }

int InstallDmaBusErrorHandler() {
    g_busErrorHandler = AddDmacHandler(DMAC_BUS_ERROR, DmaBusErrorCallback, 0);
    return 1;
}

void RemoveDmaBusErrorHandler() {
    if (g_busErrorHandler != -1) RemoveDmacHandler(DMAC_BUS_ERROR, g_busErrorHandler);
    g_busErrorHandler = -1;
}

int DmaBusErrorCallback(int cause) {
    scePrintf("Bus Error!!!! %d\n", cause);
    return 0;
}

int PlatformFrameBegin() {
    g_presentedAtBegin = GsPresentedFrames();
    return 1;
}

// The pad stand-in's script moves on one frame after the frame's reads.
void PlatformFrameEnd() {
    // A frame that drew nothing still shows the last image.
    if (GsPresentedFrames() == g_presentedAtBegin) {
        GsHoldFrame();
        // A level ready to run whose clock has not moved since the last frame
        // runs once it has: the loop spins until the millisecond clock moves,
        // and under the virtual clock that is at the next vertical blank.
        // Frames that wait for loads take no time, so the game after them
        // does not depend on how many there were.
        if (GameFrameWaitedForTime() && ClockSourceMode() == ClockMode::Virtual) GsWaitVBlank();
    }
    PadStandInNextFrame();
    if (g_frameHook) g_frameHook(++g_frames);
}

void PlatformSetFrameHook(void (*hook)(unsigned)) {
    g_frameHook = hook;
    g_frames = 0;
}

void PadStopVibration() {
    unsigned char off[6] = {};
    scePadSetActDirect(0, 0, off);
}

RwMemoryFunctions* PlatformMemoryFunctions() { return nullptr; }
