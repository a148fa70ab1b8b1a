#pragma once
// Skins: per geometry, the bone count, each vertex's four bone indices and
// weights, and the skin-to-bone matrices (bind pose inverses); per atomic,
// the animation hierarchy that drives it.

#include "platform/rw/rw_matrix.h"

struct RpAtomic;
struct RpGeometry;
struct RpHAnimHierarchy;

constexpr RwUInt32 rpSKINPLUGINID = 0x116;
constexpr RwInt32 rpSKINMAXBONES = 256;

struct RpSkin {
    RwInt32 numBones;
    RwInt32 numVertices;
    RwMatrix* skinToBoneMatrices;
    RwUInt32* vertexBoneIndices;  // four 8-bit indices per vertex, lowest byte first
    RwReal* vertexBoneWeights;    // four per vertex
};

bool RpSkinPluginAttach();

// Copies the arrays given (any may be null: zero weights and indices,
// identity matrices).
RpSkin* RpSkinCreate(RwInt32 numVertices, RwInt32 numBones, const RwReal* weights, const RwUInt32* indices,
                     const RwMatrix* skinToBone);
bool RpSkinDestroy(RpSkin* skin);

// The geometry owns the skin it is given (destroying any it had).
RpGeometry* RpSkinGeometrySetSkin(RpGeometry* geometry, RpSkin* skin);
RpSkin* RpSkinGeometryGetSkin(const RpGeometry* geometry);

inline RwInt32 RpSkinGetNumBones(const RpSkin* skin) { return skin->numBones; }
inline const RwMatrix* RpSkinGetSkinToBoneMatrices(const RpSkin* skin) { return skin->skinToBoneMatrices; }
inline const RwUInt32* RpSkinGetVertexBoneIndices(const RpSkin* skin) { return skin->vertexBoneIndices; }
inline const RwReal* RpSkinGetVertexBoneWeights(const RpSkin* skin) { return skin->vertexBoneWeights; }

// The per-atomic hierarchy link; a cloned atomic of a cloned clump is linked
// to the clone's hierarchy.
RpAtomic* RpSkinAtomicSetHAnimHierarchy(RpAtomic* atomic, RpHAnimHierarchy* hierarchy);
RpHAnimHierarchy* RpSkinAtomicGetHAnimHierarchy(const RpAtomic* atomic);
