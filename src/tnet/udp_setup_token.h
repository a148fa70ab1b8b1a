#pragma once
// Lives with the network stack, which the matchmaking kit shares.
#include "platform/netstack/udp_setup_token.h"
