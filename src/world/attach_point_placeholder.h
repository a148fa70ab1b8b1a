#pragma once
// Placeholder for the attach points of a clump until model containers and
// attach points exist: no clump has any, so no matrix is found.

struct RpClump;
struct RwMatrix;

// The world matrix of attach point `index` of the clump; false when there
// is none.
bool AttachPointGetMatrix(RpClump* clump, int index, RwMatrix* out);
