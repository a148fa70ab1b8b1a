#pragma once
// The scene map: entries {key0, key1, value0, value1} sorted by (key0, key1).

#include "god/god_stream.h"

#include <cstdint>

struct SceneMapEntry {
    std::int16_t key0 = 0;
    std::int16_t key1 = 0;
    std::int16_t value0 = 0;
    std::int16_t value1 = 0;
};

// Both care bytes must be set for a lookup.
struct SceneMapQuery {
    std::int16_t key0 = 0;
    std::int16_t key1 = 0;
    std::uint8_t care0 = 0;
    std::uint8_t care1 = 0;
};

class SceneMap {
public:
    void Read(GodStream& stream);
    void Sort();
    void Destroy();

    std::uint32_t count = 0;
    SceneMapEntry* entries = nullptr;
};

// value0 of the entry with both keys (value1 into second), or -1.
std::int16_t SceneMapLookup(const SceneMap* map, const SceneMapQuery& query, std::int16_t* second);
