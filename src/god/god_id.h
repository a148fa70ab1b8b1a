#pragma once
// The identifier of every game object and data item: two 32-bit words,
// (0, 0) meaning none, made from a readable '+'-separated key.

#include <cstdint>

struct GodID {
    std::uint32_t first = 0;
    std::uint32_t second = 0;

    bool IsNone() const { return first == 0 && second == 0; }
    friend bool operator==(const GodID&, const GodID&) = default;
};

// The id of a key such as "Surfaces+Materials". A null key counts as the
// empty text. Keys are case-insensitive; a quoted form of the key longer
// than 1023 characters is cut there.
void GodNameToId(const char* key, GodID* out);
GodID GodNameToId(const char* key);
