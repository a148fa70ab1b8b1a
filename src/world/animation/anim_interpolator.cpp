/*
 * Creates and frees interpolators and moves them through their clips. Each one records where its
 * memory came from, and freeing depends on that record. Bind picks the clip's scheme and key
 * block, Advance moves the time and has the scheme evaluate the keys into the pose, and CopyFrom
 * and Interpolate combine finished poses. Interpolators with only a header write into shared
 * scratch poses, so their result lasts only until the next one on the same scratch pose is
 * evaluated.
 */
#include "world/animation/anim_interpolator.h"

#include "core/fixed_pool.h"
#include "core/heap_layer.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_scheme.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

// The head must stay the first member: callers get its address, and freeing hands that same
// address back as the start of the allocation.
struct FullInterpolator {
    AnimInterpolator head;
    AnimPose pose;
};

// The interpolators' fixed pools and their scratch poses, shared by every animated object.
FixedPool g_pool;
FixedPool g_headerPool;
AnimPose g_scratch[2];

// Rounds up to a multiple of 16, so 300 becomes 304 and 304 stays 304.
std::size_t RoundUp16(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

}  // namespace

void AnimInterpolatorPoolsCreate() {
    if (!g_pool.Block()) g_pool.Create(kAnimInterpolatorPoolCount, sizeof(FullInterpolator), "_animInterpolatorPool", 16, false);
    if (!g_headerPool.Block())
        g_headerPool.Create(kAnimInterpolatorHeaderPoolCount, sizeof(AnimInterpolator), "_animInterpolatorHeaderPool",
                            16, false);
}

void AnimInterpolatorPoolsDestroy() {
    g_pool.Destroy(true);
    g_headerPool.Destroy(true);
}

AnimInterpolator* AnimInterpolatorCreate(bool ownMemory, std::uint32_t extraBytes) {
    void* memory;
    AnimInterpolator::Origin origin;
    const std::size_t extra = RoundUp16(extraBytes);
    if (ownMemory) {
        memory = MemAllocRaw(RoundUp16(sizeof(FullInterpolator)) + extra);
        origin = AnimInterpolator::Origin::kHeap;
    } else {
        memory = g_pool.Block() ? g_pool.Alloc() : nullptr;
        origin = AnimInterpolator::Origin::kPool;
    }
    if (!memory) return nullptr;
    auto* full = new (memory) FullInterpolator{};
    full->head.pose = &full->pose;
    full->head.origin = origin;
    if (ownMemory && extra) {
        // The extra area starts after the rounded size, the same sum the allocation used.
        full->head.extra = static_cast<std::uint8_t*>(memory) + RoundUp16(sizeof(FullInterpolator));
        std::memset(full->head.extra, 0, extra);
    }
    return &full->head;
}

AnimInterpolator* AnimInterpolatorCreatePooled(int scratch) {
    void* memory = g_headerPool.Block() ? g_headerPool.Alloc() : nullptr;
    if (!memory) return nullptr;
    auto* interpolator = new (memory) AnimInterpolator{};
    // Any value other than the layer constant selects the play slot pose.
    interpolator->pose = &g_scratch[scratch == kAnimScratchLayerPose ? 0 : 1];
    interpolator->origin = AnimInterpolator::Origin::kHeaderPool;
    return interpolator;
}

void AnimInterpolatorFree(AnimInterpolator* interpolator) {
    if (!interpolator) return;
    switch (interpolator->origin) {
        case AnimInterpolator::Origin::kPool:
            // A pointer that does not lie in the pool is ignored.
            if (g_pool.Contains(interpolator)) g_pool.Free(interpolator);
            break;
        case AnimInterpolator::Origin::kHeaderPool:
            if (g_headerPool.Contains(interpolator)) g_headerPool.Free(interpolator);
            break;
        case AnimInterpolator::Origin::kHeap: MemFreeRaw(interpolator); break;
    }
}

int AnimInterpolatorsInUse() { return g_pool.Block() ? g_pool.InUseCount() : 0; }
int AnimInterpolatorHeadersInUse() { return g_headerPool.Block() ? g_headerPool.InUseCount() : 0; }

