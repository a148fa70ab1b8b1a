#pragma once
// A pose: what an interpolator's evaluation produces and what blends and
// the hierarchy read. A 24-byte description (node count, rotation and
// translation counts, root node, the rotation and translation presence
// masks), then one rotation per node below the node count and one
// translation per translated node, in mask order. A rotation whose mask bit
// is clear is the identity.

#include "core/math_routines.h"
#include "platform/rw/rw_v3d.h"
#include "world/animation/anim_keys.h"

#include <cstdint>

struct AnimPoseDesc {
    std::uint8_t nodeCount = 0;
    std::uint8_t rotationCount = 0;
    std::uint8_t translationCount = 0;
    std::uint8_t unused3 = 0;
    std::uint8_t unused4 = 0;
    std::uint8_t rootNode = 0;
    std::uint16_t unused6 = 0;
    std::uint64_t rotationMask = 0;
    std::uint64_t translationMask = 0;
};
static_assert(sizeof(AnimPoseDesc) == 24, "the description is copied as 24 bytes");

struct AnimPose {
    AnimPoseDesc desc;
    float time = 0.0f;
    // The model's per-node default translations (three floats per node) on a
    // hierarchy's interpolator; none elsewhere.
    const float* defaultTranslations = nullptr;
    int defaultTranslationCount = 0;
    // Rotations (x, y, z, w) of the nodes, then translations (x, y, z, unused).
    Quat entries[kAnimMaxNodes * 2];

    bool HasRotation(int node) const {
        return node >= 0 && node < desc.nodeCount && ((desc.rotationMask >> node) & 1);
    }
    bool HasTranslation(int node) const {
        return node >= 0 && node < kAnimMaxNodes && ((desc.translationMask >> node) & 1);
    }
    Quat& Rotation(int node) { return entries[node]; }
    const Quat& Rotation(int node) const { return entries[node]; }
    // Only for a node that HasTranslation.
    Quat& Translation(int node) { return entries[desc.nodeCount + AnimMaskRank(desc.translationMask, node)]; }
    const Quat& Translation(int node) const {
        return entries[desc.nodeCount + AnimMaskRank(desc.translationMask, node)];
    }
};

// A pose of no nodes.
void AnimPoseClear(AnimPose* pose);
// The description and its entries (the target keeps its default translations).
void AnimPoseCopy(AnimPose* target, const AnimPose* source);
// target := a blended toward b by factor: rotations along the shorter way
// and normalised, translations linearly; a node only one pose has keeps that
// pose's values. The target may be a or b.
void AnimPoseInterpolate(AnimPose* target, const AnimPose* a, const AnimPose* b, float factor);
