#pragma once
// The CD/DVD library's power-off services and the device controls the
// network adapter's power-down uses. The power button is SIGTERM or SIGINT:
// a host thread of the stand-in, standing for the interrupt, calls the
// registered callback. sceCdPowerOff ends the program as the console goes
// off: at once, with status 0, after flushing the standard streams.

using PowerOffCallbackFn = void (*)(void* arg);

// Registers the power-off callback (null: none). The first registration
// makes SIGTERM and SIGINT press the button.
void sceCdPOffCallback(PowerOffCallbackFn func, void* arg);
// 0 on success; "dev9x:" 0x4402 powers the adapter down, "pfs:" 0x5003
// closes the hard disk's files.
int sceDevctl(const char* device, int command, const void* arg, unsigned argLength, void* out, unsigned outLength);
// 1 on success with status 0.
int sceCdPowerOff(int* status);

// The button, as the hardware presses it: the callback runs on the caller.
void NetStackPressPowerButton();
// What sceCdPowerOff does (tests keep the program running); null: the default.
void NetStackSetPowerOffAction(void (*action)());
int NetStackPowerOffCount();
int NetStackAdapterPowerDowns();
