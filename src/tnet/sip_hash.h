#pragma once
// Lives with the network stack, which the matchmaking kit shares.
#include "platform/netstack/sip_hash.h"
