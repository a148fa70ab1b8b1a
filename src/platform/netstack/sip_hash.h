#pragma once
// SipHash-2-4: a keyed 64-bit hash, short enough to key the set-up tokens.
// A value made with a secret key cannot be forged by one who does not know
// the key, however many values it has seen.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kSipHashKeyBytes = 16;

std::uint64_t SipHash24(const std::uint8_t (&key)[kSipHashKeyBytes], const std::uint8_t* data, std::size_t length);
