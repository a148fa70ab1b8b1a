#pragma once
// The host options of the multiplayer program's network and headset: the
// port, address and matchmaking service, the front end's roads, the card's
// network configurations and the headset's files. Only mpgame links them.

#include "programs/common/host_options.h"

// Returns false with a message when a setting cannot be applied.
bool ApplyNetworkHostOptions(const HostOptions& options, std::string& error);

// The frame limit in the front end's pages too: their frames count toward
// it, and reached there they leave as Back does.
void SetNetHostFrameLimit(long frames);
