#pragma once
// Splines: control points through which the smooth path (path type 10)
// passes, parameterised from 0 at the first point to 1 at the last (or back
// at the first for a closed spline).

#include "platform/rw/rw_object.h"

struct RwStream;

constexpr RwUInt32 rpSPLINEPLUGINID = 0x102;

enum RpSplineType : RwInt32 {
    rpSPLINETYPEOPENLOOPBSPLINE = 1,
    rpSPLINETYPECLOSEDLOOPBSPLINE = 2,
};

enum RpSplinePath : RwInt32 {
    rpSPLINEPATHSMOOTH = 10,
    rpSPLINEPATHNICEENDS = 20,
};

constexpr RwInt32 rpSPLINEMAXCONTROLPOINTS = 4096;

struct RpSpline {
    RwObject object;
    RwInt32 numCtrlPoints;
    RwInt32 nSplineType;
    RwV3d* ctrlPoints;
    char name[32];
};

bool RpSplinePluginAttach();

// At least two points (a copy is kept); null otherwise.
RpSpline* RpSplineCreate(RwInt32 numCtrlPoints, RwInt32 type, const RwV3d* ctrlPoints);
bool RpSplineDestroy(RpSpline* spline);
inline RwInt32 RpSplineGetNumControlPoints(const RpSpline* spline) { return spline->numCtrlPoints; }
RwV3d* RpSplineGetControlPoint(RpSpline* spline, RwInt32 index, RwV3d* point);

// Position (and, when asked, unit direction) on the path at t in [0, 1];
// both path types give the smooth path through the control points.
RwV3d* RpSplineFindPosition(const RpSpline* spline, RwInt32 path, RwReal t, RwV3d* position, RwV3d* tangent);

// The body of a spline chunk (type 12).
RpSpline* RpSplineStreamRead(RwStream* stream, RwUInt32 chunkLength = 0xFFFFFFFFu);
