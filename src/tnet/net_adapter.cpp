#include "tnet/net_adapter.h"

void NetAdapterStartPowerOffHandler() {}
void NetAdapterShutdown() {}
int NetConnectionGetStatus() { return eNetConnectionDown; }
void NetConnectionStopInterface() {}
void NetConnectionDisconnect() {}
