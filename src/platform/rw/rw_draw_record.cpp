/*
 * Keeps draw records in a fixed global array, in the order they are added. The pass and pipeline
 * marks go through the same filtered add as other records, stamped with the current camera.
 */
#include "platform/rw/rw_draw_record.h"

#include "platform/rw/rw_camera.h"

namespace {
bool g_enabled = false;
RwUInt32 g_kinds = rwDRAWRECORDALLKINDS;
RwDrawRecord g_records[rwDRAWRECORDCAPACITY];
RwInt32 g_count = 0;
RwInt32 g_dropped = 0;
}  // namespace

void RwDrawRecordEnable(bool on) {
    g_enabled = on;
}

bool RwDrawRecordEnabled() {
    return g_enabled;
}

void RwDrawRecordSetKinds(RwUInt32 mask) {
    // Bits beyond the 13 kinds are cut off, so a mask of 0xFFFFFFFF reads back as 0x1FFF.
    g_kinds = mask & rwDRAWRECORDALLKINDS;
}

RwUInt32 RwDrawRecordGetKinds() {
    return g_kinds;
}

void RwDrawRecordClear() {
    g_count = 0;
    g_dropped = 0;
}

void RwDrawRecordAdd(const RwDrawRecord& record) {
    // The range test comes before the shift, which is undefined for a negative or too large kind.
    if (!g_enabled || record.kind < 0 || record.kind >= rwDRAWKINDCOUNT ||
        (g_kinds & RwDrawRecordKindBit(record.kind)) == 0) {
        return;
    }
    // When full, the earliest entries stay and new ones are only counted.
    if (g_count == rwDRAWRECORDCAPACITY) {
        ++g_dropped;
        return;
    }
    g_records[g_count++] = record;
}

void RwDrawRecordPass(RwInt32 pass, bool begin, const void* world) {
    RwDrawRecordAdd(RwDrawRecord{rwDRAWPASS, pass, begin ? 1 : 0, RwCameraGetCurrentCamera(), world});
}

void RwDrawRecordPipeline(RwInt32 pipeline, RwInt32 instances, const void* atomic) {
    RwDrawRecordAdd(RwDrawRecord{rwDRAWPIPELINE, pipeline, instances, RwCameraGetCurrentCamera(), atomic});
}

RwInt32 RwDrawRecordGetCount() {
    return g_count;
}

const RwDrawRecord* RwDrawRecordGet(RwInt32 index) {
    return index >= 0 && index < g_count ? &g_records[index] : nullptr;
}

RwInt32 RwDrawRecordGetDropped() {
    return g_dropped;
}
