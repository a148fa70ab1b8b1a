#pragma once
// The platform layer's small hooks for the game flow.

struct RwMemoryFunctions;

int PlatformStartSystem();
int InstallDmaBusErrorHandler();
void RemoveDmaBusErrorHandler();
int DmaBusErrorCallback(int cause);
int PlatformFrameBegin();
void PlatformFrameEnd();
// Called at the end of every frame of the run loop with the frame's number
// since the hook was set (the host's frame limit).
void PlatformSetFrameHook(void (*hook)(unsigned frame));
// Switches the motors of pad port 0 off.
void PadStopVibration();
// None: the engine then takes the heap layer's memory functions.
RwMemoryFunctions* PlatformMemoryFunctions();

constexpr int DMAC_BUS_ERROR = 15;
