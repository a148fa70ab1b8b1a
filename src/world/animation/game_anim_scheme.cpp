/*
 * Samples compressed key blocks into poses and turns poses into local matrices, as a scheme
 * registered with the animation system. GameAnimSchemeEvaluate reads the block header, walks the
 * tracks in stored order and fills the pose, which AnimSchemeApply later reads. Both rely on one
 * layout: rotations sit at their node's index, and translations are packed after nodeCount in the
 * order of the bits set in translationMask. Cursors in the interpolator remember each track's last
 * key between calls.
 */
#include "world/animation/game_anim_scheme.h"

#include "god/god_stream.h"
#include "platform/rw/rw_matrix.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_keys.h"
#include "world/animation/anim_pose.h"
#include "world/animation/anim_scheme.h"

#include <algorithm>
#include <bit>

namespace {

constexpr Quat kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// A view of keys inside the interpolator's source or its bank, which must outlive it. A count of 0
// means no usable keys, and the evaluators then return identity or zero.
struct Track {
    const std::uint8_t* keys = nullptr;
    int count = 0;
};

// Key k0 of the pair around the time, and the fraction t toward k0 + 1; a
// single key, or a time past the last key, holds the last (t = 0).
int Bracket(const Track& track, std::uint16_t& cursor, float time, float* t) {
    // The cursor persists between calls and may come from a longer track, so it is brought back
    // into range before it is used as an index.
    if (cursor >= track.count) cursor = 0;
    while (cursor + 1 < track.count && AnimKeyTime(track.keys + (cursor + 1) * kAnimKeyBytes) < time) ++cursor;
    *t = 0.0f;
    if (cursor + 1 >= track.count) return cursor;
    // With keys at 0, 0.5 and 1.0 and a time of 0.6, the cursor stops at key 1 and t is (0.6 -
    // 0.5) / 0.5 = 0.2.
    const float t0 = AnimKeyTime(track.keys + cursor * kAnimKeyBytes);
    const float t1 = AnimKeyTime(track.keys + (cursor + 1) * kAnimKeyBytes);
    // Two keys with the same time leave t at 0 instead of dividing by zero.
    if (t1 != t0) *t = (time - t0) / (t1 - t0);
    return cursor;
}

// The keys of the track whose descriptor stands at `at`; moves `at` past it.
Track ReadTrack(const AnimInterpolator* ip, bool rotation, std::uint32_t& at) {
    Track track;
    if (at + 4 > ip->sourceSize) {
        // Moving to the end makes each later read of this block come back empty too, rather than
        // taking key data for a descriptor.
        at = ip->sourceSize;
        return track;
    }
    const std::uint32_t d = AnimLoadU32(ip->source + at);
    at += 4;
    if (rotation && (d & kAnimTrackShared)) {
        // A shared rotation track stores an offset into the bank instead of keys, with the key
        // count in the four bytes before them. Nothing follows the descriptor in the block, so
        // `at` has already moved far enough.
        const std::uint32_t offset = d & ~kAnimTrackShared;
        if (ip->bankBase && offset >= 4) {
            track.keys = ip->bankBase + offset;
            track.count = static_cast<int>(AnimLoadU32(track.keys - 4) & kAnimTrackCountMask);
        }
        return track;
    }
    const std::uint32_t count = d & kAnimTrackCountMask;
    // The sum is done in 64 bits, so a large count cannot wrap around and pass the size test.
    if (at + static_cast<std::uint64_t>(count) * kAnimKeyBytes > ip->sourceSize) {
        at = ip->sourceSize;
        return track;
    }
    track.keys = ip->source + at;
    track.count = static_cast<int>(count);
    at += count * kAnimKeyBytes;
    return track;
}

Quat EvaluateRotation(const Track& track, std::uint16_t& cursor, float time) {
    if (track.count == 0) return kIdentity;
    float t;
    const int k = Bracket(track, cursor, time, &t);
    const Quat a = AnimRotationKey(track.keys + k * kAnimKeyBytes);
    if (t == 0.0f) return a;
    const Quat b = AnimRotationKey(track.keys + (k + 1) * kAnimKeyBytes);
    Quat out;
    QuatSlerp(&out, &a, &b, t);
    return out;
}

// The result is returned as a Quat with w = 0 because translations share the pose's entries array
// with rotations.
Quat EvaluateTranslation(const Track& track, std::uint16_t& cursor, float time) {
    if (track.count == 0) return Quat{0.0f, 0.0f, 0.0f, 0.0f};
    float t;
    const int k = Bracket(track, cursor, time, &t);
    const RwV3d a = AnimTranslationKey(track.keys + k * kAnimKeyBytes);
    if (t == 0.0f) return Quat{a.x, a.y, a.z, 0.0f};
    const RwV3d b = AnimTranslationKey(track.keys + (k + 1) * kAnimKeyBytes);
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, 0.0f};
}

bool StreamRead(GodStream& stream, std::uint8_t* block, std::uint32_t size, std::uint32_t) {
    return stream.ReadExact(block, size);
}

void Copy(AnimInterpolator* target, const AnimInterpolator* source) { AnimPoseCopy(target->pose, source->pose); }

