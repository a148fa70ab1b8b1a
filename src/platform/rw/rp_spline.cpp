/*
 * Builds, reads and evaluates splines that pass through their control points. A spline comes from
 * RpSplineCreate, either directly or through the stream reader, which creates it with empty points
 * and fills them in place. RpSplineFindPosition turns a parameter over the whole path into a
 * segment and a local fraction, then blends the four points around that segment. The spline owns
 * its point array, and RpSplineDestroy frees both.
 */
#include "platform/rw/rp_spline.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

namespace {

// Head of the struct chunk as it lies in the stream, 40 bytes with the control points right after
// it; field order and sizes must stay as they are.
struct SplineStruct {
    RwInt32 numCtrlPoints;
    RwInt32 type;
    char name[32];
};

// Catmull-Rom through p1 and p2 with neighbours p0 and p3.
RwV3d CatmullRom(const RwV3d& p0, const RwV3d& p1, const RwV3d& p2, const RwV3d& p3, RwReal u) {
    // At u = 0 the terms reduce to p1 and at u = 1 to p2, so neighbouring segments meet at their
    // shared control point.
    const RwReal u2 = u * u;
    const RwReal u3 = u2 * u;
    return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
            (p3 - p0 + (p1 - p2) * 3.0f) * u3) *
           0.5f;
}

// Derivative of CatmullRom by u, not normalised. It is (p2 - p0) / 2 at u = 0 and (p3 - p1) / 2 at
// u = 1, so the direction carries over from one segment to the next.
RwV3d CatmullRomTangent(const RwV3d& p0, const RwV3d& p1, const RwV3d& p2, const RwV3d& p3, RwReal u) {
    const RwReal u2 = u * u;
    return ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * u) +
            (p3 - p0 + (p1 - p2) * 3.0f) * (3.0f * u2)) *
           0.5f;
}

}  // namespace

bool RpSplinePluginAttach() {
    return true;
}

RpSpline* RpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, const RwV3d* ctrlPoints) {
    if (numCtrlPoints < 2 || numCtrlPoints > rpSPLINEMAXCONTROLPOINTS ||
        (type != rpSPLINETYPEOPENLOOPBSPLINE && type != rpSPLINETYPECLOSEDLOOPBSPLINE)) {
        return nullptr;
    }
    void* memory = RwMalloc(sizeof(RpSpline), rwMEMHINTDUR_EVENT);
    auto* points = static_cast<RwV3d*>(
        RwCalloc(static_cast<std::size_t>(numCtrlPoints), sizeof(RwV3d), rwMEMHINTDUR_EVENT));
    // Either allocation may have failed, so both are released before giving up.
    if (memory == nullptr || points == nullptr) {
        RwFree(memory);
        RwFree(points);
        return nullptr;
    }
    auto* spline = new (memory) RpSpline{};
    spline->object.type = rpSPLINE;
    spline->numCtrlPoints = numCtrlPoints;
    spline->nSplineType = type;
    spline->ctrlPoints = points;
    // Without source points the array stays zeroed, ready for the stream reader to fill.
    if (ctrlPoints != nullptr) {
        std::memcpy(points, ctrlPoints, sizeof(RwV3d) * static_cast<std::size_t>(numCtrlPoints));
    }
    return spline;
}

bool RpSplineDestroy(RpSpline* spline) {
    if (spline == nullptr) {
        return false;
    }
    RwFree(spline->ctrlPoints);
    RwFree(spline);
    return true;
}

RwV3d* RpSplineGetControlPoint(RpSpline* spline, RwInt32 index, RwV3d* point) {
    if (index < 0 || index >= spline->numCtrlPoints) {
        return nullptr;
    }
    *point = spline->ctrlPoints[index];
    return point;
}

