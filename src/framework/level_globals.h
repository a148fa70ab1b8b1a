#pragma once
// The level's globals. (Placeholder until the level loading is built.) Only the three level surface table
// words exist: the database fills them, the start list clears them, the
// shutdown list frees the rows.

#include <cstdint>

struct LevelSurfaceTable {
    std::uint32_t rowCount;
    std::uint32_t listedCount;
    std::int32_t* rows;
};

extern LevelSurfaceTable LevelSurfaces;

// Start-list hook: clears the three surface table words.
void LevelWordsReset();
