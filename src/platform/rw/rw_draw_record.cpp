#include "platform/rw/rw_draw_record.h"

namespace {
bool g_enabled = false;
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

void RwDrawRecordClear() {
    g_count = 0;
    g_dropped = 0;
}

void RwDrawRecordAdd(const RwDrawRecord& record) {
    if (!g_enabled) {
        return;
    }
    if (g_count == rwDRAWRECORDCAPACITY) {
        ++g_dropped;
        return;
    }
    g_records[g_count++] = record;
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
