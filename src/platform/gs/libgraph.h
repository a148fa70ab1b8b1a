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

struct GsResetState {
    int resets;
    int interlace;
    int videoMode;
    int fieldFrame;
    bool dmaEnabled;
};
const GsResetState& GsGetResetState();
