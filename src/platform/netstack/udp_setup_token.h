#pragma once
// The host's set-up tokens: proof that a connect came from the address it
// names. A token is a keyed hash of the address, the port, the client's
// secret and a period of the clock; the key is drawn from the system's
// random source once per process and never leaves it, so the host keeps no
// state for a connect until it comes back with the token.

#include "platform/netstack/udp_socket.h"

#include <cstdint>

// The token for an address and secret in a period; never 0. 0 when the
// process has no key (its random source failed).
std::uint64_t MakeUdpSetupToken(const sUdpAddress& from, std::uint64_t secret, std::uint32_t period);
// True for a token of this period or the one before.
bool IsUdpSetupTokenValid(const sUdpAddress& from, std::uint64_t secret, std::uint64_t token, std::uint32_t period);
// False when the process has no key; hosting cannot start then.
bool HasUdpSetupTokenKey();
