#pragma once
// The network adapter's power-off handler and the connection services that
// module loading calls. The handler: one semaphore (at most 1) and one
// thread of priority 1 that waits on it, logs "power off request has
// come.", powers the adapter down and the console off; the CD/DVD
// library's power-off callback signals it.

enum NetConnectionStatus { eNetConnectionUp = 3, eNetConnectionDown = 5 };

void StartPowerOffHandler();
void ShutdownNetAdapter();
bool PowerOffHandlerRunning();
// The power-off requests the thread has taken (tests).
int PowerOffRequestsTaken();

// The names module loading calls.
void NetAdapterStartPowerOffHandler();
void NetAdapterShutdown();
int NetConnectionGetStatus();
void NetConnectionStopInterface();
void NetConnectionDisconnect();
