#pragma once
// The zone record of the level record stream (type 16): a size word (the
// zone count in its top byte, the bytes of zone data in its low 24 bits),
// the offset table (one word a zone, the byte offset of its record) and the
// zone records. docs/formats.md, "Lighting zones".

#include <array>
#include <cstdint>
#include <vector>

#include "platform/rw/rw_types.h"

namespace rwwriter {

using Quad = std::array<float, 4>;

struct ZoneDesc {
    RwV3d min{0, 0, 0};
    RwV3d max{0, 0, 0};
    Quad ambient{};
    Quad colour1{};
    Quad direction1{};
    Quad colour2{};
    Quad direction2{};
    std::vector<Quad> planes;  // normal x, y, z, d: n . p <= d is inside
};

// A zone over the box, bounded by the box's six faces.
ZoneDesc BoxZone(const RwV3d& min, const RwV3d& max);

// The record's payload. Each zone's record starts on a 16-byte boundary.
std::vector<std::uint8_t> WriteZoneRecord(const std::vector<ZoneDesc>& zones);

}  // namespace rwwriter
