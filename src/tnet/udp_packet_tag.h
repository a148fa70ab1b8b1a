#pragma once
// Lives with the network stack, which the matchmaking kit shares.
#include "platform/netstack/udp_packet_tag.h"
