/*
 * Owns the level's single array of surface rows, replaced as a whole and read through a
 * range-checked lookup. Row pointers handed out die with the next make or free.
 */
#include "god/god_level_surface_table.h"

#include "core/heap_layer.h"

#include <memory>

namespace {

// The level's one surface table, filled by its record and read by the collision.
LevelSurfaceTable g_table;

}  // namespace

LevelSurfaceTable& GetLevelSurfaceTable() { return g_table; }

bool LevelSurfaceTableMake(std::int32_t rowCount, std::int32_t listedCount) {
    // The old rows go first, so a refused count or a failed allocation leaves an empty table.
    LevelSurfaceTableFree();
    if (rowCount <= 0 || rowCount > kLevelSurfaceRowLimit) return false;
    void* memory = MemAllocArray(sizeof(GodSurfaceRow) * static_cast<std::size_t>(rowCount));
    if (!memory) return false;
    g_table.rows = static_cast<GodSurfaceRow*>(memory);
    // The memory is raw; this gives each row its starting values of -1.
    std::uninitialized_fill_n(g_table.rows, rowCount, GodSurfaceRow{});
    g_table.rowCount = rowCount;
    g_table.listedCount = listedCount;
    return true;
}

void LevelSurfaceTableFree() {
    MemFreeArray(g_table.rows);
    g_table = LevelSurfaceTable{};
}

GodSurfaceRow* LevelSurfaceRow(std::int32_t surface) {
    if (!g_table.rows || surface < 0 || surface >= g_table.rowCount) return nullptr;
    return &g_table.rows[surface];
}
