#pragma once
// The demo level's textures, made from deterministic noise so that every
// build of the disc is the same: brick, planks, stone and cobbles for the
// walls and floors, a vertical gradient for the sky, a pane of tinted glass
// and a cloud layer with alpha.

#include <cstdint>
#include <string>

#include "rwwriter/tex_dictionary_writer.h"

namespace demotextures {

// Filter and addressing words (filter mode in bits 0-7, wrap in both axes).
constexpr std::uint32_t kNearestWrap = 0x1101;
constexpr std::uint32_t kLinearWrap = 0x1102;
constexpr std::uint32_t kMipLinearWrap = 0x1104;
// Clamped in v: the sky gradient must not wrap from zenith to ground.
constexpr std::uint32_t kLinearClampV = 0x3102;

struct Rgb {
    std::uint8_t r, g, b;
};

// Rows of bricks in running bond with mortar between them.
rwwriter::TextureDesc Brick(const std::string& name, int size, std::uint32_t filter = kNearestWrap);
// Vertical boards with grain, seams and a nail at each end.
rwwriter::TextureDesc Planks(const std::string& name, int size, std::uint32_t filter = kMipLinearWrap);
// Irregular blocks of grey stone.
rwwriter::TextureDesc Stone(const std::string& name, int size, Rgb tint = {128, 128, 128},
                            std::uint32_t filter = kMipLinearWrap);
// A top-to-bottom gradient: zenith at row 0, horizon at the middle, ground
// haze at the last row; one texel wide.
rwwriter::TextureDesc SkyGradient(const std::string& name, int height, Rgb zenith, Rgb horizon, Rgb ground);
// Tinted glass with a frame: opaque edges, a translucent middle.
rwwriter::TextureDesc Glass(const std::string& name, int size, Rgb tint, std::uint8_t alpha);
// Soft white clouds whose alpha fades to 0 between them.
rwwriter::TextureDesc Clouds(const std::string& name, int size);

// A value noise in 0..1 at integer lattice points, the same on every host.
float LatticeNoise(std::uint32_t seed, int x, int y);
// Smooth noise of a given cell size (in texels), wrapping every period texels.
float SmoothNoise(std::uint32_t seed, float x, float y, int cell, int period);

}  // namespace demotextures
