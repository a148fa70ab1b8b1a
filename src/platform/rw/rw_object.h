#pragma once
// Common heads of engine objects. Atomics, lights and cameras begin with an
// RwObjectHasFrame, which links them into their frame's object list; the
// frame calls their sync callback when it has moved.

#include "platform/rw/rw_types.h"

struct RwFrame;

enum RwObjectType : RwUInt8 {
    rwNAOBJECT = 0,
    rpATOMIC = 1,
    rpCLUMP = 2,
    rpLIGHT = 3,
    rwCAMERA = 4,
    rwTEXDICTIONARY = 6,
    rpGEOMETRY = 8,
    rpWORLD = 7,
    rpSPLINE = 9,
};

// A bit of RwObject::privateFlags: the world bounds the object keeps are
// those of its frame's world matrix as it stands. A frame clears it on its
// objects whenever that matrix may change (marked moved, handed out for
// writing by RwFrameGetLTM) and on an object it takes or gives up.
constexpr RwUInt8 rwOBJECTPRIVATEWORLDBOUNDSKEPT = 0x01;

struct RwObject {
    RwUInt8 type;
    RwUInt8 subType;
    RwUInt8 flags;
    RwUInt8 privateFlags;
    void* parent;  // the frame of a frame-holding object, the root frame of a clump
};

struct RwObjectHasFrame;
using RwObjectHasFrameSyncFunction = void (*)(RwObjectHasFrame* object);

struct RwObjectHasFrame {
    RwObject object;
    RwObjectHasFrame* frameNext;  // siblings in the frame's object list
    RwObjectHasFrame* framePrev;
    RwObjectHasFrameSyncFunction sync;
};

using RwObjectCallBack = RwObject* (*)(RwObject* object, void* data);

inline RwUInt8 RwObjectGetType(const RwObject* object) {
    return object->type;
}
