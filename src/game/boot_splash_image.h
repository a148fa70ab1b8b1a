#pragma once
// The boot image: 64 by 64 texels of 8 bits, and its 256-colour palette of
// 32-bit R, G, B, A entries stored as a 16 by 16 image read in the CSM1
// arrangement. The palette lies directly behind the image.

#include <cstdint>

constexpr int kSplashSize = 64;
struct SplashData {
    std::uint8_t image[kSplashSize * kSplashSize];
    std::uint8_t palette[256 * 4];
};
static_assert(sizeof(SplashData) == 4096 + 1024);

extern const SplashData kSplashData;
