#include "game/boot_splash_image.h"

namespace {

// An emblem: a bronze ring around a five-pointed star on black. Built at
// compile time so it lies in the program's read-only data.
constexpr bool InStar(int x, int y) {
    // Star of five points centred in the image: point-in-polygon over its ten corners.
    constexpr int cx[10] = {32, 36, 46, 38, 41, 32, 23, 26, 18, 28};
    constexpr int cy[10] = {12, 25, 26, 33, 46, 38, 46, 33, 26, 25};
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        if ((cy[i] > y) != (cy[j] > y)) {
            int num = (cx[j] - cx[i]) * (y - cy[i]);
            int den = cy[j] - cy[i];
            // x < cx[i] + num / den, kept in integers
            if (den > 0 ? x * den < cx[i] * den + num : x * den > cx[i] * den + num) inside = !inside;
        }
    }
    return inside;
}

constexpr SplashData Build() {
    SplashData d{};
    for (int y = 0; y < kSplashSize; ++y) {
        for (int x = 0; x < kSplashSize; ++x) {
            int dx = 2 * x + 1 - kSplashSize, dy = 2 * y + 1 - kSplashSize;
            int r2 = dx * dx + dy * dy;  // in half-texels squared
            std::uint8_t index = 0;
            if (r2 <= 62 * 62 && r2 >= 54 * 54) index = static_cast<std::uint8_t>(128 + (r2 - 54 * 54) * 127 / (62 * 62 - 54 * 54));
            if (InStar(x, y)) index = static_cast<std::uint8_t>(255 - y);
            d.image[y * kSplashSize + x] = index;
        }
    }
    for (int i = 0; i < 256; ++i) {
        // The palette is stored as CSM1 reads it: storage slot j holds entry i.
        int j = (i & 0xE7) | ((i & 0x08) << 1) | ((i & 0x10) >> 1);
        int level = i < 128 ? i * 2 : 255;
        int warm = i < 128 ? 0 : (i - 128) * 2;
        d.palette[j * 4 + 0] = static_cast<std::uint8_t>(i == 0 ? 0 : (level * 200 + warm * 55) / 255);
        d.palette[j * 4 + 1] = static_cast<std::uint8_t>(i == 0 ? 0 : level * 150 / 255);
        d.palette[j * 4 + 2] = static_cast<std::uint8_t>(i == 0 ? 0 : level * 80 / 255);
        d.palette[j * 4 + 3] = 0x80;
    }
    return d;
}

}  // namespace

constexpr SplashData kSplashDataBuilt = Build();
const SplashData kSplashData = kSplashDataBuilt;
