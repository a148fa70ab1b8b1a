/*
 * Computes SipHash-2-4 by mixing the message, in 8-byte little-endian words, into four 64-bit
 * state words that start from the key.
 */
#include "platform/netstack/sip_hash.h"

#include <bit>
#include <cstring>

namespace {

// b must be 1 to 63, since a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

std::uint64_t Le64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // Swapping on big-endian hosts keeps the hash the same on either byte order.
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

struct State {
    std::uint64_t v0, v1, v2, v3;
    void round() {
        v0 += v1;
        v1 = Rotl(v1, 13);
        v1 ^= v0;
        v0 = Rotl(v0, 32);
        v2 += v3;
        v3 = Rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotl(v1, 17);
        v1 ^= v2;
        v2 = Rotl(v2, 32);
    }
    void compress(std::uint64_t m) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    }
};

}  // namespace

std::uint64_t SipHash24(const std::uint8_t (&key)[kSipHashKeyBytes], const std::uint8_t* data, std::size_t length) {
    const std::uint64_t k0 = Le64(key);
    const std::uint64_t k1 = Le64(key + 8);
    State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
            k1 ^ 0x7465646279746573ULL};
    std::size_t whole = length - length % 8;
    for (std::size_t i = 0; i < whole; i += 8) s.compress(Le64(data + i));
    // The last word: the remaining bytes, the length's low byte on top.
    std::uint64_t last = static_cast<std::uint64_t>(length & 0xFF) << 56;
    // For 13 bytes, whole is 8 and bytes 8 to 12 fill the low five bytes, with 13 on top. A length
    // divisible by 8 still gets this word, holding just the length's low byte.
    for (std::size_t i = whole; i < length; ++i) last |= static_cast<std::uint64_t>(data[i]) << (8 * (i - whole));
    s.compress(last);
    s.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}
