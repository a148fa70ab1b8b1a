/*
 * Writes matrices, splines and UV-animation dictionaries as nested chunks, with the plain fields
 * of each in an inner 0x01 chunk. Counts are taken from the vectors and written ahead of the
 * items, so a reader knows how many to expect.
 */
#include "rwwriter/object_writers.h"

namespace rwwriter {
namespace {
void Row(ChunkWriter& out, const RwV3d& v) {
    out.F32(v.x);
    out.F32(v.y);
    out.F32(v.z);
}
}  // namespace

RwMatrix TranslationMatrix(float x, float y, float z) {
    // The empty braces zero the flags, which are not set below but which WriteMatrix puts in the
    // file.
    RwMatrix m{};
    m.right = RwV3d{1.0f, 0.0f, 0.0f};
    m.up = RwV3d{0.0f, 1.0f, 0.0f};
    m.at = RwV3d{0.0f, 0.0f, 1.0f};
    m.pos = RwV3d{x, y, z};
    return m;
}

void WriteMatrix(ChunkWriter& out, const RwMatrix& m) {
    out.Begin(0x0D);
    out.Begin(0x01);
    Row(out, m.right);
    Row(out, m.up);
    Row(out, m.at);
    Row(out, m.pos);
    // Follows twelve floats, so the struct's payload is 48 + 4 = 52 bytes.
    out.U32(m.flags);
    out.End();
    out.End();
}

void WriteSpline(ChunkWriter& out, const SplineDesc& s) {
    out.Begin(0x0C);
    out.Begin(0x01);
    out.I32(static_cast<std::int32_t>(s.points.size()));
    out.I32(s.type);
    out.FixedText(s.name, 32);
    for (const RwV3d& p : s.points) {
        Row(out, p);
    }
    out.End();
    out.EmptyExtension();
    out.End();
}

std::vector<std::uint8_t> SplineResourceBytes(const SplineDesc& spline) {
    ChunkWriter out;
    WriteSpline(out, spline);
    return out.Take();
}

void WriteUvAnimDictionary(ChunkWriter& out, const std::vector<UvAnimDesc>& anims) {
    out.Begin(0x2B);
    out.Begin(0x01);
    out.U32(static_cast<std::uint32_t>(anims.size()));
    // The struct holds the count alone and closes here, because the animations are its siblings
    // and not its children.
    out.End();
    for (const UvAnimDesc& a : anims) {
        out.Begin(0x1B);
        out.Begin(0x01);
        out.FixedText(a.name, 32);
        out.I32(static_cast<std::int32_t>(a.frames.size()));
        out.F32(a.duration);
        for (const UvKeyFrameDesc& f : a.frames) {
            out.F32(f.time);
            out.F32(f.scaleU);
            out.F32(f.scaleV);
            out.F32(f.rotation);
            out.F32(f.offsetU);
            out.F32(f.offsetV);
            // A key frame is seven floats, 28 bytes; this last one has no field in UvKeyFrameDesc
            // and is written as zero.
            out.F32(0);
        }
        out.End();
        out.End();
    }
    out.End();
}

}  // namespace rwwriter
