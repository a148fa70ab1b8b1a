#pragma once
// Animation hierarchies: an array of nodes (id, index, push and pop flags)
// with a matrix per node, owned by the frame at the hierarchy's top, and a
// node id on every frame. The game brings its own interpolator; the
// hierarchy only keeps a slot for it.

#include "platform/rw/rw_matrix.h"

struct RwFrame;

constexpr RwUInt32 rpHANIMPLUGINID = 0x11E;

enum RpHAnimNodeFlag : RwInt32 {
    rpHANIMPOPPARENTMATRIX = 0x01,
    rpHANIMPUSHPARENTMATRIX = 0x02,
};

enum RpHAnimHierarchyFlag : RwInt32 {
    rpHANIMHIERARCHYSUBHIERARCHY = 0x0001,
    rpHANIMHIERARCHYNOMATRICES = 0x0002,
    rpHANIMHIERARCHYUPDATEMODELLINGMATRICES = 0x1000,
    rpHANIMHIERARCHYUPDATELTMS = 0x2000,
    rpHANIMHIERARCHYLOCALSPACEMATRICES = 0x4000,
};

constexpr RwInt32 rpHANIMMAXNODES = 256;

struct RpHAnimNodeInfo {
    RwInt32 nodeID;
    RwInt32 nodeIndex;
    RwInt32 flags;
    RwFrame* pFrame;  // set by RpHAnimHierarchyAttach
};

struct RpHAnimHierarchy {
    RwInt32 flags;
    RwInt32 numNodes;
    RwMatrix* pMatrixArray;
    RpHAnimNodeInfo* pNodeInfo;
    RwFrame* parentFrame;  // the frame that owns the hierarchy
    RpHAnimHierarchy* parentHierarchy;
    RwInt32 maxKeyFrameSize;
    void* currentAnim;  // the game's interpolator
};

bool RpHAnimPluginAttach();

// Node flags and ids may be null (flags 0, ids the node index).
RpHAnimHierarchy* RpHAnimHierarchyCreate(RwInt32 numNodes, const RwUInt32* nodeFlags, const RwInt32* nodeIDs,
                                         RwInt32 flags, RwInt32 maxKeyFrameSize);
// Also clears it from its owning frame.
bool RpHAnimHierarchyDestroy(RpHAnimHierarchy* hierarchy);
// Gives every node the frame below the owning frame (itself included) that
// carries its id; nodes without one keep none. False without an owner.
bool RpHAnimHierarchyAttach(RpHAnimHierarchy* hierarchy);
bool RpHAnimHierarchyDetach(RpHAnimHierarchy* hierarchy);

inline RwMatrix* RpHAnimHierarchyGetMatrixArray(RpHAnimHierarchy* h) { return h->pMatrixArray; }
inline RwInt32 RpHAnimHierarchyGetFlags(const RpHAnimHierarchy* h) { return h->flags; }
inline void RpHAnimHierarchySetFlags(RpHAnimHierarchy* h, RwInt32 flags) { h->flags = flags; }
inline void* RpHAnimHierarchyGetInterpolator(const RpHAnimHierarchy* h) { return h->currentAnim; }
inline void RpHAnimHierarchySetInterpolator(RpHAnimHierarchy* h, void* interpolator) { h->currentAnim = interpolator; }

// -1 when no node has the id.
RwInt32 RpHAnimIDGetIndex(const RpHAnimHierarchy* hierarchy, RwInt32 id);
// The frame of the node with the id, or null.
RwFrame* RpHAnimHierarchyGetFrameForID(const RpHAnimHierarchy* hierarchy, RwInt32 id);

// The hierarchy a frame owns, and the frame's node id (-1 for none).
RpHAnimHierarchy* RpHAnimFrameGetHierarchy(const RwFrame* frame);
RwFrame* RpHAnimFrameSetHierarchy(RwFrame* frame, RpHAnimHierarchy* hierarchy);
RwInt32 RpHAnimFrameGetID(const RwFrame* frame);
RwFrame* RpHAnimFrameSetID(RwFrame* frame, RwInt32 id);
