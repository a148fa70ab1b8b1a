#pragma once
// The little-endian words of an attribute payload, which carries no
// alignment; the caller has checked that the four bytes are there.

#include <cstdint>
#include <cstring>

inline std::uint32_t U32At(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline std::int32_t IntAt(const std::uint8_t* p) { return static_cast<std::int32_t>(U32At(p)); }

inline float FloatAt(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
