#pragma once
// The texture animation of an entity's model: every material of the render
// clump whose effect is the UV transform advances its UV animation and takes
// the transform of the time reached. Models whose asset brings a UV
// animation dictionary are marked for it when their model is built.

struct RpAtomic;
struct RpClump;
struct RpMaterial;

// The animation time a frame of FrameTime 1 adds, in the animation's seconds.
constexpr float kEntityUVAnimRate = 1.0f / 240.0f;

// data points at the seconds to add (a float).
RpAtomic* UVAnimAtomicUpdate(RpAtomic* atomic, void* data);
RpMaterial* UVAnimMaterialUpdate(RpMaterial* material, void* data);
// Every atomic of the clump; nothing for none.
void UVAnimClumpUpdate(RpClump* clump, float seconds);
