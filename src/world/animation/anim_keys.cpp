/*
 * Reads the packed key blocks of animation clips: a header with two node masks, then the rotation
 * tracks, then the translation tracks, each a four-byte descriptor that its keys may follow.
 * AnimKeyBlockCheck walks a whole block and names the first problem, while AnimTrackFind walks the
 * same layout to reach one track. AnimMaskRank turns a node number into a track number, and the
 * key functions decode a single key. Values are assembled byte by byte, lowest first, so neither
 * alignment nor the machine's byte order matters.
 */
#include "world/animation/anim_keys.h"

#include <bit>
#include <cmath>

namespace {

std::int16_t LoadI16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint64_t LoadU64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(AnimLoadU32(p)) | static_cast<std::uint64_t>(AnimLoadU32(p + 4)) << 32;
}

}  // namespace

std::uint32_t AnimLoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void AnimStoreU32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
    p[2] = static_cast<std::uint8_t>(value >> 16);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

bool AnimKeyBlockReadHeader(const std::uint8_t* block, std::uint32_t size, AnimKeyBlockHeader* out) {
    if (!block || size < kAnimKeyBlockHeaderBytes) return false;
    out->nodeCount = block[0];
    out->rotationTracks = block[1];
    out->translationTracks = block[2];
    out->rootNode = block[5];
    out->rotationMask = LoadU64(block + 8);
    out->translationMask = LoadU64(block + 16);
    return true;
}

// Returns null for a good block. The mask counts must equal the track counts, because tracks are
// stored without node numbers and are matched to nodes by mask order alone.
const char* AnimKeyBlockCheck(const std::uint8_t* block, std::uint32_t size) {
    AnimKeyBlockHeader h;
    if (!AnimKeyBlockReadHeader(block, size, &h)) return "the key block is shorter than its header";
    if (h.nodeCount > kAnimMaxNodes) return "the key block has more than 64 nodes";
    if (std::popcount(h.rotationMask) != h.rotationTracks) return "its rotation track count disagrees with its mask";
    if (std::popcount(h.translationMask) != h.translationTracks)
        return "its translation track count disagrees with its mask";
    // Shifting a 64-bit value by 64 is undefined, so a full node count gets its mask directly; 3
    // nodes give binary 111.
    const std::uint64_t nodes = h.nodeCount == 64 ? ~0ull : (1ull << h.nodeCount) - 1;
    if ((h.rotationMask | h.translationMask) & ~nodes) return "its masks name nodes beyond its node count";
    // Kept in 64 bits so that a large key count cannot wrap the offset round and pass the size
    // test.
    std::uint64_t at = kAnimKeyBlockHeaderBytes;
    for (int t = 0; t < h.rotationTracks + h.translationTracks; ++t) {
        if (at + 4 > size) return "a track descriptor lies beyond the key block";
        const std::uint32_t d = AnimLoadU32(block + at);
        at += 4;
        // A shared rotation track keeps its keys elsewhere in the bank, so only its descriptor
        // takes up room here.
        if (t < h.rotationTracks && (d & kAnimTrackShared)) continue;
        at += static_cast<std::uint64_t>(d & kAnimTrackCountMask) * kAnimKeyBytes;
        if (at > size) return "a track's keys run past the key block";
    }
    return nullptr;
}

// Gives the offset of the track's descriptor, or -1. Rotation tracks are numbered first, so
// translation track 0 has the index rotationTracks. Tracks differ in length, so each earlier one
// must be stepped over.
std::int32_t AnimTrackFind(const std::uint8_t* block, std::uint32_t size, int index) {
    AnimKeyBlockHeader h;
    if (!AnimKeyBlockReadHeader(block, size, &h) || index < 0 || index >= h.rotationTracks + h.translationTracks)
        return -1;
    std::uint64_t at = kAnimKeyBlockHeaderBytes;
    for (int t = 0; t < index; ++t) {
        if (at + 4 > size) return -1;
        const std::uint32_t d = AnimLoadU32(block + at);
        at += 4;
        if (!(t < h.rotationTracks && (d & kAnimTrackShared)))
            at += static_cast<std::uint64_t>(d & kAnimTrackCountMask) * kAnimKeyBytes;
    }
    return at + 4 <= size ? static_cast<std::int32_t>(at) : -1;
}

// Counts the mask bits below the given one. For mask 1011 and bit 3 the result is 2: nodes 0 and 1
// own the first two tracks, so node 3 owns track 2.
int AnimMaskRank(std::uint64_t mask, int bit) {
    if (bit <= 0) return 0;
    if (bit >= 64) return std::popcount(mask);
    return std::popcount(mask & ((1ull << bit) - 1));
}

// Laid out like a half float but with an exponent bias of 8 instead of 15: 0x2000 is 1.0 and
// 0xA200 is -1.5. Exponent 0 gives zero whatever the other bits, and exponent 31 is an ordinary
// number, not infinity.
float AnimHalfToFloat(std::uint16_t bits) {
    const int e = (bits >> 10) & 31;
    if (e == 0) return 0.0f;
    const float m = 1.0f + static_cast<float>(bits & 1023) / 1024.0f;
    const float v = std::ldexp(m, e - 8);
    return (bits & 0x8000) ? -v : v;
}

// The time is the fourth 16-bit value, after the three parts of the rotation or translation.
float AnimKeyTime(const std::uint8_t* key) { return static_cast<float>(LoadI16(key + 6)) / kAnimKeyTimeScale; }

Quat AnimRotationKey(const std::uint8_t* key) {
    constexpr float kScale = 1.0f / 32768.0f;
    const float x = static_cast<float>(LoadI16(key)) * kScale;
    const float y = static_cast<float>(LoadI16(key + 2)) * kScale;
    const float z = static_cast<float>(LoadI16(key + 4)) * kScale;
    // Keys whose three parts are already longer than 1 get w = 0.
    const float rest = 1.0f - (x * x + y * y + z * z);
    // Only x, y and z are stored; w follows from the unit length and is never negative. Three
    // parts of 16384 are 0.5 each, which leaves 0.25 and so a w of 0.5.
    return Quat{x, y, z, std::sqrt(rest > 0.0f ? rest : 0.0f)};
}

RwV3d AnimTranslationKey(const std::uint8_t* key) {
    return RwV3d{AnimHalfToFloat(LoadU16(key)), AnimHalfToFloat(LoadU16(key + 2)), AnimHalfToFloat(LoadU16(key + 4))};
}
