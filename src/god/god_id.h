#pragma once
// The identifier of every game object and data item: two 32-bit words,
// (0, 0) meaning none.

#include <cstdint>

struct GodID {
    std::uint32_t a = 0;
    std::uint32_t b = 0;

    bool IsNone() const { return a == 0 && b == 0; }
    friend bool operator==(const GodID&, const GodID&) = default;
};
