#include "platform/gs/gs_display.h"

#include "platform/gs/framebuffer.h"
#include "platform/gs/libgraph.h"
#include "platform/kernel/clock_source.h"

#include <cstdio>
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
    if (!g_shots.empty()) {
        char path[64];
        std::snprintf(path, sizeof path, "/frame_%05u.png", g_frames);
        GsFramebuffer().WritePng((g_shots + path).c_str());
    }
    if (g_hook) g_hook(g_frames);
}

void GsShowDisplayBuffer() {
    Framebuffer& fb = GsFramebuffer();
    for (int y = 0; y < fb.Height(); ++y) {
        for (int x = 0; x < fb.Width(); ++x) {
            std::uint32_t c = GsDisplayPixel(x, y);
            fb.SetPixel(x, y, GsRgba{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16), 255});
        }
    }
}

unsigned GsPresentedFrames() { return g_frames; }

void GsSetFrameHook(void (*hook)(unsigned)) { g_hook = hook; }
