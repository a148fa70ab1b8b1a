#pragma once
// The level's surface table, which the surface records build: one row per
// surface number, read by the projectile and surface code.

#include <cstdint>

struct GodSurfaceRow {
    std::int32_t value2 = -1;  // the raw words of the kind-2 and kind-3 values
    std::int32_t value3 = -1;
    std::int32_t value4 = -1;  // a float value, truncated
};

struct LevelSurfaceTable {
    std::int32_t rowCount = 0;     // the highest listed surface number + 1
    std::int32_t listedCount = 0;  // the surface numbers the list holds
    GodSurfaceRow* rows = nullptr;
};

// Surface numbers are 16-bit, 0xFFFF meaning none.
constexpr std::int32_t kLevelSurfaceRowLimit = 0xFFFF;

LevelSurfaceTable& GetLevelSurfaceTable();
// Replaces the table by one of rowCount empty rows (its old rows are freed).
bool LevelSurfaceTableMake(std::int32_t rowCount, std::int32_t listedCount);
// Frees the rows and clears the table (shutdown list).
void LevelSurfaceTableFree();
// The row of a surface number, none outside the table.
GodSurfaceRow* LevelSurfaceRow(std::int32_t surface);
