#pragma once
// Matrices in streams: the body of a matrix chunk (type 13) is a struct chunk
// of the four rows (right, up, at, pos) and the type flags.

#include "platform/rw/rw_matrix.h"

struct RwStream;

RwMatrix* RwMatrixStreamRead(RwStream* stream, RwMatrix* matrix, RwUInt32 chunkLength = 0xFFFFFFFFu);
