#pragma once
// The TCP/IP stack's start and end and the interface drivers, with the
// modules each needs. Failures are logged and returned; nothing else is
// undone.

#include "platform/netstack/ez_net_cnf.h"

#include <cstddef>

constexpr std::size_t kEENetMemoryBytes = 307200;
constexpr const char* kEENetUnit = "Shared/network/tnet/ps2/eenetLoad";

int StartEENet();
int StopEENet();
int StartNetInterfaces(const ezNetCnfProperties& properties);
int StartSmapInterface();
int StartPppInterface();
bool EENetMemoryHeld();
