/*
 * Reads the chunk into a local struct and checks it before writing to the caller's matrix, so a
 * failed read returns null and leaves that matrix untouched.
 */
#include "platform/rw/rw_matrix_stream.h"

#include <cmath>

#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_stream.h"

namespace {
// Stream order, 52 bytes: the flags follow the rows instead of sitting between them as in
// RwMatrix.
struct MatrixStruct {
    RwV3d right;
    RwV3d up;
    RwV3d at;
    RwV3d pos;
    RwUInt32 flags;
};
}  // namespace

RwMatrix* RwMatrixStreamRead(RwStream* stream, RwMatrix* matrix, RwUInt32 chunkLength) {
    RwChunkReader chunk(stream, chunkLength, "matrix");
    MatrixStruct fixed{};
    if (!chunk.ReadStruct(&fixed, sizeof fixed) || !chunk.Finish()) {
        return nullptr;
    }
    const RwReal* values = &fixed.right.x;
    for (int i = 0; i < 12; ++i) {
        // One NaN or infinity would spread through every later product.
        if (!std::isfinite(values[i])) {
            chunk.Fail("not a finite matrix");
            return nullptr;
        }
    }
    matrix->right = fixed.right;
    matrix->up = fixed.up;
    matrix->at = fixed.at;
    matrix->pos = fixed.pos;
    // Bits other than type and identity are dropped.
    matrix->flags = fixed.flags & (rwMATRIXTYPEMASK | rwMATRIXINTERNALIDENTITY);
    matrix->pad1 = matrix->pad2 = matrix->pad3 = 0;
    return matrix;
}
