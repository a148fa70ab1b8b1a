/*
 * Keeps a table from surface key to particle ids for four kinds of impact and spawns the matching
 * effects. ParticleSurfaceEventsBind hands each table asset the addresses of a row's count and
 * entries, so the rows are filled through those pointers; SpawnSurfaceImpact then looks a key up
 * and spawns the ids in its list. Until a table has filled its row, the count is 0 and lookups
 * find nothing.
 */
#include "render/particle_surface_events.h"

#include "core/heap_layer.h"
#include "god/god_database.h"
#include "god/god_particle_event_row.h"
#include "god/god_particle_event_table.h"
#include "god/god_value_array.h"
#include "platform/rw/rw_matrix.h"
#include "render/particle_systems.h"
#include "render/particles.h"

#include <cstdio>

namespace {

struct ImpactRow {
    std::int32_t count = 0;
    ParticleEventRow* entries = nullptr;
};

ImpactRow g_rows[kParticleImpactRows];

// The order sets the row numbers callers pass to SpawnSurfaceImpact.
const char* const kRowKeys[kParticleImpactRows] = {
    "Surfaces+Particles+ParticleEvents+BulletImpact",
    "Surfaces+Particles+ParticleEvents+TankShellImpact",
    "Surfaces+Particles+ParticleEvents+ArtilleryShellImpact",
    "Surfaces+Particles+ParticleEvents+AntiTankImpact",
};

void FreeRow(ImpactRow& row) {
    if (row.entries) {
        for (std::int32_t i = 0; i < row.count; ++i) row.entries[i].~ParticleEventRow();
        MemFreeArray(row.entries);
    }
    row = ImpactRow{};
}

}  // namespace

void ParticleSurfaceEventsInit() {
    // Drops the pointers without freeing, so rows that hold entries must go through
    // ParticleSurfaceEventsFree first.
    for (ImpactRow& row : g_rows) row = ImpactRow{};
}

void ParticleSurfaceEventsBind() {
    for (int i = 0; i < kParticleImpactRows; ++i) {
        GodAsset* asset = GodAssetRequestByName(kRowKeys[i], GodParticleEventTable::kType, nullptr, nullptr, nullptr);
        if (!asset || asset->GetType() != GodParticleEventTable::kType) continue;
        auto* table = static_cast<GodParticleEventTable*>(asset);
        // A row bound again (a second preload) gives its old entries back first.
        FreeRow(g_rows[i]);
        table->ownerCount = &g_rows[i].count;
        table->ownerTable = &g_rows[i].entries;
    }
}

void ParticleSurfaceEventsFree() {
    for (ImpactRow& row : g_rows) FreeRow(row);
}

int SpawnSurfaceImpact(int row, int surface, const RwMatrix* matrix, int priority) {
    if (!matrix) return 0;
    char text[96];
    std::snprintf(text, sizeof text, "impact %d:%d at %.2f,%.2f,%.2f", row, surface, matrix->pos.x, matrix->pos.y,
                  matrix->pos.z);
    // Noted before the range check, so a request for a row out of range is logged as well.
    EffectRequestLogAdd(text);
    if (row < 0 || row >= kParticleImpactRows) return 0;
    const ImpactRow& r = g_rows[row];
    for (std::int32_t i = 0; i < r.count; ++i) {
        if (r.entries[i].value != surface) continue;
        GodAsset* asset = GodAssetRequest(r.entries[i].values, GodValueArray::kType, nullptr, nullptr, nullptr);
        // Not loaded yet: the request stays pending, nothing is spawned.
        if (!asset || asset->GetType() != GodValueArray::kType || GodAssetFind(r.entries[i].values) != asset) return 1;
        const auto* list = static_cast<const GodValueArray*>(asset);
        // Row 0 passes kind 1, so its systems fall under the counted limit and mesh definitions
        // spawn nothing there.
        for (std::int32_t k = 0; k < list->count && list->values; ++k)
            SpawnParticleSystem(list->values[k], matrix, row == 0 ? 1 : 0, 1, 0, priority ? 1 : 0);
        return 1;
    }
    return 0;
}

int ParticleImpactRowCount(int row) { return row >= 0 && row < kParticleImpactRows ? g_rows[row].count : 0; }
