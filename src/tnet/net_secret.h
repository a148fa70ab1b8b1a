#pragma once
// Lives with the network stack, which the matchmaking kit shares.
#include "platform/netstack/net_secret.h"
