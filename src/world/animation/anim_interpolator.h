#pragma once
// An interpolator reads one clip's key frames at its current time into a
// pose, and also holds the poses that layers and hierarchies blend. It keeps
// per-node key cursors so that the key search moves forward incrementally,
// a timed callback (the next animation event) and a loop callback.
//
// Interpolators come from two fixed pools: "_animInterpolatorPool" (32, each
// with its own pose) and "_animInterpolatorHeaderPool" (520 without a pose:
// they use one of two shared scratch poses, 0 for every layer blend and 1
// for every play slot, which works because an update evaluates one play
// slot at a time and uses its pose at once). A hierarchy's own interpolator
// comes from the heap.

#include "core/math_routines.h"
#include "platform/rw/rw_v3d.h"
#include "world/animation/anim_keys.h"
#include "world/animation/anim_pose.h"

#include <cstdint>

struct AnimClip;
struct AnimScheme;
class AnimInterpolator;

// A false result disarms the timed callback.
using AnimInterpolatorCallback = bool (*)(AnimInterpolator* interpolator, void* data);

constexpr int kAnimInterpolatorPoolCount = 32;
constexpr int kAnimInterpolatorHeaderPoolCount = 520;
constexpr int kAnimScratchLayerPose = 0;
constexpr int kAnimScratchSlotPose = 1;

class AnimInterpolator {
public:
    enum class Origin : std::uint8_t { kHeap, kPool, kHeaderPool };

    // False when the id is not registered.
    bool ApplyScheme(std::uint32_t id);
    // The clip at time 0, its key block as the source and its scheme's
    // callbacks; false for a clip whose scheme is not registered.
    bool Bind(const AnimClip* clip);
    void SetSource(const std::uint8_t* block, std::uint32_t size, const std::uint8_t* bankBase);
    // Calls back once the time passes `time` (-1 for never).
    void SetCallback(AnimInterpolatorCallback callback, void* data, float time);
    void SetLoopCallback(AnimInterpolatorCallback callback, void* data);
    // Moves the time on by dt, wrapping past the clip's end (each wrap starts
    // the key search again), evaluates the keys (only the root node with
    // rootOnly), then runs the timed callback when its time was passed and
    // the loop callback when the clip wrapped.
    void Advance(bool rootOnly, float dt);
    // Advances to the time; nothing when it lies behind.
    void SetTime(bool rootOnly, float time);
    void CopyFrom(const AnimInterpolator* source);
    // This pose := a blended toward b by factor (this may be a).
    void Interpolate(const AnimInterpolator* a, const AnimInterpolator* b, float factor);
    void ResetCursors();

    const AnimScheme* scheme = nullptr;
    const AnimClip* clip = nullptr;
    // The key frame block being read, and the start of the bank it lies in
    // (shared tracks are offsets from there).
    const std::uint8_t* source = nullptr;
    std::uint32_t sourceSize = 0;
    const std::uint8_t* bankBase = nullptr;
    float time = 0.0f;
    std::uint16_t rotationCursor[kAnimMaxNodes] = {};
    std::uint16_t translationCursor[kAnimMaxNodes] = {};
    bool rootOnly = false;
    bool mirrored = false;
    AnimInterpolatorCallback callback = nullptr;
    void* callbackData = nullptr;
    float callbackTime = -1.0f;
    AnimInterpolatorCallback loopCallback = nullptr;
    void* loopData = nullptr;
    RwV3d previousRootTranslation{0.0f, 0.0f, 0.0f};
    Quat previousRootRotation{0.0f, 0.0f, 0.0f, 1.0f};
    AnimPose* pose = nullptr;
    Origin origin = Origin::kHeap;
    // The extra bytes of a heap interpolator, its own source area.
    std::uint8_t* extra = nullptr;
};

void AnimInterpolatorPoolsCreate();
void AnimInterpolatorPoolsDestroy();
// With ownMemory a heap interpolator with its own pose and extraBytes of
// source area; otherwise a pooled one with its own pose. None when the pool
// is exhausted or the heap has no room.
AnimInterpolator* AnimInterpolatorCreate(bool ownMemory, std::uint32_t extraBytes);
// A pooled header on shared scratch pose 0 or 1; none when exhausted.
AnimInterpolator* AnimInterpolatorCreatePooled(int scratch);
void AnimInterpolatorFree(AnimInterpolator* interpolator);
// Entries in use in the two pools (tests).
int AnimInterpolatorsInUse();
int AnimInterpolatorHeadersInUse();
