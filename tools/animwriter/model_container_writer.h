#pragma once
// Writes model containers (chunk 0x4210): a word, the clump, then the
// attach points (0x4211), the per-node default translations (0x4212) and
// the value list (0x4213). Any of the three can be left out.

#include "animwriter/anim_bank_writer.h"
#include "platform/rw/rw_matrix.h"
#include "rwwriter/clump_writer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace animwriter {

struct AttachPointDesc {
    std::uint32_t tag = 0;   // four characters, the first in the top byte
    std::uint32_t node = 0;  // 0: the root frame; else a hierarchy node
    std::optional<RwMatrix> offset;  // no matrix chunk without one
};

struct ModelContainer {
    rwwriter::ClumpDesc clump;
    std::optional<std::vector<AttachPointDesc>> attachPoints = std::vector<AttachPointDesc>{};
    std::optional<std::vector<float>> defaultTranslations = std::vector<float>{};  // three per node
    std::optional<std::vector<std::uint32_t>> values = std::vector<std::uint32_t>{};
    // Written as the attach point count instead of the number given.
    std::optional<std::uint32_t> attachPointCount;
};

// An attach point's tag from its four characters.
constexpr std::uint32_t AttachTag(const char (&s)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

// The whole chunk, header included.
Bytes WriteModelContainer(const ModelContainer& model);
// A matrix that only translates.
RwMatrix Translation(float x, float y, float z);

}  // namespace animwriter
