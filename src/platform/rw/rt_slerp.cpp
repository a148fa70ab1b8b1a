/*
 * Prepares and evaluates a blend between two matrices. The type given to RtSlerpCreate decides
 * whether each end is copied or referenced, RtSlerpInitialize takes the matrices and extracts
 * their rotations, and RtSlerpGetMatrix can then be called for any number of t values.
 */
#include "platform/rw/rt_slerp.h"

#include <new>

#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

RtSlerp* RtSlerpCreate(RwInt32 type) {
    void* memory = RwMalloc(sizeof(RtSlerp), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* slerp = new (memory) RtSlerp{};
    slerp->type = type;
    RwMatrixSetIdentity(&slerp->startCopy);
    RwMatrixSetIdentity(&slerp->endCopy);
    // These point into the object itself, so an RtSlerp must not be copied as a plain struct.
    slerp->startMat = &slerp->startCopy;
    slerp->endMat = &slerp->endCopy;
    slerp->startQuat.real = 1.0f;
    slerp->endQuat.real = 1.0f;
    return slerp;
}

bool RtSlerpDestroy(RtSlerp* slerp) {
    RwFree(slerp);
    return slerp != nullptr;
}

RtSlerp* RtSlerpInitialize(RtSlerp* slerp, const RwMatrix* start, const RwMatrix* end) {
    // A referenced matrix must outlive its use here: its position is read on each
    // RtSlerpGetMatrix, while its rotation is fixed by this call.
    if ((slerp->type & rtSLERPREFSTARTMAT) != 0) {
        slerp->startMat = start;
    } else {
        slerp->startCopy = *start;
        slerp->startMat = &slerp->startCopy;
    }
    if ((slerp->type & rtSLERPREFENDMAT) != 0) {
        slerp->endMat = end;
    } else {
        slerp->endCopy = *end;
        slerp->endMat = &slerp->endCopy;
    }
    // Working on local copies takes scale out of the rotations without altering the caller's
    // matrices.
    RwMatrix a{};
    RwMatrix b{};
    RwMatrixOrthoNormalize(&a, slerp->startMat);
    RwMatrixOrthoNormalize(&b, slerp->endMat);
    RtQuatConvertFromMatrix(&slerp->startQuat, &a);
    RtQuatConvertFromMatrix(&slerp->endQuat, &b);
    return slerp;
}

RwMatrix* RtSlerpGetMatrix(RtSlerp* slerp, RwMatrix* result, RwReal t) {
    RtQuat q{};
    RtQuatSlerp(&q, &slerp->startQuat, &slerp->endQuat, t);
    RtQuatUnitConvertToMatrix(&q, result);
    result->pos = slerp->startMat->pos + (slerp->endMat->pos - slerp->startMat->pos) * t;
    return result;
}
