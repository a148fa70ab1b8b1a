#pragma once
// A record of what was drawn, for tests: camera updates, clears, shown
// rasters, immediate-mode primitives, atomics and world sectors, render-state
// sets, the passes and pipeline runs that callers mark, light uploads and the
// console driver's calls. Recording is off until enabled; the record holds a
// fixed number of entries, and a kind mask keeps out what a test does not
// look at.

#include "platform/rw/rw_types.h"

enum RwDrawRecordKind : RwInt32 {
    rwDRAWCAMERABEGIN,  // object: the world the camera is in (or null)
    rwDRAWCAMERAEND,    // object: as at the begin
    rwDRAWCLEAR,
    rwDRAWSHOWRASTER,   // primType: the show flags (1 waits for the vertical blank)
    rwDRAWIM2D,
    rwDRAWIM3D,
    rwDRAWATOMIC,
    rwDRAWWORLDSECTOR,
    rwDRAWRENDERSTATE,  // primType: the state; count: its value (low 32 bits)
    rwDRAWPASS,         // primType: the caller's pass number; count: 1 begin, 0 end; object: the world
    rwDRAWLIGHTUPLOAD,  // primType: 1 with an ambient light; count: directional lights
    rwDRAWPIPELINE,     // primType: the caller's pipeline id; count: instances drawn; object: the atomic
    rwDRAWDRIVER,       // primType: an RwDrawDriverCall; count: its argument
    rwDRAWKINDCOUNT,
};

// The console driver's calls that draw nothing but are recorded.
enum RwDrawDriverCall : RwInt32 {
    rwDRIVERTEXTURECACHEFLUSH = 1,
    rwDRIVERCAMERARECORD = 2,
    rwDRIVERTRUETSCLIPPER = 3,
    rwDRIVERTRUETLCLIPPER = 4,
};

struct RwDrawRecord {
    RwDrawRecordKind kind;
    RwInt32 primType;    // immediate mode: the primitive type; other kinds as above
    RwInt32 count;       // vertices, indices or triangles; other kinds as above
    const void* camera;  // the camera being drawn with
    const void* object;  // the atomic, sector or texture raster
};

constexpr RwInt32 rwDRAWRECORDCAPACITY = 16384;

constexpr RwUInt32 RwDrawRecordKindBit(RwDrawRecordKind kind) { return 1u << kind; }
constexpr RwUInt32 rwDRAWRECORDALLKINDS = (1u << rwDRAWKINDCOUNT) - 1;

void RwDrawRecordEnable(bool on);
bool RwDrawRecordEnabled();
// Only kinds whose bit is set are kept (all of them at start).
void RwDrawRecordSetKinds(RwUInt32 mask);
RwUInt32 RwDrawRecordGetKinds();
void RwDrawRecordClear();
void RwDrawRecordAdd(const RwDrawRecord& record);
// Marks for the callers: a pass begun (begin 1) or ended, and a pipeline run.
void RwDrawRecordPass(RwInt32 pass, bool begin, const void* world);
void RwDrawRecordPipeline(RwInt32 pipeline, RwInt32 instances, const void* atomic);
RwInt32 RwDrawRecordGetCount();
const RwDrawRecord* RwDrawRecordGet(RwInt32 index);
// Entries that did not fit since the last clear.
RwInt32 RwDrawRecordGetDropped();
