/*
 * Builds the row array for its owner, publishes the count and pointer, then requests one row
 * record per entry and aims it at its slot. Both owner pointers must be set before Read runs.
 */
#include "god/god_particle_event_table.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_ref_entry.h"

#include <memory>

int GodParticleEventTable::Read(GodStream& stream, const GodRecordHeader&) {
    if (!ownerCount || !ownerTable) {
        HostLog("god: particle event table (%x,%x) arrived with nowhere to go\n", id.first, id.second);
        return 1;
    }
    // A partial entry at the end gets no row: 30 bytes make two.
    std::size_t n = stream.Remaining() / kGodRefEntrySize;
    ParticleEventRow* rows = nullptr;
    if (n > 0) {
        rows = static_cast<ParticleEventRow*>(MemAllocArray(sizeof(ParticleEventRow) * n));
        if (!rows) {
            HostLog("god: no memory for the %zu rows of particle event table (%x,%x)\n", n, id.first, id.second);
            n = 0;
        } else {
            // The memory is raw, so each row is constructed first; a row whose record never
            // arrives keeps the value -1.
            std::uninitialized_fill_n(rows, n, ParticleEventRow{});
        }
    }
    *ownerCount = static_cast<std::int32_t>(n);
    *ownerTable = rows;
    GodRefEntry e;
    for (std::size_t i = 0; i < n && GodReadRefEntry(stream, &e); ++i) {
        GodAsset* record = GodAssetRequest(e.id, GodParticleEventRow::kType, nullptr, nullptr, nullptr);
        if (record && record->GetType() == GodParticleEventRow::kType) {
            // The row record's own Read requests nothing while this pointer is null, so it is set
            // as soon as the record is known.
            static_cast<GodParticleEventRow*>(record)->row = &rows[i];
        }
    }
    return 1;
}
