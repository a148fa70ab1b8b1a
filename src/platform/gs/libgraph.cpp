#include "platform/gs/libgraph.h"

#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "platform/kernel/timers.h"

namespace {
GsResetState g_state{0, 0, 0, 0, false};
}

void sceDmaReset(int enable) { g_state.dmaEnabled = enable != 0; }

void sceGsResetPath() {}

void sceGsResetGraph(int, int interlace, int videoMode, int fieldFrame) {
    ++g_state.resets;
    g_state.interlace = interlace;
    g_state.videoMode = videoMode;
    g_state.fieldFrame = fieldFrame;
}

int sceGsSyncV(int) {
    ClockSourceWaitVBlank();
    TimerPoll();
    return 0;
}

int sceGsSyncPath(int, std::uint16_t) { return 0; }

const GsResetState& GsGetResetState() { return g_state; }
