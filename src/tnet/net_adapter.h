#pragma once
// The network adapter and connection services that module loading calls.
// (Placeholder: no network stack yet; the connection is never up.)

enum NetConnectionStatus { eNetConnectionUp = 3, eNetConnectionDown = 5 };

void NetAdapterStartPowerOffHandler();
void NetAdapterShutdown();
int NetConnectionGetStatus();
void NetConnectionStopInterface();
void NetConnectionDisconnect();
