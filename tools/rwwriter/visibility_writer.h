#pragma once
// The visibility table (level record 7): per streamed section, which clone
// models to draw and where. Short form {N, N list offsets, inline entries};
// long form {version, N, N list offsets} with entries linked by offsets,
// matrix blocks and item lists of prebuilt instance blocks behind bounding
// spheres. docs/formats.md, "Visibility table".

#include <cstdint>
#include <vector>

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_types.h"

namespace rwwriter {

constexpr std::uint32_t kVisibilityShortForm = 0;
constexpr std::uint32_t kVisibilityDmaChains = 0x10001;  // items are 3888-byte console DMA programs
constexpr std::uint32_t kVisibilityItems = 0x10002;      // items are instance blocks; the atomic's own pipeline
constexpr std::uint32_t kVisibilityLitItems = 0x10003;   // as 0x10002, drawn by the lit batch pipeline
constexpr std::uint32_t kVisibilityDmaChainBytes = 3888;
constexpr std::uint32_t kVisibilityEntryBytes = 64;

// A group of instances behind one bounding sphere (long form, lit entries).
struct VisibilityItemDesc {
    RwSphere sphere{{0, 0, 0}, 1};
    std::vector<RwMatrix> instances;
};

struct VisibilityEntryDesc {
    std::uint32_t cloneId = 1;
    std::int16_t mode = 0;  // 0 matrix batch, otherwise lit
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float lightColour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float lightDirection[3] = {0.0f, -1.0f, 0.0f};
    // Short form: the inline matrices (any mode). Long form: mode 0's matrix block.
    std::vector<RwMatrix> matrices;
    // Long form, lit entries: the item list (none: the entry's offset is 0).
    std::vector<VisibilityItemDesc> items;
};

struct VisibilityTableDesc {
    std::uint32_t version = kVisibilityShortForm;
    std::vector<std::vector<VisibilityEntryDesc>> lists;  // list k + 1 is lists[k]
};

// Where the writer put things, for tests that break one field.
struct VisibilityEntryLayout {
    std::uint32_t offset = 0;      // the entry
    std::uint32_t dataOffset = 0;  // long form: its matrix block or item list (0 none)
    std::vector<std::uint32_t> items;  // long form: each item
};

struct VisibilityLayout {
    std::uint32_t countOffset = 0;     // the word N
    std::uint32_t listTableOffset = 0; // the offset of list 1
    std::vector<std::uint32_t> listOffsets;
    std::vector<std::vector<VisibilityEntryLayout>> entries;  // per list, the terminator not included
};

// The record's payload. Every entry, block and item starts on 16 bytes;
// each list ends with an all-zero entry.
std::vector<std::uint8_t> WriteVisibilityTable(const VisibilityTableDesc& table, VisibilityLayout* layout = nullptr);

// A matrix of the given position (and optional axis scales), its type flags set.
RwMatrix InstanceMatrix(const RwV3d& position, const RwV3d& scale = RwV3d{1, 1, 1});

}  // namespace rwwriter
