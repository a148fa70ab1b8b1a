#pragma once
// The key frame block of the game's interpolation scheme (0x1142), as banks
// store it: a 24-byte header (node count, rotation and translation track
// counts, the root node, the rotation and translation presence masks), then
// the rotation tracks and the translation tracks. A track is a 32-bit
// descriptor (key count in bits 0-14) and its 8-byte keys. A rotation track
// whose descriptor has bit 31 set has no keys of its own: it shares those of
// a track of an earlier clip of the bank, and once the bank has resolved it
// the descriptor holds bit 31 and the offset of those keys from the bank's
// base. Everything is read in place, little-endian, byte by byte.

#include "core/math_routines.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

constexpr std::uint32_t kGameAnimSchemeId = 0x1142;
constexpr int kAnimMaxNodes = 64;
constexpr std::uint32_t kAnimKeyBlockHeaderBytes = 24;
constexpr std::uint32_t kAnimKeyBytes = 8;
constexpr std::uint32_t kAnimTrackCountMask = 0x7FFF;
constexpr std::uint32_t kAnimTrackShared = 0x80000000u;
// Set, with bit 31, on a reference the bank has not resolved yet.
constexpr std::uint32_t kAnimTrackUnresolved = 0x40000000u;
// Key times are in 1/60 second, divided by this.
constexpr float kAnimKeyTimeScale = 59.999f;

struct AnimKeyBlockHeader {
    int nodeCount = 0;
    int rotationTracks = 0;
    int translationTracks = 0;
    int rootNode = 0;
    std::uint64_t rotationMask = 0;
    std::uint64_t translationMask = 0;
};

std::uint32_t AnimLoadU32(const std::uint8_t* p);
void AnimStoreU32(std::uint8_t* p, std::uint32_t value);

// False when the block is shorter than its header.
bool AnimKeyBlockReadHeader(const std::uint8_t* block, std::uint32_t size, AnimKeyBlockHeader* out);
// Why the block cannot be played, or null when it can: at most 64 nodes,
// track counts that agree with the masks, masks naming only nodes below the
// node count, and every track and its keys inside the block.
const char* AnimKeyBlockCheck(const std::uint8_t* block, std::uint32_t size);
// Offset from the block's start of track `index` (rotation tracks first),
// or -1 when the block has no such track. Inline tracks are skipped with
// their keys, shared ones with their descriptor only.
std::int32_t AnimTrackFind(const std::uint8_t* block, std::uint32_t size, int index);

// The number of set bits of the mask below the bit: the rank of that node's
// track among the tracks of its kind.
int AnimMaskRank(std::uint64_t mask, int bit);

// A 16-bit float of the keys: sign in bit 15, exponent e in bits 10-14,
// mantissa m in bits 0-9; ±2^(e-8) × (1 + m/1024), and 0 for e = 0.
float AnimHalfToFloat(std::uint16_t bits);
// The time of a key in seconds.
float AnimKeyTime(const std::uint8_t* key);
// A rotation key: x, y, z in units of 2^-15 and w ≥ 0 making a unit
// quaternion (a key whose x, y, z are already too long gets w = 0).
Quat AnimRotationKey(const std::uint8_t* key);
RwV3d AnimTranslationKey(const std::uint8_t* key);
