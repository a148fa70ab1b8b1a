#pragma once
// The engine's matrix: right, up, at and position rows, each padded to 16
// bytes, with the type flags after the right row. Attribute packets copy it
// byte for byte, so the layout is fixed.

#include <cstdint>

#include "platform/rw/rw_v3d.h"

enum RwMatrixType : std::uint32_t {
    rwMATRIXTYPENORMAL = 0x00000001,
    rwMATRIXTYPEORTHOGONAL = 0x00000002,
    rwMATRIXTYPEORTHONORMAL = 0x00000003,
    rwMATRIXTYPEMASK = 0x00000003,
    rwMATRIXINTERNALIDENTITY = 0x00020000,
};

enum RwOpCombineType {
    rwCOMBINEREPLACE = 0,
    rwCOMBINEPRECONCAT = 1,
    rwCOMBINEPOSTCONCAT = 2,
};

struct RwMatrix {
    RwV3d right;
    std::uint32_t flags;
    RwV3d up;
    std::uint32_t pad1;
    RwV3d at;
    std::uint32_t pad2;
    RwV3d pos;
    std::uint32_t pad3;
};
static_assert(sizeof(RwMatrix) == 64);

// Rotation by angle degrees about axis (right-handed), combined with the
// matrix: replace it, apply before it (pre) or after it (post).
RwMatrix* RwMatrixRotate(RwMatrix* matrix, const RwV3d* axis, RwReal angle,
                         RwOpCombineType combineOp);
// Marks the matrix as changed: its type flags no longer hold.
RwMatrix* RwMatrixUpdate(RwMatrix* matrix);
// Re-evaluates the type flags from the rows (orthonormal, identity).
RwMatrix* RwMatrixOptimize(RwMatrix* matrix, const void* tolerance);
