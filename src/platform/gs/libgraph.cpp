/*
 * Implements the set-up, double-buffer and DMA calls on top of the software GS. Buffer set-up
 * becomes FRAME and XYOFFSET register writes, GIF sends go to GsGifProcess, and image loads go
 * straight to local memory. sceGsSwapDBuffDc records the buffer that GsDisplayPixel later reads
 * for the screen. Sends finish before they return, so the DMA and path sync calls have nothing to
 * wait for.
 */
#include "platform/gs/libgraph.h"

#include "platform/gs/gs_display.h"
#include "platform/gs/gs_gif.h"
#include "platform/gs/gs_local_memory.h"
#include "platform/kernel/clock_source.h"
#include "platform/kernel/timers.h"

namespace {
GsResetState g_state{0, 0, 0, 0, false};
sceDmaChan g_channels[10] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}};
int g_currentFbp = 0;
int g_currentFbw = 8;
int g_currentBuffer = 0;
bool g_frameMode = true;

// The width should be a multiple of 64, since the division drops the rest; 512 gives 8.
std::uint64_t Frame(const sceGsDBuffDc* db, int id) {
    return static_cast<std::uint64_t>(db->fbp[id]) | (static_cast<std::uint64_t>(db->width / 64) << 16) |
           (static_cast<std::uint64_t>(db->psm) << 24);
}

std::uint64_t Offset(const sceGsDBuffDc* db) {
    return static_cast<std::uint64_t>(db->offsetX << 4) | (static_cast<std::uint64_t>(db->offsetY << 4) << 32);
}
}  // namespace

void sceGsSetDefDBuffDc(sceGsDBuffDc* db, int psm, int width, int height, int ztest, int zpsm, int clear) {
    db->psm = psm;
    db->width = width;
    db->height = height;
    db->ztest = ztest;
    db->zpsm = zpsm;
    db->clear = clear;
    int pageBytes = 8192;
    // Rounds up to whole pages: 512 by 448 takes 917504 bytes or 112 pages, so the second buffer
    // starts at page 112 and depth at 224.
    int bufferPages = (width * height * 4 + pageBytes - 1) / pageBytes;
    db->fbp[0] = 0;
    db->fbp[1] = bufferPages;
    db->zbp = bufferPages * 2;
    // Centres the picture on 2048: a 512-wide buffer starts at 1792, so a vertex there lands in
    // column 0.
    db->offsetX = 2048 - width / 2;
    db->offsetY = 2048 - height / 2;
}

// Redirects drawing only; the displayed buffer stays until sceGsSwapDBuffDc.
void sceGsPutDrawEnv(const sceGsDBuffDc* db, int id) {
    if (!db || id < 0 || id > 1) return;
    GsWriteRegister(GS_FRAME_1, Frame(db, id));
    GsWriteRegister(GS_XYOFFSET_1, Offset(db));
    if (db->clear) {
        for (int y = 0; y < db->height; ++y)
            for (int x = 0; x < db->width; ++x) GsMemWritePixel32(db->fbp[id] * 32, db->width / 64, x, y, 0);
    }
}

void sceGsSwapDBuffDc(const sceGsDBuffDc* db, int id) {
    if (!db || id < 0 || id > 1) return;
    GsWriteRegister(GS_FRAME_1, Frame(db, id));
    GsWriteRegister(GS_XYOFFSET_1, Offset(db));
    g_currentFbp = db->fbp[id];
    g_currentFbw = db->width / 64;
    g_currentBuffer = id;
}

void sceGsSetDefLoadImage(sceGsLoadImage* li, int block, int bufferWidth, int psm, int x, int y, int width, int height) {
    *li = sceGsLoadImage{block, bufferWidth, psm, x, y, width, height};
}

// A null src writes nothing yet still counts as a transfer.
int sceGsExecLoadImage(const sceGsLoadImage* li, const void* src) {
    GsMemWriteRect(li->block, li->bufferWidth, li->psm, li->x, li->y, li->width, li->height, src);
    GsCountImageTransfer();
    return 0;
}

sceDmaChan* sceDmaGetChan(int id) { return id >= 0 && id < 10 ? &g_channels[id] : nullptr; }

// The packet is processed before the call returns, so its memory can be reused at once. Each block
// must open with a GIF tag, as GsGifProcess starts afresh on every call.
void sceDmaSendN(sceDmaChan* chan, const void* addr, int qwc) {
    if (!chan || !addr || qwc <= 0) return;
    if (chan->id == SCE_DMA_GIF) GsGifProcess(static_cast<const GsQword*>(addr), static_cast<std::size_t>(qwc));
}

void sceDmaSend(sceDmaChan* chan, const void* tag) {
    if (!chan) return;
    const auto* q = static_cast<const GsQword*>(tag);
    // A chain never runs for ever: it is cut after this many tags.
    for (int guard = 0; q && guard < 4096; ++guard) {
        int qwc = static_cast<int>(q->lo & 0xFFFF);
        int id = static_cast<int>((q->lo >> 28) & 7);
        // A full host pointer is split over the tag: its low 32 bits are the top half of lo, its
        // high 32 bits the bottom half of hi.
        auto* addr = reinterpret_cast<const GsQword*>(static_cast<std::uintptr_t>(q->lo >> 32) | (q->hi << 32));
        switch (id) {
            case 1:  // cnt: data follows, next tag after it
                sceDmaSendN(chan, q + 1, qwc);
                q = q + 1 + qwc;
                break;
            case 2:  // next: data follows, next tag at addr
                sceDmaSendN(chan, q + 1, qwc);
                // A null addr ends the chain through the loop condition.
                q = addr;
                break;
            case 3:  // ref: data at addr, next tag follows
                sceDmaSendN(chan, addr, qwc);
                q = q + 1;
                break;
            case 7:  // end: data follows, then stop
                sceDmaSendN(chan, q + 1, qwc);
                return;
            default:
                return;
        }
    }
}

int sceDmaSync(sceDmaChan*, int, int) { return 0; }

std::uint32_t GsDisplayPixel(int x, int y) {
    int line = g_frameMode ? y / 2 : y;
    return GsMemReadPixel(g_currentFbp * 32, g_currentFbw, SCE_GS_PSMCT32, x, line);
}

int GsCurrentBuffer() { return g_currentBuffer; }

void sceDmaReset(int enable) { g_state.dmaEnabled = enable != 0; }

void sceGsResetPath() {}

void sceGsResetGraph(int, int interlace, int videoMode, int fieldFrame) {
    ++g_state.resets;
    g_state.interlace = interlace;
    g_state.videoMode = videoMode;
    g_state.fieldFrame = fieldFrame;
}

int sceGsSyncV(int) {
    // The clock has to move on first, so that TimerPoll sees the timers this blank makes due.
    ClockSourceWaitVBlank();
    TimerPoll();
    return 0;
}

int sceGsSyncPath(int, std::uint16_t) { return 0; }

const GsResetState& GsGetResetState() { return g_state; }
