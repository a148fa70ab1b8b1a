/*
 * Packs zones into a payload of a size word, one offset per zone and the zone records. The records
 * are built in their own buffer first, because the words in front of them depend on their lengths.
 */
#include "rwwriter/zone_writer.h"

#include <cstring>
#include <stdexcept>

namespace rwwriter {
namespace {

// Lowest byte first on any host: 0x01020304 is stored as 04 03 02 01.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

void PutQuad(std::vector<std::uint8_t>& out, const Quad& q) {
    for (float f : q) PutFloat(out, f);
}

}  // namespace

ZoneDesc BoxZone(const RwV3d& min, const RwV3d& max) {
    ZoneDesc z;
    z.min = min;
    z.max = max;
    // For a lower face the normal points the other way and the limit changes sign: x >= 2 becomes
    // -x <= -2.
    z.planes = {{1, 0, 0, max.x},  {-1, 0, 0, -min.x}, {0, 1, 0, max.y},
                {0, -1, 0, -min.y}, {0, 0, 1, max.z},  {0, 0, -1, -min.z}};
    return z;
}

std::vector<std::uint8_t> WriteZoneRecord(const std::vector<ZoneDesc>& zones) {
    if (zones.size() > 255) throw std::invalid_argument("a level holds at most 255 zones");
    std::vector<std::uint8_t> records;
    std::vector<std::uint32_t> offsets;
    for (const ZoneDesc& z : zones) {
        if (z.planes.size() > 255) throw std::invalid_argument("a zone has at most 255 planes");
        // Counts from the start of the zone records, not of the payload.
        offsets.push_back(static_cast<std::uint32_t>(records.size()));
        PutQuad(records, {z.min.x, z.min.y, z.min.z, 1});
        PutQuad(records, {z.max.x, z.max.y, z.max.z, 1});
        PutQuad(records, z.ambient);
        PutQuad(records, z.colour1);
        PutQuad(records, z.direction1);
        PutQuad(records, z.colour2);
        PutQuad(records, z.direction2);
        // Seven quads and this header make 128 bytes, and each plane adds 16, so a box zone takes
        // 224.
        std::uint8_t header[16] = {};
        header[14] = static_cast<std::uint8_t>(z.planes.size());
        records.insert(records.end(), header, header + 16);
        for (const Quad& p : z.planes) PutQuad(records, p);
    }
    if (records.size() > 0xFFFFFF) throw std::invalid_argument("zone data is limited to 16 MB");
    std::vector<std::uint8_t> out;
    // The limits checked above keep the two fields apart: two box zones hold 448 bytes and give
    // 0x020001C0.
    Put32(out, static_cast<std::uint32_t>(zones.size()) << 24 | static_cast<std::uint32_t>(records.size()));
    for (std::uint32_t o : offsets) Put32(out, o);
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

}  // namespace rwwriter
