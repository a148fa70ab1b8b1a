#pragma once
// A record of what was drawn, for tests: camera updates, clears, shown
// rasters, immediate-mode primitives, atomics and world sectors. Recording
// is off until enabled; the record holds a fixed number of entries.

#include "platform/rw/rw_types.h"

enum RwDrawRecordKind : RwInt32 {
    rwDRAWCAMERABEGIN,
    rwDRAWCAMERAEND,
    rwDRAWCLEAR,
    rwDRAWSHOWRASTER,
    rwDRAWIM2D,
    rwDRAWIM3D,
    rwDRAWATOMIC,
    rwDRAWWORLDSECTOR,
};

struct RwDrawRecord {
    RwDrawRecordKind kind;
    RwInt32 primType;    // immediate mode: the primitive type
    RwInt32 count;       // vertices, indices or triangles
    const void* camera;  // the camera being drawn with
    const void* object;  // the atomic, sector or texture raster
};

constexpr RwInt32 rwDRAWRECORDCAPACITY = 4096;

void RwDrawRecordEnable(bool on);
bool RwDrawRecordEnabled();
void RwDrawRecordClear();
void RwDrawRecordAdd(const RwDrawRecord& record);
RwInt32 RwDrawRecordGetCount();
const RwDrawRecord* RwDrawRecordGet(RwInt32 index);
// Entries that did not fit since the last clear.
RwInt32 RwDrawRecordGetDropped();