RwV3d* RpSplineFindPosition(const RpSpline* spline, RwInt32, RwReal t, RwV3d* position, RwV3d* tangent) {
    if (spline == nullptr || position == nullptr) {
        return nullptr;
    }
    const RwInt32 n = spline->numCtrlPoints;
    const bool closed = spline->nSplineType == rpSPLINETYPECLOSEDLOOPBSPLINE;
    // A closed spline has one more segment, leading from the last point back to the first.
    const RwInt32 segments = closed ? n : n - 1;
    // A t that is not finite counts as 0, since casting it to an integer later would be undefined.
    t = std::isfinite(t) ? std::fmin(std::fmax(t, 0.0f), 1.0f) : 0.0f;
    const RwReal scaled = t * static_cast<RwReal>(segments);
    RwInt32 segment = static_cast<RwInt32>(std::floor(scaled));
    // With 4 open points there are 3 segments: t = 0.5 scales to 1.5, which is segment 1 with u =
    // 0.5. At t = 1 the floor gives 3, one too many, so segment 2 is used with u = 1 and yields
    // the last point.
    if (segment >= segments) {
        segment = segments - 1;
    }
    const RwReal u = scaled - static_cast<RwReal>(segment);
    auto point = [&](RwInt32 i) -> const RwV3d& {
        if (closed) {
            // The second modulo handles negative indices: with n = 4, index -1 becomes 3.
            return spline->ctrlPoints[((i % n) + n) % n];
        }
        // Open ends repeat their end point.
        return spline->ctrlPoints[i < 0 ? 0 : i >= n ? n - 1 : i];
    };
    const RwV3d& p0 = point(segment - 1);
    const RwV3d& p1 = point(segment);
    const RwV3d& p2 = point(segment + 1);
    const RwV3d& p3 = point(segment + 2);
    *position = CatmullRom(p0, p1, p2, p3, u);
    if (tangent != nullptr) {
        RwV3d d = CatmullRomTangent(p0, p1, p2, p3, u);
        // The derivative can vanish, as at the start of a closed two-point spline where p0 and p2
        // are the same point; the straight line from p1 to p2 then gives the direction.
        if (RwV3dNormalize(tangent, &d) == 0.0f) {
            RwV3d chord = p2 - p1;
            RwV3dNormalize(tangent, &chord);
        }
    }
    return position;
}

RpSpline* RpSplineStreamRead(RwStream* stream, RwUInt32 chunkLength) {
    RwChunkReader chunk(stream, chunkLength, "spline");
    RwUInt32 structLength = 0;
    if (!chunk.Enter(rwID_STRUCT, &structLength)) {
        return nullptr;
    }
    RwChunkReader fields(stream, structLength, "spline struct");
    SplineStruct head{};
    if (!fields.Read(&head, sizeof head)) {
        return nullptr;
    }
    // The count is checked against the bytes left in the chunk before memory is allocated for it.
    if (head.numCtrlPoints < 2 || head.numCtrlPoints > rpSPLINEMAXCONTROLPOINTS ||
        !fields.Fits(static_cast<RwUInt32>(head.numCtrlPoints), sizeof(RwV3d))) {
        fields.Fail("control point count does not fit");
        return nullptr;
    }
    RpSpline* spline = RpSplineCreate(head.numCtrlPoints, head.type, nullptr);
    if (spline == nullptr) {
        fields.Fail("bad spline type");
        return nullptr;
    }
    // The stored name may fill all 32 bytes, so a terminator is forced.
    head.name[31] = '\0';
    std::memcpy(spline->name, head.name, sizeof spline->name);
    bool ok = fields.ReadArray(spline->ctrlPoints, static_cast<RwUInt32>(head.numCtrlPoints), sizeof(RwV3d)) &&
              fields.Finish();
    // One coordinate that is not finite rejects the whole spline, as it would spread into each
    // position blended from it.
    for (RwInt32 i = 0; ok && i < head.numCtrlPoints; ++i) {
        const RwV3d& p = spline->ctrlPoints[i];
        ok = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    }
    ok = ok && chunk.SkipExtension() && chunk.Finish();
    if (!ok) {
        RpSplineDestroy(spline);
        return nullptr;
    }
    return spline;
}
