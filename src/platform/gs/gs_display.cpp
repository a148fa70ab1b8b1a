#include "platform/gs/gs_display.h"

#include "platform/kernel/clock_source.h"
#include "platform/kernel/timers.h"

namespace {
std::string g_shots;
unsigned g_frames = 0;
void (*g_hook)(unsigned) = nullptr;
}  // namespace

void GsSetShotFolder(const std::string& folder) { g_shots = folder; }
const std::string& GsShotFolder() { return g_shots; }

void GsPresentFrame() {
    ClockSourceWaitVBlank();
    TimerPoll();
    ++g_frames;
    if (g_hook) g_hook(g_frames);
}

unsigned GsPresentedFrames() { return g_frames; }

void GsSetFrameHook(void (*hook)(unsigned)) { g_hook = hook; }
