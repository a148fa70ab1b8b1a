#pragma once
// The particle tank: an atomic that draws up to its maximum of particles as
// textured quads through its own render callback, from arrays its owner
// writes between a lock and an unlock. Handled data: a matrix per particle
// (its right and up span the quad: position +- right / 2 +- up / 2) and two
// texture corners per particle (u0, v0, u1, v1); a constant colour, vertex
// alpha and the blend modes; the material carries the texture. The quads go
// through the software renderer into the current camera.

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_types.h"

struct RpAtomic;
struct RpMaterial;

enum RpPTankDataFlags : RwUInt32 {
    rpPTANKDFLAGMATRIX = 0x08,
    rpPTANKDFLAGVTX2TEXCOORDS = 0x80,
};

enum RpPTankLockFlags : RwUInt32 {
    rpPTANKLOCKWRITE = 0x40000000,
    rpPTANKLOCKREAD = 0x80000000,
};

// What a lock hands out: the first record and the bytes from one to the next.
struct RpPTankLockStruct {
    RwUInt8* data;
    RwInt32 stride;
};

// Texture corners of one particle.
struct RpPTankTexCoords {
    RwV2d uv0;
    RwV2d uv1;
};

// None when the count is below 1 or a data flag is not handled.
RpAtomic* RpPTankAtomicCreate(RwInt32 maxParticles, RwUInt32 dataFlags, RwUInt32 platformFlags);
void RpPTankAtomicDestroy(RpAtomic* atomic);
bool RpPTankAtomicIs(const RpAtomic* atomic);

RwInt32 RpPTankAtomicGetMaximumParticlesCount(const RpAtomic* atomic);
void RpPTankAtomicSetActiveParticlesCount(RpAtomic* atomic, RwInt32 count);  // held to the maximum
RwInt32 RpPTankAtomicGetActiveParticlesCount(const RpAtomic* atomic);
void RpPTankAtomicSetConstantColor(RpAtomic* atomic, const RwRGBA* colour);
RwRGBA RpPTankAtomicGetConstantColor(const RpAtomic* atomic);
void RpPTankAtomicSetVertexAlpha(RpAtomic* atomic, bool on);
void RpPTankAtomicSetBlendModes(RpAtomic* atomic, RwInt32 source, RwInt32 destination);
void RpPTankAtomicGetBlendModes(const RpAtomic* atomic, RwInt32* source, RwInt32* destination);
RpMaterial* RpPTankAtomicGetMaterial(const RpAtomic* atomic);

// One kind of data (one flag) at a time; false when the tank lacks it or
// is locked already.
bool RpPTankAtomicLock(RpAtomic* atomic, RpPTankLockStruct* out, RwUInt32 dataFlag, RwUInt32 lockFlags);
void RpPTankAtomicUnlock(RpAtomic* atomic);
// Writes since creation, for checks.
int RpPTankAtomicLockCount(const RpAtomic* atomic);
