#pragma once
// Unpredictable values for the network's secrets: set-up token keys,
// connection secrets and session cookies. They come from the system's
// cryptographic random source, never from the clock or an address, and are
// never written to a log.

#include <cstddef>
#include <cstdint>

// Fills out from the system's random source; false when it cannot (the
// caller then has no secret to offer and must not go on).
bool FillNetSecret(void* out, std::size_t bytes);
// A 64-bit secret, never 0 (0 stands for "none" on the wire); 0 only when
// the random source failed.
std::uint64_t NewNetSecret64();
