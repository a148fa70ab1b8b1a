/*
 * Builds the bytes of an animation bank from plain structs. WriteBank nests an entry chunk and an
 * animation chunk for each clip, and WriteKeyBlock packs the clip's tracks into the quantised
 * block inside them. Counts, masks and sizes are derived from the content unless an optional field
 * gives another value, which is then written unchecked. TurningClip and StraightClip make ready
 * sample clips to put into a bank.
 */
#include "animwriter/anim_bank_writer.h"

#include "rwwriter/chunk_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace animwriter {

namespace {

constexpr std::uint32_t kEntryChunk = 1;
constexpr std::uint32_t kAnimationChunk = 0x1B;

// Low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void Put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put64(Bytes& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// Signed fixed point with 15 fraction bits: 0.5 becomes 16384. 1.0 would be 32768, one more than
// 16 bits can hold, so the clamp before the cast makes it 32767.
std::int16_t Fixed15(float v) {
    const float scaled = std::round(v * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Bit n stands for node n, so nodes 0 and 2 give 5. Nodes outside 0 to 63 are left out and
// duplicates share a bit, so the mask can have fewer bits than there are tracks.
std::uint64_t MaskOf(const std::vector<int>& nodes) {
    std::uint64_t mask = 0;
    for (int n : nodes)
        if (n >= 0 && n < 64) mask |= 1ull << n;
    return mask;
}

// Event data are integer words; this stores a float in one by its bit pattern, so 1.0 becomes
// 0x3F800000.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

}  // namespace

// Packs a sign, 5 exponent bits with a bias of 8 and 10 mantissa bits, which is not the IEEE half
// with its bias of 15. For example -1.5 has exponent 0 + 8 and mantissa 512, giving 0xA200. Zero,
// infinities and NaN become 0.
std::uint16_t HalfFromFloat(float value) {
    if (value == 0.0f || !std::isfinite(value)) return 0;
    const std::uint16_t sign = value < 0 ? 0x8000 : 0;
    const float a = std::fabs(value);
    int e = static_cast<int>(std::floor(std::log2(a))) + 8;
    // Magnitudes below 2^-7 have no exponent left and become 0; those too large are held at the
    // greatest value, with their sign.
    if (e < 1) return 0;
    if (e > 31) return static_cast<std::uint16_t>(sign | 0x7FFF);
    int m = static_cast<int>(std::lround((a / std::ldexp(1.0f, e - 8) - 1.0f) * 1024.0f));
    // Rounding can carry into the exponent: 1.9999 rounds to mantissa 1024, which is written as
    // 2.0, with exponent 9 and mantissa 0.
    if (m >= 1024) {
        m = 0;
        if (++e > 31) return static_cast<std::uint16_t>(sign | 0x7FFF);
    }
    return static_cast<std::uint16_t>(sign | e << 10 | (m & 1023));
}

// Writes an 8-byte header, two 64-bit node masks, then the rotation tracks and the translation
// tracks. A track does not store its node; only the masks name the nodes, so the caller must give
// the tracks in the order in which a reader takes the bits.
Bytes WriteKeyBlock(const KeyBlock& block) {
    Bytes out;
    std::vector<int> rotNodes, transNodes;
    for (const RotationTrack& t : block.rotations) rotNodes.push_back(t.node);
    for (const TranslationTrack& t : block.translations) transNodes.push_back(t.node);
    out.push_back(static_cast<std::uint8_t>(block.nodeCount));
    out.push_back(block.rotationCount.value_or(static_cast<std::uint8_t>(block.rotations.size())));
    out.push_back(block.translationCount.value_or(static_cast<std::uint8_t>(block.translations.size())));
    out.push_back(0);
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(block.rootNode));
    Put16(out, 0);
    Put64(out, block.rotationMask.value_or(MaskOf(rotNodes)));
    Put64(out, block.translationMask.value_or(MaskOf(transNodes)));
    for (const RotationTrack& t : block.rotations) {
        // A given descriptor is written as it is, and the track's keys are left out.
        if (t.descriptor) {
            Put32(out, *t.descriptor);
            continue;
        }
        if (t.shared) {
            // The two top bits mark a shared track, followed by 6 bits of track, 9 of entry and 15
            // of count. Track 2, entry 3, count 10 gives 0xC201800A. No keys follow.
            Put32(out, 0xC0000000u | (t.shared->track & 63) << 24 | (t.shared->entry & 511) << 15 |
                           (t.shared->count & 0x7FFF));
            continue;
        }
        Put32(out, static_cast<std::uint32_t>(t.keys.size()) & 0x7FFF);
        for (const RotationKey& k : t.keys) {
            // A quaternion and its negation are the same rotation. As w is not written, a reader
            // has to work it out from the unit length and needs its sign to be fixed.
            const float s = k.w < 0 ? -1.0f : 1.0f;  // stored rotations have w >= 0
            Put16(out, static_cast<std::uint16_t>(Fixed15(k.x * s)));
            Put16(out, static_cast<std::uint16_t>(Fixed15(k.y * s)));
            Put16(out, static_cast<std::uint16_t>(Fixed15(k.z * s)));
            Put16(out, static_cast<std::uint16_t>(k.tick));
        }
    }
    for (const TranslationTrack& t : block.translations) {
        Put32(out, static_cast<std::uint32_t>(t.keys.size()) & 0x7FFF);
        for (const TranslationKey& k : t.keys) {
            Put16(out, HalfFromFloat(k.x));
            Put16(out, HalfFromFloat(k.y));
            Put16(out, HalfFromFloat(k.z));
            Put16(out, static_cast<std::uint16_t>(k.tick));
        }
    }
    return out;
}

Bytes WriteBank(const Bank& bank) {
    rwwriter::ChunkWriter w;
    w.Begin(bank.chunkType);
    w.U32(bank.word1);
    w.I32(bank.entryCount.value_or(static_cast<std::int32_t>(bank.entries.size())));
    w.U32(bank.word2);
    for (const Entry& entry : bank.entries) {
        // An entry without a clip must not look like a real one, so the type of a clip entry is
        // replaced by 0.
        if (!entry.clip) {
            // Only its header: such an entry ends after 12 bytes.
            w.U32(entry.otherType == kEntryChunk ? 0 : entry.otherType);
            w.U32(0);
            w.U32(rwwriter::VersionStamp(rwwriter::kLibraryVersion, rwwriter::kBuildNumber));
            continue;
        }
        const Clip& c = *entry.clip;
        const Bytes block = c.rawBlock ? *c.rawBlock : WriteKeyBlock(c.keys);
        // A count of 0 asks for the sum of the keys. With a raw block there are no tracks to
        // count, so 0 is written.
        std::uint32_t keys = c.keyFrameCount;
        if (!keys && !c.rawBlock) {
            for (const RotationTrack& t : c.keys.rotations) keys += static_cast<std::uint32_t>(t.keys.size());
            for (const TranslationTrack& t : c.keys.translations) keys += static_cast<std::uint32_t>(t.keys.size());
        }
        w.Begin(kEntryChunk);
        w.FixedText(c.name, 32);
        w.U32(0);
        w.U32(0);
        w.Begin(kAnimationChunk);
        w.U32(c.version);
        w.U32(c.scheme);
        w.U32(keys);
        // The override changes only this word; the block below is still written in full.
        w.U32(c.blockSizeWord.value_or(static_cast<std::uint32_t>(block.size())));
        w.U32(0);
        w.U32(c.flags);
        w.F32(c.duration);
        w.Bytes(block.data(), block.size());
        w.U32(c.eventCountWord.value_or(static_cast<std::uint32_t>(c.events.size())));
        for (const Event& e : c.events) {
            w.U16(e.id);
            w.U16(static_cast<std::uint16_t>(e.tick));
            for (std::uint32_t d : e.data) w.U32(d);
        }
        // Closes the animation chunk, then the entry chunk around it.
        w.End();
        w.End();
    }
    w.End();
    return w.Take();
}

Clip TurningClip(const std::string& name, float seconds, int nodes) {
    Clip c;
    c.name = name;
    c.duration = seconds;
    c.keys.nodeCount = nodes;
    // Key times are in ticks of 1/60 second, so 2 seconds end at tick 120. They must fit 16 signed
    // bits, which limits a clip to about 546 seconds.
    const auto end = static_cast<std::int16_t>(std::lround(seconds * 60.0f));
    for (int n = 0; n < nodes; ++n) {
        RotationTrack r;
        r.node = n;
        // A quarter turn about y over the clip.
        r.keys = {RotationKey{0, 0, 0, 1, 0}, RotationKey{0, 0.70710677f, 0, 0.70710677f, end}};
        c.keys.rotations.push_back(r);
    }
    TranslationTrack t;
    t.node = 0;
    // Only node 0 moves, by 64 along z. The event below carries the same distance, so the two must
    // be changed together.
    t.keys = {TranslationKey{0, 0, 0, 0}, TranslationKey{0, 0, 64.0f, end}};
    c.keys.translations.push_back(t);
    Event e;
    e.id = 3;  // the clip's root motion over its length
    e.data[0] = Bits(0.0f);
    e.data[1] = Bits(0.0f);
    e.data[2] = Bits(64.0f);
    c.events.push_back(e);
    return c;
}

Clip StraightClip(const std::string& name, float seconds, float distance) {
    Clip c;
    c.name = name;
    c.duration = seconds;
    c.keys.nodeCount = 1;
    const auto end = static_cast<std::int16_t>(std::lround(seconds * 60.0f));
    // A single rotation key holds for the whole clip, so the node only moves.
    c.keys.rotations = {RotationTrack{0, {RotationKey{}}, {}, {}}};
    c.keys.translations = {TranslationTrack{0, {TranslationKey{0, 0, 0, 0}, TranslationKey{0, 0, distance, end}}}};
    Event e;
    e.id = 3;  // the clip's root motion over its length
    e.data[2] = Bits(distance);
    c.events.push_back(e);
    return c;
}

}  // namespace animwriter
