#include "platform/gs/gs_display.h"

#include "platform/gs/framebuffer.h"
#include "platform/gs/gs_local_memory.h"
#include "platform/gs/libgraph.h"
#include "platform/kernel/clock_source.h"

#include "platform/kernel/timers.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

std::string g_shots;
unsigned g_frames = 0;
// Read by the host's log watcher, which any thread may run.
std::atomic<unsigned> g_shown{0};
void (*g_hook)(unsigned) = nullptr;
void (*g_showHook)() = nullptr;

// The part of each display buffer written by image transfers since the
// last flush (x0 >= x1: none).
struct Upload {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Upload g_uploads[2];

void WriteShot() {
    const unsigned shown = ++g_shown;
    if (g_shots.empty()) return;
    char path[64];
    std::snprintf(path, sizeof path, "/frame_%05u.png", shown);
    if (!GsFramebuffer().WritePng((g_shots + path).c_str())) {
        // One line, not one a frame: the rest of the run goes on without shots.
        std::fprintf(stderr, "shots: frame %u could not be written; no further frames are written\n", shown);
        g_shots.clear();
    }
}

void Show() {
    WriteShot();
    if (g_showHook) g_showHook();
}

}  // namespace

void GsSetShotFolder(const std::string& folder) { g_shots = folder; }
const std::string& GsShotFolder() { return g_shots; }
unsigned GsShownFrames() { return g_shown.load(std::memory_order_relaxed); }

void GsPresentFrame() {
    ClockSourceWaitVBlank();
    TimerPoll();
    ++g_frames;
    Show();
    if (g_hook) g_hook(g_frames);
}

void GsPresentFrameAtOnce() {
    // The console still takes its time over a frame that does not wait for
    // the vertical blank; under the virtual clock every frame is one sixtieth.
    if (ClockSourceMode() == ClockMode::Virtual) {
        ClockSourceWaitVBlank();
        TimerPoll();
    }
    ++g_frames;
    Show();
    if (g_hook) g_hook(g_frames);
}

void GsHoldFrame() { Show(); }

void GsWaitVBlank() {
    ClockSourceWaitVBlank();
    TimerPoll();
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

void GsNoteImageTransfer(int block, int bufferWidth, int x, int y, int w, int h) {
    if (bufferWidth != kGsDisplayBufferWidth || w <= 0 || h <= 0) return;
    for (int b = 0; b < 2; ++b) {
        if (block != kGsDisplayBufferBlocks[b]) continue;
        Upload& u = g_uploads[b];
        if (u.x0 >= u.x1) {
            u = Upload{x, y, x + w, y + h};
        } else {
            u.x0 = std::min(u.x0, x);
            u.y0 = std::min(u.y0, y);
            u.x1 = std::max(u.x1, x + w);
            u.y1 = std::max(u.y1, y + h);
        }
    }
}

bool GsFlushImageTransfers() {
    Framebuffer& fb = GsFramebuffer();
    bool any = false;
    for (int b = 0; b < 2; ++b) {
        Upload& u = g_uploads[b];
        if (u.x0 >= u.x1) continue;
        any = true;
        const int x1 = std::min(u.x1, fb.Width()), y1 = std::min(u.y1, fb.Height());
        for (int y = std::max(u.y0, 0); y < y1; ++y) {
            for (int x = std::max(u.x0, 0); x < x1; ++x) {
                const std::uint32_t c =
                    GsMemReadPixel(kGsDisplayBufferBlocks[b], kGsDisplayBufferWidth, SCE_GS_PSMCT32, x, y);
                fb.SetPixel(x, y, GsRgba{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                         static_cast<std::uint8_t>(c >> 16), 255});
            }
        }
        u = Upload{};
    }
    return any;
}

unsigned GsPresentedFrames() { return g_frames; }

void GsSetFrameHook(void (*hook)(unsigned)) { g_hook = hook; }

void GsSetShowHook(void (*hook)()) { g_showHook = hook; }
