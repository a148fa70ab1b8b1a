/*
 * Paints the demo's textures pixel by pixel from arithmetic alone, with no image files. Each
 * painter starts from Blank, works out a colour for every pixel and stores it through Put, which
 * clamps it, so the painters may overshoot 255 freely. Their irregularities come from
 * LatticeNoise, a hash of seed and position, directly or blended by SmoothNoise. Nothing keeps
 * state between calls, so the same arguments give the same picture on each run.
 */
#include "disctool/demo_textures.h"

#include <algorithm>
#include <cmath>

namespace demotextures {
namespace {

// The clamp has to come before the cast, since casting a float outside the range of the byte is
// undefined. Fractions are cut off: 254.9 becomes 254.
std::uint8_t Clamp8(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

rwwriter::TextureDesc Blank(const std::string& name, int width, int height, std::uint32_t filter) {
    rwwriter::TextureDesc t;
    t.name = name;
    t.width = static_cast<std::uint16_t>(width);
    t.height = static_cast<std::uint16_t>(height);
    t.filterAddressing = filter;
    // Four bytes a pixel, all 255: opaque white. Width and height must fit 16 bits, or the stored
    // size would no longer match this buffer.
    t.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    return t;
}

void Put(rwwriter::TextureDesc& t, int x, int y, float r, float g, float b, float a = 255.0f) {
    // Rows lie one after another from the top; at width 64, pixel (3, 2) starts at (2 * 64 + 3) *
    // 4 = 524. Nothing checks x and y, so callers stay inside the texture.
    const std::size_t at = (static_cast<std::size_t>(y) * t.width + static_cast<std::size_t>(x)) * 4;
    t.pixels[at] = Clamp8(r);
    t.pixels[at + 1] = Clamp8(g);
    t.pixels[at + 2] = Clamp8(b);
    t.pixels[at + 3] = Clamp8(a);
}

// C++ gives -1 % 8 as -1, hence the second step: -1 + 8 = 7. The period must be above zero.
int Wrap(int v, int period) { return ((v % period) + period) % period; }

}  // namespace

// A repeatable value from 0 to 1, both ends included. The sums are unsigned, so they wrap without
// undefined behaviour, and negative coordinates work too.
float LatticeNoise(std::uint32_t seed, int x, int y) {
    std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(x) * 0x85EBCA77u ^
                      static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

float SmoothNoise(std::uint32_t seed, float x, float y, int cell, int period) {
    // The noise repeats after period pixels if cell divides it: 64 / 4 gives 16 cells, and at x =
    // 62 the right neighbour, 16, wraps to 0. A period below cell leaves one cell and thus a flat
    // value.
    const int cells = std::max(1, period / cell);
    const float fx = x / static_cast<float>(cell);
    const float fy = y / static_cast<float>(cell);
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    // Easing with no slope at either end hides the cell borders: 0.25 becomes 0.15625, 0.5 stays.
    const float sx = tx * tx * (3 - 2 * tx);
    const float sy = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) { return LatticeNoise(seed, Wrap(i, cells), Wrap(j, cells)); };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

rwwriter::TextureDesc Brick(const std::string& name, int size, std::uint32_t filter) {
    rwwriter::TextureDesc t = Blank(name, size, size, filter);
    const int rows = 8;
    const int rowHeight = size / rows;
    const int brickWidth = size / 4;
    for (int y = 0; y < size; ++y) {
        const int row = y / rowHeight;
        // Odd rows shift by half a brick. Size should be a multiple of 8; below 8 the row height
        // would be zero and the division fail.
        const int offset = (row & 1) * brickWidth / 2;
        for (int x = 0; x < size; ++x) {
            const int bx = x + offset;
            // Wrapping gives a brick cut by the right edge the same column, and so the same shade,
            // as its rest at the left: at size 64, x = 60 in an odd row gives 68, then 4, column
            // 0.
            const int column = Wrap(bx, size) / brickWidth;
            const bool mortar = y % rowHeight == 0 || bx % brickWidth == 0;
            const float grain = SmoothNoise(1, static_cast<float>(x), static_cast<float>(y), 4, size);
            if (mortar) {
                const float m = 170 + 30 * grain;
                Put(t, x, y, m, m - 6, m - 16);
                continue;
            }
            // Each brick its own shade of red, darker towards its lower edge.
            const float shade = 0.75f + 0.35f * LatticeNoise(2, column, row);
            const float edge = y % rowHeight == rowHeight - 1 ? 0.8f : 1.0f;
            const float k = shade * edge * (0.85f + 0.3f * grain);
            Put(t, x, y, 165 * k, 62 * k, 42 * k);
        }
    }
    return t;
}

rwwriter::TextureDesc Planks(const std::string& name, int size, std::uint32_t filter) {
    rwwriter::TextureDesc t = Blank(name, size, size, filter);
    const int boards = 4;
    const int boardWidth = size / boards;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int board = x / boardWidth;
            const int local = x % boardWidth;
            const float tone = 0.8f + 0.3f * LatticeNoise(3, board, 0);
            // Grain: stretched noise along the board, with rings.
            const float n = SmoothNoise(4 + static_cast<std::uint32_t>(board), static_cast<float>(local) * 4.0f,
                                        static_cast<float>(y) * 0.5f, 4, size * 4);
            // The noise bends the sine's evenly spaced stripes by up to 6 pixels, so the rings
            // waver along the board.
            const float rings = 0.5f + 0.5f * std::sin((static_cast<float>(local) + n * 6.0f) * 1.3f);
            float k = tone * (0.8f + 0.15f * rings + 0.1f * n);
            if (local == 0 || local == boardWidth - 1) k *= 0.55f;  // the seam
            const bool nail = (local == boardWidth / 2) && (y == 3 || y == size - 4);
            if (nail) {
                Put(t, x, y, 60, 60, 64);
                continue;
            }
            Put(t, x, y, 150 * k, 105 * k, 62 * k);
        }
    }
    return t;
}

rwwriter::TextureDesc Stone(const std::string& name, int size, Rgb tint, std::uint32_t filter) {
    rwwriter::TextureDesc t = Blank(name, size, size, filter);
    // Blocks of irregular width in rows of irregular height, all dividing the size.
    const int rows = 4;
    const int rowHeight = size / rows;
    for (int y = 0; y < size; ++y) {
        const int row = y / rowHeight;
        // Each row has two blocks, parted between a quarter and three quarters of the width: at
        // size 64, noise 0.5 gives 16 + 16 = 32.
        const int split = size / 4 + static_cast<int>(LatticeNoise(5, row, 0) * static_cast<float>(size / 2));
        for (int x = 0; x < size; ++x) {
            const int block = x < split ? 0 : 1;
            const bool joint = y % rowHeight == 0 || x == split || x == 0;
            const float n = SmoothNoise(6, static_cast<float>(x), static_cast<float>(y), 8, size);
            const float fine = LatticeNoise(7, x, y);
            if (joint) {
                Put(t, x, y, tint.r * 0.45f, tint.g * 0.45f, tint.b * 0.45f);
                continue;
            }
            const float k = (0.8f + 0.35f * LatticeNoise(8, block, row)) * (0.8f + 0.3f * n + 0.1f * fine);
            Put(t, x, y, tint.r * k, tint.g * k, tint.b * k);
        }
    }
    return t;
}

rwwriter::TextureDesc SkyGradient(const std::string& name, int height, Rgb zenith, Rgb horizon, Rgb ground) {
    rwwriter::TextureDesc t = Blank(name, 1, height, kLinearClampV);
    for (int y = 0; y < height; ++y) {
        // Runs from 0 at the top to 1 at the bottom; height must be at least 2, or this divides by
        // zero.
        const float f = static_cast<float>(y) / static_cast<float>(height - 1);
        const Rgb& a = f < 0.5f ? zenith : horizon;
        const Rgb& b = f < 0.5f ? horizon : ground;
        // Eased so that the horizon band is bright and narrow.
        const float s = f < 0.5f ? std::pow(f * 2.0f, 2.2f) : std::pow((f - 0.5f) * 2.0f, 0.5f);
        Put(t, 0, y, a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s);
    }
    return t;
}

rwwriter::TextureDesc Glass(const std::string& name, int size, Rgb tint, std::uint8_t alpha) {
    rwwriter::TextureDesc t = Blank(name, size, size, kLinearWrap);
    const int frame = std::max(1, size / 16);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The border plus an upright bar in the middle: at size 64 the border is 4 wide and
            // the bar covers x = 30 to 34. Both stay opaque, as Put is given no alpha.
            const bool edge = x < frame || y < frame || x >= size - frame || y >= size - frame ||
                              std::abs(x - size / 2) < frame / 2 + 1;
            if (edge) {
                Put(t, x, y, 70, 60, 50);
                continue;
            }
            // A faint diagonal sheen.
            const float sheen = ((x + y) % (size / 2)) < size / 16 ? 40.0f : 0.0f;
            Put(t, x, y, tint.r + sheen, tint.g + sheen, tint.b + sheen, alpha);
        }
    }
    return t;
}

rwwriter::TextureDesc Clouds(const std::string& name, int size) {
    rwwriter::TextureDesc t = Blank(name, size, size, kLinearWrap);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            const float n = 0.6f * SmoothNoise(9, fx, fy, 16, size) + 0.3f * SmoothNoise(10, fx, fy, 8, size) +
                            0.1f * SmoothNoise(11, fx, fy, 4, size);
            // The weights add up to 1, so n stays within 0 to 1. Up to 0.5 the sky is clear, from
            // 0.75 the cloud is full; 0.6 gives cover 0.4 and alpha 88.
            const float cover = std::clamp((n - 0.5f) * 4.0f, 0.0f, 1.0f);
            const float light = 235 + 20 * n;
            Put(t, x, y, light, light, light + 5, 220 * cover);
        }
    }
    return t;
}

}  // namespace demotextures
