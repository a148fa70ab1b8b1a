#pragma once
// A game model comes as a container chunk (0x4210) holding a clump and
// three extensions of the game's own: named attach points (chunk 0x4211),
// per-node default translations for the animation (0x4212) and a list of
// 32-bit values (0x4213) that the game keeps without reading. The clump
// plug-in 0x4210 keeps them with the clump; a clone shares the tables of
// the clump it was copied from and never frees them.

#include "platform/rw/rw_matrix.h"

#include <cstdint>

struct RpClump;
struct RwStream;

constexpr std::uint32_t kModelContainerChunk = 0x4210;
constexpr std::uint32_t kModelAttachPointsChunk = 0x4211;
constexpr std::uint32_t kModelDefaultTranslationsChunk = 0x4212;
constexpr std::uint32_t kModelValueListChunk = 0x4213;

// A four-character code with the first character in the top byte.
constexpr std::uint32_t FourCC(const char (&c)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[3]));
}

struct AttachPoint {
    std::uint32_t tag;
    // 0: the model's root frame; otherwise a node of its animation hierarchy.
    std::uint32_t node;
    RwMatrix offset;  // the identity when the file gives none
};

struct AttachPointTable {
    std::uint32_t count;
    AttachPoint* entries;
};

struct ModelExtData {
    std::uint32_t owns;  // 1 on the clump that read the tables
    AttachPointTable* attachPoints;
    float* defaultTranslations;  // three per node
    std::uint32_t listCount;
    std::uint32_t* list;
    std::uint32_t defaultTranslationCount;  // nodes
};

// Engine plug-in attach entry: registers the clump plug-in (once per engine).
bool ModelExtPluginAttach();
ModelExtData* ClumpModelExtData(const RpClump* clump);

// Reads a container's payload: a word, the clump, then the three chunks,
// each looked for in turn. ok is set only when all four were there. None
// when no clump could be read.
RpClump* AttachPointsStreamRead(RwStream* stream, bool* ok);

// Three floats per node, or none.
const float* ClumpGetDefaultTranslations(const RpClump* clump);
int ClumpGetDefaultTranslationCount(const RpClump* clump);
std::uint32_t ClumpGetExtraListCount(const RpClump* clump);
