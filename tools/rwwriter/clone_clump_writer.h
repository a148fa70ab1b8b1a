#pragma once
// The clone clump (level record 15): one clump chunk whose atomics are the
// level's clone models, each geometry naming its clone id in a "CloneID"
// user-data array. docs/formats.md, "Clone clump".

#include <cstdint>
#include <vector>

#include "rwwriter/clump_writer.h"

namespace rwwriter {

struct CloneModelDesc {
    std::int32_t cloneId = 1;
    GeometryDesc geometry;  // its own user-data arrays come before "CloneID"
};

ClumpDesc CloneClump(const std::vector<CloneModelDesc>& models);
// The record's payload: the clump chunk.
std::vector<std::uint8_t> WriteCloneClump(const std::vector<CloneModelDesc>& models);

}  // namespace rwwriter
