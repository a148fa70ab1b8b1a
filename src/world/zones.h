#pragma once
// The level's lighting zones. (Placeholder until the world is built.) Only the zone table exists:
// the start list clears it, the shutdown list frees its arrays.

#include <cstdint>

struct ZoneData {
    std::uint32_t count;
    void* offsets;
    void* records;
};

extern ZoneData LevelZones;
