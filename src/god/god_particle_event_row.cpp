/*
 * Turns a body of up to two entries into deferred requests that fill the table row this record
 * points at. The row pointer must be set before Read runs, or nothing is requested. The requests
 * keep addresses inside the row, so it must stay in place until they are done.
 */
#include "god/god_particle_event_row.h"

#include "god/god_copy_callbacks.h"
#include "god/god_ref.h"
#include "god/god_ref_entry.h"
#include "god/god_value.h"
#include "god/god_value_array.h"

namespace {

constexpr int kEntries = 2;

}  // namespace

int GodParticleEventRow::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    if (!row) return 1;
    // Entries missing from a short body were cleared to kind 0, which matches neither branch.
    for (const GodRefEntry& e : entries) {
        if (e.Kind() == 1) {
            GodRef::RequestConfigured(e.id, GodValue::kType, GodValueCopy, nullptr, &row->value);
        } else if (e.Kind() == 2) {
            GodRef::RequestConfigured(e.id, GodValueArray::kType, GodParticleEventArrayArrived, nullptr, &row->values);
        }
    }
    return 1;
}

int GodParticleEventArrayArrived(GodAsset* record, void*, void* user2) {
    if (record && user2) *static_cast<GodID*>(user2) = record->id;
    return 1;
}
