#pragma once
// The host options of the multiplayer program's network and headset: the
// port, address and matchmaking service, the front end's roads, the card's
// network configurations and the headset's files. Only mpgame links them.

#include "programs/common/host_options.h"

// Returns false with a message when a setting cannot be applied.
bool ApplyNetworkHostOptions(const HostOptions& options, std::string& error);
