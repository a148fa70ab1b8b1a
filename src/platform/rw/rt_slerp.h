#pragma once
// Interpolation between two matrices: rotation by quaternion slerp, position
// in a straight line.

#include "platform/rw/rt_quat.h"

enum RtSlerpType : RwInt32 {
    rtSLERPREFNONE = 0,      // the matrices are copied
    rtSLERPREFSTARTMAT = 1,  // the start matrix is referenced
    rtSLERPREFENDMAT = 2,    // the end matrix is referenced
    rtSLERPREFALL = 3,
};

struct RtSlerp {
    RwInt32 type;
    const RwMatrix* startMat;
    const RwMatrix* endMat;
    RwMatrix startCopy;
    RwMatrix endCopy;
    RtQuat startQuat;
    RtQuat endQuat;
};

RtSlerp* RtSlerpCreate(RwInt32 type);
bool RtSlerpDestroy(RtSlerp* slerp);
RtSlerp* RtSlerpInitialize(RtSlerp* slerp, const RwMatrix* start, const RwMatrix* end);
// t 0 gives the start, 1 the end.
RwMatrix* RtSlerpGetMatrix(RtSlerp* slerp, RwMatrix* result, RwReal t);
