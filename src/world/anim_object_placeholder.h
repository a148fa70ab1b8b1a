#pragma once
// Placeholder for an entity's animation controller until animation objects
// exist: only what the entity code touches. The two reference matrices are
// the animation's root, which follows the entity when it is moved or turned;
// Apply and the newest layer's key do nothing and answer 0.

#include "platform/rw/rw_matrix.h"

#include <cstdint>

class AnimObject {
public:
    AnimObject();

    // Writes the blended pose into the hierarchy; 0 while nothing was blended.
    int Apply(int mirror);
    // The animation key of the newest layer's first play slot, 0 for none.
    std::uint32_t GetNewestLayerKey() const { return 0; }
    // The bone matrices of the hierarchy, none without one.
    RwMatrix* GetBoneMatrices() const { return nullptr; }

    RwMatrix m_reference[2];
};

// Frames to seconds, as the entity hands its frame time to the animation.
constexpr float kAnimSecondsPerFrame = 16.666666f * 0.001f;
