#pragma once
// Attach points of a model: places relative to a bone or to the model's
// root where weapons, riders, effects and props are put, found by tag.

#include "platform/rw/rw_matrix.h"

#include <cstdint>

struct AttachPoint;
struct RpClump;
struct RpHAnimHierarchy;

const AttachPoint* AttachPointFind(const RpClump* clump, std::uint32_t tag);
// The world matrix of the attach point: its offset times its node's matrix
// (the hierarchy's matrix when the model is skinned, else the node frame's
// world matrix), or times the model's root frame for node 0. False, with the
// identity, when there is no such point or its node is not one of the
// hierarchy's.
bool AttachPointGetMatrixEx(RpClump* clump, RpHAnimHierarchy* hierarchy, RwMatrix* out, std::uint32_t tag,
                            int useModelling);
// As above with the clump's own hierarchy.
bool AttachPointGetMatrix(RpClump* clump, RwMatrix* out, std::uint32_t tag, int useModelling);
