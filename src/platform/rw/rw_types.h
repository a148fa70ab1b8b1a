#pragma once
// The engine's small value types.

#include <cstdint>

struct RwV3d {
    float x;
    float y;
    float z;
};

struct RwRGBA {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};