bool AnimInterpolator::ApplyScheme(std::uint32_t id) {
    const AnimScheme* found = AnimSchemeFind(id);
    if (!found) return false;
    scheme = found;
    return true;
}

// On failure the interpolator keeps its old clip, time and source. On success the key cursors and
// callbacks are left alone, so a caller that changes clips has to reset the cursors itself.
bool AnimInterpolator::Bind(const AnimClip* c) {
    const AnimScheme* found = c ? AnimSchemeFind(c->schemeId) : nullptr;
    if (!found) return false;
    clip = c;
    time = 0.0f;
    scheme = found;
    SetSource(AnimClipKeyBlock(c), c->keyBlockSize, AnimClipBankBase(c));
    return true;
}

void AnimInterpolator::SetSource(const std::uint8_t* block, std::uint32_t size, const std::uint8_t* base) {
    source = block;
    sourceSize = block ? size : 0;
    bankBase = base;
}

void AnimInterpolator::SetCallback(AnimInterpolatorCallback cb, void* data, float at) {
    callback = cb;
    callbackData = data;
    // Without a function the time becomes -1, which Advance treats as never due.
    callbackTime = cb ? at : -1.0f;
}

void AnimInterpolator::SetLoopCallback(AnimInterpolatorCallback cb, void* data) {
    loopCallback = cb;
    loopData = data;
}

void AnimInterpolator::ResetCursors() {
    std::memset(rotationCursor, 0, sizeof rotationCursor);
    std::memset(translationCursor, 0, sizeof translationCursor);
}

void AnimInterpolator::Advance(bool onlyRoot, float dt) {
    // Tested before the time moves, with both ends included: at time 0.4 with a step of 0.2, a
    // callback at 0.5 is due.
    bool due = callback && callbackTime >= 0.0f && time <= callbackTime && time + dt >= callbackTime;
    time += dt;
    bool looped = false;
    const float duration = clip ? clip->duration : 0.0f;
    // Clips of no length are refused when read; one here would never leave the wrap.
    if (duration > 0.0f && time > duration) {
        // fmod is exact, so one wrap gives time - duration as a subtraction would.
        time = std::fmod(time, duration);
        // A time that is an exact multiple of the duration stays on the last frame: with a
        // duration of 2, a time of 4 becomes 2, not 0.
        if (time == 0.0f) time = duration;
        looped = true;
        // Catches callbacks in the part after the wrap. With a duration of 1, going from 0.9 by
        // 0.3 ends at 0.2, so a callback at 0.1 is due although the first test missed it.
        if (callback && callbackTime >= 0.0f && time >= callbackTime) due = true;
        ResetCursors();
        // Bind sets the time back to 0, so the wrapped time is saved and restored around it.
        const float kept = time;
        Bind(clip);
        time = kept;
    }
    rootOnly = onlyRoot;
    if (scheme && scheme->evaluate) scheme->evaluate(this, onlyRoot);
    // Runs after the evaluation, so the callback sees the new pose. A callback that arms the next
    // one through SetCallback must return true, or the new one is cleared here.
    if (due && callback && !callback(this, callbackData)) SetCallback(nullptr, nullptr, -1.0f);
    if (looped && loopCallback) loopCallback(this, loopData);
}

void AnimInterpolator::SetTime(bool onlyRoot, float t) {
    const float dt = t - time;
    // A step of zero still evaluates the keys, which refreshes the pose at the current time.
    if (dt >= 0.0f) Advance(onlyRoot, dt);
}

void AnimInterpolator::CopyFrom(const AnimInterpolator* from) {
    if (!from || from == this || !pose || !from->pose) return;
    // The scheme's own copy takes precedence; the plain pose copy serves interpolators whose
    // scheme is unset or has none.
    if (scheme && scheme->copy)
        scheme->copy(this, from);
    else
        AnimPoseCopy(pose, from->pose);
}

void AnimInterpolator::Interpolate(const AnimInterpolator* a, const AnimInterpolator* b, float factor) {
    if (!a || !b || !pose || !a->pose || !b->pose) return;
    if (scheme && scheme->interpolate)
        scheme->interpolate(this, a, b, factor);
    else
        AnimPoseInterpolate(pose, a->pose, b->pose, factor);
}
