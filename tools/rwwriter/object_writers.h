#pragma once
// The small chunks: matrices (13), splines (12) and UV-animation
// dictionaries (0x2B of animations 0x1B).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rw/rw_matrix.h"
#include "rwwriter/chunk_writer.h"

namespace rwwriter {

void WriteMatrix(ChunkWriter& out, const RwMatrix& matrix);
// A matrix that only moves by (x, y, z), with no type flags.
RwMatrix TranslationMatrix(float x, float y, float z);

struct SplineDesc {
    std::string name;
    std::int32_t type = 1;  // 1 open, 2 closed
    std::vector<RwV3d> points;
};
void WriteSpline(ChunkWriter& out, const SplineDesc& spline);
// The data of a level resource of type "rwID_SPLINE": one spline chunk, as
// the streamed resource command carries it.
constexpr const char* kSplineResourceTypeName = "rwID_SPLINE";
std::vector<std::uint8_t> SplineResourceBytes(const SplineDesc& spline);

struct UvKeyFrameDesc {
    float time = 0;
    float scaleU = 1;
    float scaleV = 1;
    float rotation = 0;
    float offsetU = 0;
    float offsetV = 0;
};
struct UvAnimDesc {
    std::string name;
    float duration = 1;
    std::vector<UvKeyFrameDesc> frames;
};
void WriteUvAnimDictionary(ChunkWriter& out, const std::vector<UvAnimDesc>& anims);

}  // namespace rwwriter