void Interpolate(AnimInterpolator* target, const AnimInterpolator* a, const AnimInterpolator* b, float factor) {
    AnimPoseInterpolate(target->pose, a->pose, b->pose, factor);
}

}  // namespace

bool RegisterGameAnimScheme() {
    AnimScheme scheme;
    scheme.id = kGameAnimSchemeId;
    scheme.apply = AnimSchemeApply;
    scheme.interpolate = Interpolate;
    scheme.evaluate = GameAnimSchemeEvaluate;
    scheme.copy = Copy;
    scheme.streamRead = StreamRead;
    return AnimSchemeRegister(scheme);
}

void GameAnimSchemeEvaluate(AnimInterpolator* ip, bool rootOnly) {
    AnimPose& pose = *ip->pose;
    pose.time = ip->time;
    AnimKeyBlockHeader h;
    // The node count is checked before it is narrowed to a byte and used to index the pose's
    // entries.
    if (!AnimKeyBlockReadHeader(ip->source, ip->sourceSize, &h) || h.nodeCount > kAnimMaxNodes) {
        pose.desc = AnimPoseDesc{};
        return;
    }
    pose.desc.nodeCount = static_cast<std::uint8_t>(h.nodeCount);
    pose.desc.rotationCount = static_cast<std::uint8_t>(h.rotationTracks);
    pose.desc.translationCount = static_cast<std::uint8_t>(h.translationTracks);
    pose.desc.rootNode = static_cast<std::uint8_t>(h.rootNode);
    pose.desc.rotationMask = h.rotationMask;
    pose.desc.translationMask = h.translationMask;
    if (!rootOnly) {
        // Nodes without a rotation track are reset, since their entries could still hold values
        // from an earlier evaluation.
        for (int i = 0; i < h.nodeCount; ++i)
            if (!((h.rotationMask >> i) & 1)) pose.entries[i] = kIdentity;
    }
    std::uint32_t at = kAnimKeyBlockHeaderBytes;
    std::uint64_t mask = h.rotationMask;
    for (int r = 0; r < h.rotationTracks && mask; ++r) {
        // The tracks are stored in order of rising node number, so taking the lowest set bit and
        // clearing it pairs each track with its node: a mask of 0b10100 gives node 2, then node 4.
        const int node = std::countr_zero(mask);
        mask &= mask - 1;
        // The track is read even for a node that is skipped, because ReadTrack is what moves `at`
        // to the next descriptor.
        const Track track = ReadTrack(ip, true, at);
        if (rootOnly && node != h.rootNode) continue;
        pose.entries[node] = EvaluateRotation(track, ip->rotationCursor[node], ip->time);
    }
    mask = h.translationMask;
    for (int r = 0; r < h.translationTracks && mask; ++r) {
        const int node = std::countr_zero(mask);
        mask &= mask - 1;
        const Track track = ReadTrack(ip, false, at);
        if (rootOnly && node != h.rootNode) continue;
        // Packed by track, not by node: with 47 nodes and translation bits 0 and 38 set, node 38
        // goes to entry 48.
        pose.entries[h.nodeCount + r] = EvaluateTranslation(track, ip->translationCursor[node], ip->time);
    }
}

// The mapping is its own inverse: 10 gives 24 and 24 gives 10.
int AnimMirrorNode(int node) {
    if (node == 8) return 9;
    if (node == 9) return 8;
    if (node >= 10 && node <= 23) return node + 14;
    if (node >= 24 && node <= 37) return node - 14;
    if (node >= 39 && node <= 42) return node + 4;
    if (node >= 43 && node <= 46) return node - 4;
    return node;
}

void AnimSchemeApply(const AnimInterpolator* ip, RwMatrix* locals, int count, int mode) {
    const AnimPose& pose = *ip->pose;
    const int nodes = std::min<int>(pose.desc.nodeCount, count);
    for (int i = 0; i < nodes; ++i) {
        Quat q = pose.Rotation(i);
        if (mode == 1) {
            // A partner outside this skeleton stands for itself.
            int partner = AnimMirrorNode(i);
            if (partner >= pose.desc.nodeCount || partner >= count) partner = i;
            const Quat& p = pose.Rotation(partner);
            // Negating y and z reflects the rotation across the plane x = 0, matching the negated
            // x of the pose's translations below.
            q = Quat{p.x, -p.y, -p.z, p.w};
        }
        MatrixFromQuat(&locals[i], &q);
        if (pose.defaultTranslations && i < pose.defaultTranslationCount) {
            const float* d = pose.defaultTranslations + i * 3;
            locals[i].pos = RwV3d{d[0], d[1], d[2]};
        } else {
            locals[i].pos = RwV3d{0.0f, 0.0f, 0.0f};
        }
    }
    // This pass comes after the defaults so that an animated translation replaces them.
    std::uint64_t mask = pose.desc.translationMask;
    for (int r = 0; mask; ++r) {
        const int node = std::countr_zero(mask);
        mask &= mask - 1;
        // Skipping a node still advances r, which keeps the later translations matched to their
        // nodes.
        if (node >= count || pose.desc.nodeCount + r >= kAnimMaxNodes * 2) continue;
        const Quat& t = pose.entries[pose.desc.nodeCount + r];
        locals[node].pos = RwV3d{mode == 1 ? -t.x : t.x, t.y, t.z};
    }
}
