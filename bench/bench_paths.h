#pragma once
// The spline paths the benchmarks build in place, as the level's instance
// block holds its objects: three points whose far end turns a follower
// back, and their end, which frees the curve.

#include "cmdstream/command_stream_writer.h"
#include "framework/attribute_packet.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_spline.h"

#include <cstdint>
#include <new>

// The path in the room, which holds sizeof(SplinePath) bytes aligned for it.
inline SplinePath* PlaceReversingPath(void* room, const RwV3d (&points)[3]) {
    AttributePacketWriter writer;
    writer.Section(SplinePath::kClassName).U32(1, SplinePath::eEndReverse);
    const CmdBytes bytes = writer.Bytes();
    auto* path = new (room) SplinePath();
    path->HandleAttributes(AttributePacket{bytes.data(), static_cast<std::uint32_t>(bytes.size())});
    path->UseSpline(RpSplineCreate(3, rpSPLINETYPEOPENLOOPBSPLINE, points));
    return path;
}

// Nothing for none.
inline void DestroyPlacedPath(SplinePath* path) {
    if (!path) return;
    RpSpline* spline = path->Spline();
    path->UseSpline(nullptr);
    path->~SplinePath();
    if (spline) RpSplineDestroy(spline);
}
