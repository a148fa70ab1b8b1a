#pragma once
// Stand-in for the graphics synthesiser's set-up calls and the DMA
// controller's reset. State only; drawing goes through the GIF packets.

#include <cstdint>

constexpr int SCE_GS_NOINTERLACE = 0;
constexpr int SCE_GS_INTERLACE = 1;
constexpr int SCE_GS_NTSC = 2;
constexpr int SCE_GS_FRAME = 1;
constexpr int SCE_GS_FIELD = 0;

void sceDmaReset(int enable);
void sceGsResetPath();
void sceGsResetGraph(int mode, int interlace, int videoMode, int fieldFrame);
// Waits for the next vertical blank; returns the field (0 here).
int sceGsSyncV(int mode);
// Waits until the GS path is idle (always idle here); returns 0.
int sceGsSyncPath(int mode, std::uint16_t timeout);

// A double buffer: two colour buffers and one depth buffer, as the
// display set-up call lays them out.
struct sceGsDBuffDc {
    int psm;
    int width;
    int height;
    int ztest;
    int zpsm;
    int clear;
    int fbp[2];  // colour buffers, in 8-KB pages
    int zbp;
    int offsetX;
    int offsetY;
};

void sceGsSetDefDBuffDc(sceGsDBuffDc* db, int psm, int width, int height, int ztest, int zpsm, int clear);
// Makes buffer `id`'s drawing environment the GS's, clearing it when asked.
void sceGsPutDrawEnv(const sceGsDBuffDc* db, int id);
// Makes buffer `id` current: it is drawn into and shown.
void sceGsSwapDBuffDc(const sceGsDBuffDc* db, int id);

struct sceGsLoadImage {
    int block;
    int bufferWidth;
    int psm;
    int x, y, width, height;
};
void sceGsSetDefLoadImage(sceGsLoadImage* li, int block, int bufferWidth, int psm, int x, int y, int width, int height);
// Sends the image's bytes into GS memory (one transfer); returns 0.
int sceGsExecLoadImage(const sceGsLoadImage* li, const void* src);

// DMA channels: channel 2 is the GIF.
struct sceDmaChan {
    int id;
};
constexpr int SCE_DMA_GIF = 2;
sceDmaChan* sceDmaGetChan(int id);
// Normal mode: qwc quadwords from addr.
void sceDmaSendN(sceDmaChan* chan, const void* addr, int qwc);
// Chain mode from a DMA tag ("cnt", "next", "ref" and "end" tags).
void sceDmaSend(sceDmaChan* chan, const void* tag);
int sceDmaSync(sceDmaChan* chan, int mode, int timeout);

// The displayed buffer as the 512 by 448 picture (frame mode doubles lines):
// R in the low byte.
std::uint32_t GsDisplayPixel(int x, int y);
int GsCurrentBuffer();

struct GsResetState {
    int resets;
    int interlace;
    int videoMode;
    int fieldFrame;
    bool dmaEnabled;
};
const GsResetState& GsGetResetState();
