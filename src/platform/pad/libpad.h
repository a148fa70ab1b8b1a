#pragma once
// The console's pad library, as the game calls it. Ports 0 and 1 (slot 0)
// hold the controllers of the stand-in (platform/pad/pad_device.h); every
// other port fails to open.

#include <cstdint>

// Port states (scePadGetState).
constexpr int scePadStateDiscon = 0;
constexpr int scePadStateFindPad = 1;
constexpr int scePadStateFindCTP1 = 2;
constexpr int scePadStateExecCmd = 5;
constexpr int scePadStateStable = 6;
constexpr int scePadStateError = 7;

// Request states (scePadGetReqState).
constexpr int scePadReqStateComplete = 0;
constexpr int scePadReqStateFaild = 1;
constexpr int scePadReqStateBusy = 2;

// Terms of scePadInfoMode.
constexpr int InfoModeCurID = 1;
constexpr int InfoModeCurExID = 2;
constexpr int InfoModeCurExOffs = 3;
constexpr int InfoModeIdTable = 4;

// Controller ids.
constexpr int kPadIdDigital = 4;
constexpr int kPadIdDualShock2 = 7;

// Size and alignment of the buffer a port is opened with.
constexpr int kPadDmaBufferSize = 256;
constexpr int kPadDmaBufferAlign = 64;

int scePadInit(int mode);
int scePadEnd();
int scePadPortOpen(int port, int slot, void* dmaBuffer);
int scePadPortClose(int port, int slot);
int scePadGetState(int port, int slot);
int scePadGetReqState(int port, int slot);
int scePadInfoMode(int port, int slot, int term, int offs);
int scePadSetMainMode(int port, int slot, int offs, int lock);
int scePadInfoAct(int port, int slot, int actno, int term);
int scePadSetActAlign(int port, int slot, const unsigned char* data);
int scePadSetActDirect(int port, int slot, const unsigned char* data);
int scePadInfoPressMode(int port, int slot);
int scePadEnterPressMode(int port, int slot);
int scePadExitPressMode(int port, int slot);
// Fills rdata (32 bytes) and returns the number of bytes of this mode: 4
// digital, 8 analog, 20 with pressures; 0 when nothing is there.
int scePadRead(int port, int slot, unsigned char* rdata);
