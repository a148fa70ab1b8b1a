/*
 * Clears, copies and blends poses kept in packed form. Rotations fill the first nodeCount entries
 * and translations follow in mask order, so a translation's place depends on both nodeCount and
 * translationMask. The blend therefore settles the merged description first, then fills the
 * entries through the accessors, and only then copies the result to the target.
 */
#include "world/animation/anim_pose.h"

#include <algorithm>
#include <bit>

namespace {

constexpr Quat kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

void SetCounts(AnimPoseDesc& d) {
    d.rotationCount = static_cast<std::uint8_t>(std::popcount(d.rotationMask));
    d.translationCount = static_cast<std::uint8_t>(std::popcount(d.translationMask));
}

}  // namespace

void AnimPoseClear(AnimPose* pose) {
    pose->desc = AnimPoseDesc{};
    pose->time = 0.0f;
}

void AnimPoseCopy(AnimPose* target, const AnimPose* source) {
    if (target == source) return;
    target->desc = source->desc;
    target->time = source->time;
    // Copies only the entries in use, capped at the array's size: 20 nodes with 2 translated copy
    // 22 entries.
    const int n = std::min(source->desc.nodeCount + source->desc.translationCount, kAnimMaxNodes * 2);
    std::copy(source->entries, source->entries + n, target->entries);
}

void AnimPoseInterpolate(AnimPose* target, const AnimPose* a, const AnimPose* b, float factor) {
    // Built aside, since the target may be either input and its layout can grow.
    AnimPose out;
    out.desc = a->desc;
    out.time = a->time;
    const int nodes = std::max(a->desc.nodeCount, b->desc.nodeCount);
    out.desc.nodeCount = static_cast<std::uint8_t>(nodes);
    // Shifting a 64-bit value by 64 is undefined, so 64 nodes take the all-ones mask. With 3 nodes
    // the mask is binary 111, which drops bits of nodes past the count.
    const std::uint64_t nodeBits = nodes >= 64 ? ~0ull : (1ull << nodes) - 1;
    out.desc.rotationMask = (a->desc.rotationMask | b->desc.rotationMask) & nodeBits;
    out.desc.translationMask = (a->desc.translationMask | b->desc.translationMask) & nodeBits;
    SetCounts(out.desc);
    for (int i = 0; i < nodes; ++i) {
        const bool ra = a->HasRotation(i), rb = b->HasRotation(i);
        Quat& r = out.Rotation(i);
        if (ra && rb) {
            const Quat& p = a->Rotation(i);
            Quat q = b->Rotation(i);
            // A quaternion and its negation are the same rotation, so on a negative dot product
            // b's is negated to keep the blend on the shorter arc.
            if (p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w < 0.0f) q = Quat{-q.x, -q.y, -q.z, -q.w};
            const Quat mix{p.x + (q.x - p.x) * factor, p.y + (q.y - p.y) * factor, p.z + (q.z - p.z) * factor,
                           p.w + (q.w - p.w) * factor};
            QuatNormalize(&r, &mix);
        } else {
            r = ra ? a->Rotation(i) : rb ? b->Rotation(i) : kIdentity;
        }
    }
    for (int i = 0; i < nodes; ++i) {
        if (!out.HasTranslation(i)) continue;
        const bool ta = a->HasTranslation(i);
        const bool tb = b->HasTranslation(i);
        Quat& t = out.Translation(i);
        if (ta && tb) {
            const Quat& p = a->Translation(i);
            const Quat& q = b->Translation(i);
            t = Quat{p.x + (q.x - p.x) * factor, p.y + (q.y - p.y) * factor, p.z + (q.z - p.z) * factor, 0.0f};
        } else {
            // The merged mask is the union of both, so when a lacks the translation b must have
            // it.
            t = ta ? a->Translation(i) : b->Translation(i);
        }
    }
    const float* defaults = target->defaultTranslations;
    const int defaultCount = target->defaultTranslationCount;
    AnimPoseCopy(target, &out);
    target->defaultTranslations = defaults;
    target->defaultTranslationCount = defaultCount;
}
