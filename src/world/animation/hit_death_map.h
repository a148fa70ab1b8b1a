#pragma once
// The hit/death map: entries tested in file order against a 12-byte query
// (six key bytes, six care bytes), each answering four results. A pattern of
// six bytes is six fixed key bytes; any other pattern is six groups, one per
// key byte, each a count byte and that many allowed values.

#include "god/god_stream.h"

#include <cstdint>

class GameEntity;
struct HitRecord;
struct ExplosionRecord;

struct HitDeathEntry {
    std::uint32_t patternLength = 0;
    std::int16_t results[4] = {};
    std::uint32_t patternOffset = 0;  // into the pattern data
    bool valid = false;               // the pattern lies inside the data read
};

class HitDeathMap {
public:
    void Read(GodStream& stream);
    void Destroy();

    std::uint32_t count = 0;
    HitDeathEntry* entries = nullptr;
    std::uint32_t patternSize = 0;
    std::uint8_t* patterns = nullptr;
};

// r0 (type 6) or r1 (type 7), or with flag r2 or r3, of the first entry that
// matches key bytes 0 to 3 and 4 (type 6) or 5 (type 7) where they are
// cared for; failing that, the same without caring for byte 0; -1 for none.
std::int16_t HitDeathMapLookup(const HitDeathMap* map, const std::uint8_t query[12], int type, int flag);
// The reaction level of a bullet hit (0 to 3) and of an explosion (0 to 2).
int HitDeathPickVariant(const HitRecord* hit, float distance);
int HitDeathPickExplosionVariant(const ExplosionRecord* hit, float distance);
