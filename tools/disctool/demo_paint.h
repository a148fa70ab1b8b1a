#pragma once
// Painted box parts for the demo's entity models (fixed guns, turrets,
// figures): each face its own four vertices, wound to face out, its shading
// baked into the vertex colours as the level's props have it (a fixed sun,
// darker toward the ground), and modulated by the paint, so that the part
// shows its colour and its faces instead of the bare white an unmodulated
// material draws in.

#include "rwwriter/clump_writer.h"

#include <cstdint>

namespace demopaint {

// The geometry flag of a painted part: drawn in the material's colour.
constexpr std::uint32_t kModulated = 0x40;

// A box from min to max in the colour r, g, b.
rwwriter::GeometryDesc PaintedBox(const RwV3d& min, const RwV3d& max, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace demopaint
