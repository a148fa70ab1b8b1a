/*
 * Plays an entity's clips and procedural poses and turns them into one pose and one root step per
 * update. Play and PlayProcedural claim slots in the newest layer; Update advances the slots,
 * mixes each layer in m_blend, folds the layers into the hierarchy's own interpolator and hands
 * the root node to StepRoot, after which Apply writes the pose out. Slots name their layer by ring
 * index, and -1 marks a free slot, so the ring's head and count and the slots' layer numbers must
 * change together. Event listeners reached during an update are queued and called at its end.
 */
#include "world/animation/anim_object.h"

#include "core/host_log.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_keys.h"
#include "world/animation/anim_system.h"
#include "world/entity/game_entity.h"
#include "world/animation/anim_hierarchy_apply.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr Quat kIdentity{0.0f, 0.0f, 0.0f, 1.0f};
constexpr int kMaxQueuedEvents = 64;

// The events one update fires, delivered when the update has finished: a
// handler may play, stop or push layers, which must not pull slots and
// interpolators from under the running update.
struct QueuedEvent {
    AnimListener listener;
    const AnimEvent* event;
    AnimPlaySlot* slot;
};
struct EventQueue {
    QueuedEvent entries[kMaxQueuedEvents];
    int count = 0;
    int dropped = 0;
};
// The queue of the update running now (none between updates), one update at a time.
EventQueue* g_queue = nullptr;

// Called between updates it runs the listener at once; during one it only queues. The 65th event
// of an update finds the queue full and is merely counted, for Update to log.
void Deliver(AnimListener listener, const AnimEvent* event, AnimPlaySlot* slot) {
    if (!listener) return;
    if (g_queue) {
        if (g_queue->count < kMaxQueuedEvents) {
            g_queue->entries[g_queue->count++] = QueuedEvent{listener, event, slot};
        } else {
            ++g_queue->dropped;
        }
        return;
    }
    AnimObject* object = slot->object;
    listener(static_cast<std::int32_t>(event->id), event->data, object->Owner(), slot, object);
}

// The negated test sends NaN to 0 along with zero and negative times. The limit is the largest
// float below 2^32, so the cast stays in range; 0.5 s gives 50000 ticks.
std::uint32_t Ticks(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    const float ticks = seconds * kAnimTicksPerSecond;
    return ticks >= 4294967040.0f ? 0xFFFFFF00u : static_cast<std::uint32_t>(ticks);
}

// The same conversion for signed fields, clamped at the largest float below 2^31.
std::int32_t SignedTicks(float seconds) {
    if (!(seconds > 0.0f)) return 0;
    const float ticks = seconds * kAnimTicksPerSecond;
    return ticks >= 2147483520.0f ? 0x7FFFFF80 : static_cast<std::int32_t>(ticks);
}

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The conjugate, which is the inverse only for a quaternion of unit length.
Quat Inverse(const Quat& q) { return Quat{-q.x, -q.y, -q.z, q.w}; }

// a·b.
Quat Times(const Quat& a, const Quat& b) {
    Quat out;
    // The operands go in swapped to get a·b; putting them in reading order would reverse the order
    // of the two rotations.
    QuatMultiply(&out, &b, &a);
    return out;
}

// Event data is kept as raw 32-bit words, so the bits are copied as floats and not converted as
// integers.
RwV3d LoadV3d(const std::uint32_t* words) {
    float f[3];
    std::memcpy(f, words, sizeof f);
    return RwV3d{f[0], f[1], f[2]};
}

// The clip's timed events that the time has reached.
bool EventCallback(AnimInterpolator* ip, void* data) {
    auto* slot = static_cast<AnimPlaySlot*>(data);
    AnimObject* object = slot->object;
    float t = ip->time;
    // A looped clip's time is small again while the awaited event lies near the end. With a 2 s
    // clip, an event at 1.9 and time 0.05, t becomes 2.05 and the event is still reached.
    if (slot->nextEvent && t < slot->nextEvent->time && slot->clip) t += slot->clip->duration;  // wrapped
    // In older layers the events are still stepped past, but not delivered, so a clip that is
    // fading out stays silent.
    const bool newest = slot->layer >= 0 && slot->layer == object->NewestLayer();
    while (slot->nextEvent && slot->nextEvent->time <= t) {
        const AnimEvent* e = slot->nextEvent;
        if (newest && (slot->flags & eAnimPlayPrimary)) Deliver(AnimListenerFor(static_cast<std::int32_t>(e->id)), e, slot);
        if (newest && e->id == eAnimEventPropPickUp && AnimObject::PropEventToEverySlot()) Deliver(AnimListenerFor(eAnimEventPropPickUp), e, slot);
        slot->nextEvent = AnimEventFindNext(slot->events, e);
    }
    if (!slot->nextEvent) return false;
    // Arms the callback for the next event not yet reached; several events passed in one step have
    // all been handled by the loop above.
    ip->callbackTime = slot->nextEvent->time;
    return true;
}

// The extracted root motion goes on across the clip's loop.
bool LoopCallback(AnimInterpolator* ip, void* data) {
    auto* slot = static_cast<AnimPlaySlot*>(data);
    if (!(slot->flags & eAnimPlayRootFollowsMotion)) return true;
    const AnimEvent* e = AnimEventFind(slot->events, eAnimEventMotion, 0.0f);
    if (!e) return true;
    const RwV3d m = LoadV3d(e->data);
    ip->previousRootTranslation.x += m.x;
    ip->previousRootTranslation.y += m.y;
    ip->previousRootTranslation.z += m.z;
    return true;
}

}  // namespace

// The slot array belongs to the caller and must hold slotCount entries for the object's whole
// life. Its old contents are overwritten without freeing anything they point to.
AnimObject::AnimObject(int kind, int slotCount, AnimPlaySlot* slots)
    : m_kind(static_cast<std::uint16_t>(kind)), m_slotCount(slotCount), m_slots(slots) {
    RwMatrixSetIdentity(&m_reference[0]);
    RwMatrixSetIdentity(&m_reference[1]);
    for (int i = 0; i < m_slotCount; ++i) {
        m_slots[i] = AnimPlaySlot{};
        m_slots[i].object = this;
    }
}

AnimObject::~AnimObject() {
    for (int i = 0; i < m_slotCount; ++i) {
        AnimInterpolatorFree(m_slots[i].interpolator);
        m_slots[i].interpolator = nullptr;
    }
    AnimInterpolatorFree(m_blend);
    m_blend = nullptr;
}

void AnimObject::AttachHierarchy(RpHAnimHierarchy* hierarchy) {
    m_hierarchy = hierarchy;
    // A later attach changes the hierarchy but keeps this interpolator. If creation fails, m_blend
    // stays null and Update produces no pose; the next attach tries again.
    if (!m_blend) {
        m_blend = AnimInterpolatorCreatePooled(kAnimScratchLayerPose);
        if (m_blend) m_blend->ApplyScheme(kGameAnimSchemeId);
    }
}

// Leaves the layer's slot count alone, so it suits slots whose layer is being dropped or that have
// already left it. StopSlot is the one for a slot whose layer lives on.
void AnimObject::FreeSlot(AnimPlaySlot& slot) {
    slot.handle = kNoPlayHandle;
    slot.layer = -1;
    AnimInterpolatorFree(slot.interpolator);
    slot.interpolator = nullptr;
}

void AnimObject::StopSlot(AnimPlaySlot& slot) {
    if (slot.layer >= 0 && slot.layer < kAnimLayerCount) {
        std::uint32_t& flags = m_layers[slot.layer].flags;
        // The count sits in the low bits of flags. Decrementing it at zero would borrow from the
        // new and kept bits above it.
        if (flags & kAnimLayerSlotMask) --flags;
    }
    FreeSlot(slot);
}

// Needs at least one layer. PushLayer calls it only with a full queue, whose length is at least 1.
void AnimObject::DropHeadLayer() {
    for (int i = 0; i < m_slotCount; ++i)
        if (m_slots[i].layer == m_layerHead) FreeSlot(m_slots[i]);
    // The slots are matched by ring index, so they have to be freed before the head moves on.
    m_layerHead = (m_layerHead + 1) % sm_queueLength;
    --m_layerCount;
}

int AnimObject::sm_queueLength = kAnimLayerCount;
bool AnimObject::sm_queueRefusesWhenFull = false;
bool AnimObject::sm_propEventToEverySlot = true;
bool AnimObject::sm_rootStepWithoutOutput = false;

void AnimObject::SetLayerQueue(int length, bool refuseWhenFull, bool propEventToEverySlot) {
    // The length is also the modulus of every ring index. Changing it while layers are live would
    // make the stored indices point at other layers.
    sm_queueLength = std::clamp(length, 1, kAnimLayerCount);
    sm_queueRefusesWhenFull = refuseWhenFull;
    sm_propEventToEverySlot = propEventToEverySlot;
}

bool AnimObject::PushLayer(float blendSeconds) {
    if (m_layerCount >= sm_queueLength) {
        if (sm_queueRefusesWhenFull) return false;
        DropHeadLayer();
    }
    // With length 12, head 10 and 3 live layers, the new one goes to (10 + 3) % 12 = 1.
    const int index = (m_layerHead + m_layerCount) % sm_queueLength;
    ++m_layerCount;
    AnimLayer& layer = m_layers[index];
    layer.start = m_clock;
    layer.blend = SignedTicks(blendSeconds);
    // Clears the slot count left by the ring entry's previous use, so that the next play here
    // becomes the primary one; only the kept bit survives.
    layer.flags = (layer.flags & kAnimLayerKept) | kAnimLayerNew;
    layer.alignmentPending = 0;
    // Makes the next update take the frame's current matrix as the base for root motion.
    m_layerPushed = 1;
    // A request from SetAlignTarget is used up by one push, so the target must be set before the
    // layer is pushed. A push without a request ends the alignment of the earlier performance.
    if (m_alignmentRequest) {
        m_alignmentRequest = 0;
        layer.alignmentPending = 1;
    } else {
        m_alignmentValid = 0;
    }
    return true;
}

AnimPlaySlot* AnimObject::OpenSlot(std::uint16_t flags) {
    int index = 0;
    while (index < m_slotCount && m_slots[index].layer != -1) ++index;
    // Tested before a layer is opened, so a failed play changes nothing.
    if (index == m_slotCount) return nullptr;
    // A play before any layer would land in a layer that is not live.
    if (m_layerCount == 0) PushLayer(0.0f);
    AnimPlaySlot& slot = m_slots[index];
    // Stop leaves the interpolator in the slot until the next update. If the slot is reused before
    // that, overwriting it would leak the interpolator.
    AnimInterpolatorFree(slot.interpolator);
    slot = AnimPlaySlot{};
    slot.object = this;
    // Slot 2 with serial 5 gives 0x80000502. The low byte finds the slot again, and the serial
    // makes handles of earlier plays in the same slot fail to match. Slot indices must therefore
    // fit in 8 bits.
    slot.handle = static_cast<PlayHandle>(static_cast<std::uint32_t>(index) | 0x80000000u |
                                          ((AnimNextPlaySerial() << 8) & 0x7FFFFF00u));
    slot.layer = static_cast<std::int16_t>(NewestLayer());
    AnimLayer& layer = m_layers[slot.layer];
    // The first play of a layer is its primary one.
    if ((layer.flags & kAnimLayerSlotMask) == 0) flags |= eAnimPlayPrimary;
    slot.flags = flags;
    // Counted only after the primary test above, which relies on the count still being zero for
    // the layer's first play.
    ++layer.flags;
    return &slot;
}

PlayHandle AnimObject::Play(const AnimClip* clip, std::uint32_t key, int mirrored, const AnimEventList* events,
                            float startSeconds, float weight, float speed) {
    std::uint16_t flags = 0;
    // Bit 0 of m_flags keeps the clip's motion event from driving the root, so UpdateSlot will
    // clear this slot's root node.
    if (AnimEventFind(events, eAnimEventMotion, 0.0f) && !(m_flags & 1)) flags |= eAnimPlayRootFollowsMotion;
    if (mirrored) flags |= eAnimPlayMirrored;
    AnimPlaySlot* open = OpenSlot(flags);
    if (!open) return kNoFreePlaySlot;
    AnimPlaySlot& slot = *open;
    slot.clip = clip;
    slot.events = events;
    slot.key = key;
    slot.weight = weight;
    slot.speed = speed;
    // No interpolator is made here. UpdateSlot creates it on the first update, binds the clip and
    // seeks to this time.
    slot.start = Ticks(startSeconds);
    if (m_hierarchy) {
        if (auto* h = static_cast<AnimInterpolator*>(RpHAnimHierarchyGetInterpolator(m_hierarchy)))
            h->SetSource(AnimClipKeyBlock(clip), clip ? clip->keyBlockSize : 0, clip ? AnimClipBankBase(clip) : nullptr);
    }
    // Events before the start time are skipped and will not fire: starting at 1.0 passes over one
    // at 0.4 but keeps one at exactly 1.0.
    const AnimEvent* next = AnimEventFind(events, -1, 0.0f);
    while (next && next->time < startSeconds) next = AnimEventFindNext(events, next);
    slot.nextEvent = next;
    return slot.handle;
}

PlayHandle AnimObject::PlayProcedural(AnimProceduralCallback callback, float weight, float speed) {
    AnimPlaySlot* open = callback ? OpenSlot(eAnimPlayProcedural) : nullptr;
    if (!open) return kNoPlayHandle;
    AnimPlaySlot& slot = *open;
    slot.procedural = callback;
    slot.weight = weight;
    slot.speed = speed;
    // Made at once, unlike for clips, so that the init call happens inside this function. If
    // creation fails the handle is still returned, and UpdateSlot makes both the interpolator and
    // the init call later.
    slot.interpolator = AnimInterpolatorCreate(false, 0);
    if (slot.interpolator) {
        slot.interpolator->ApplyScheme(kGameAnimSchemeId);
        slot.interpolator->mirrored = false;
        callback(this, slot.interpolator, m_owner, 1);
        if (m_hierarchy) {
            if (auto* h = static_cast<AnimInterpolator*>(RpHAnimHierarchyGetInterpolator(m_hierarchy)))
                h->SetSource(slot.interpolator->source, slot.interpolator->sourceSize, slot.interpolator->bankBase);
        }
    }
    return slot.handle;
}

const AnimPlaySlot* AnimObject::SlotOf(PlayHandle handle) const {
    // The low byte picks the slot, then the whole handle must match. After slot 2 is reused with
    // serial 6, the old 0x80000502 no longer equals 0x80000602 and yields null.
    const int index = static_cast<int>(static_cast<std::uint32_t>(handle) & 0xFF);
    if (index >= m_slotCount || handle == kNoPlayHandle) return nullptr;
    const AnimPlaySlot& slot = m_slots[index];
    return slot.handle == handle ? &slot : nullptr;
}

AnimPlaySlot* AnimObject::SlotOf(PlayHandle handle) {
    return const_cast<AnimPlaySlot*>(static_cast<const AnimObject*>(this)->SlotOf(handle));
}

bool AnimObject::Stop(PlayHandle handle) {
    AnimPlaySlot* slot = SlotOf(handle);
    if (!slot) return false;
    if (slot->layer >= 0 && slot->layer < kAnimLayerCount) {
        std::uint32_t& flags = m_layers[slot->layer].flags;
        if (flags & kAnimLayerSlotMask) --flags;
    }
    // The interpolator goes at the next update.
    slot->handle = kNoPlayHandle;
    // The slot is free for OpenSlot from here on, even though its interpolator is still attached.
    slot->layer = -1;
    return true;
}

bool AnimObject::SetWeight(PlayHandle handle, float weight) {
    AnimPlaySlot* slot = SlotOf(handle);
    if (!slot) return false;
    // Read at the next update. A weight of 0 takes the slot out of the blend while its time and
    // events go on.
    slot->weight = weight;
    return true;
}

bool AnimObject::SetRootMotion(PlayHandle handle, int on) {
    AnimPlaySlot* slot = SlotOf(handle);
    if (!slot) return false;
    if (on)
        slot->flags |= eAnimPlayExtractRoot;
    else
        slot->flags &= static_cast<std::uint16_t>(~eAnimPlayExtractRoot);
    return true;
}

float AnimObject::GetWeight(PlayHandle handle) const {
    const AnimPlaySlot* slot = SlotOf(handle);
    return slot ? slot->weight : 0.0f;
}

void AnimObject::SetAllSpeeds(float speed) {
    // Free slots are written too, but OpenSlot resets them, so the speed does not carry over to
    // later plays.
    for (int i = 0; i < m_slotCount; ++i) m_slots[i].speed = speed;
}

int AnimObject::CountPlaying() const {
    int n = 0;
    for (int i = 0; i < m_slotCount; ++i)
        if (m_slots[i].layer != -1) ++n;
    return n;
}

float AnimObject::GetPrimaryDuration() const {
    // Searches in slot order, not by layer age, so while layers blend the answer may come from an
    // older one. A procedural primary has no clip and gives 0.
    for (int i = 0; i < m_slotCount; ++i) {
        const AnimPlaySlot& s = m_slots[i];
        if (s.layer != -1 && (s.flags & eAnimPlayPrimary)) return s.clip ? s.clip->duration : 0.0f;
    }
    return 0.0f;
}

std::uint32_t AnimObject::GetNewestLayerKey() const {
    const int newest = NewestLayer();
    if (newest < 0) return 0;
    for (int i = 0; i < m_slotCount; ++i)
        if (m_slots[i].layer == newest) return m_slots[i].key;
    return 0;
}

PlayHandle AnimObject::GetLayerPlayHandle(int n, PlayHandle after) const {
    if (n < 0 || n >= m_layerCount) return kNoPlayHandle;
    // With length 12, head 10 and 3 layers, n = 0 gives ring index 0 and n = 2 gives 10, the
    // oldest.
    const int layer = (m_layerHead + m_layerCount - 1 - n) % sm_queueLength;
    int from = 0;
    // Only the slot number of the handle is used, so passing back each returned handle walks the
    // layer's slots, even if that play has ended meanwhile.
    if (after != 0) from = static_cast<int>(static_cast<std::uint32_t>(after) & 0xFF) + 1;
    for (int i = from; i < m_slotCount; ++i)
        if (m_slots[i].layer == layer) return m_slots[i].handle;
    return kNoPlayHandle;
}

AnimPlaySlot* AnimObject::FindPlaySlot(int layer, int after) {
    // Free slots carry layer -1, which is why a search for -1 has to be refused.
    for (int i = std::max(after + 1, 0); i < m_slotCount; ++i)
        if (m_slots[i].layer == layer && layer != -1) return &m_slots[i];
    return nullptr;
}

const AnimEvent* AnimObject::FindEvent(PlayHandle handle, std::int32_t id, float seconds) const {
    const AnimPlaySlot* slot = SlotOf(handle);
    return slot ? AnimEventFind(slot->events, id, seconds) : nullptr;
}

RwMatrix* AnimObject::GetBoneMatrices() const {
    return m_hierarchy ? RpHAnimHierarchyGetMatrixArray(m_hierarchy) : nullptr;
}

void AnimObject::UpdateSlot(AnimPlaySlot& slot, bool newest, int n, bool rootOnly, float dt) {
    bool created = false;
    if (!slot.interpolator) {
        slot.interpolator = AnimInterpolatorCreatePooled(kAnimScratchSlotPose);
        // An exhausted pool: the slot waits for an interpolator.
        if (!slot.interpolator) return;
        slot.interpolator->mirrored = (slot.flags & eAnimPlayMirrored) != 0;
        created = true;
    }
    AnimInterpolator* ip = slot.interpolator;
    if (slot.flags & eAnimPlayProcedural) {
        // True only when PlayProcedural could not get an interpolator; otherwise the init call has
        // already been made.
        if (created) {
            ip->ApplyScheme(kGameAnimSchemeId);
            slot.procedural(this, ip, m_owner, 1);
        }
        slot.procedural(this, ip, m_owner, 0);
        // The callback has filled the pose, so the stepping by time and the root handling below do
        // not apply to it.
        return;
    }
    if (created) {
        if (slot.nextEvent) ip->SetCallback(EventCallback, &slot, slot.nextEvent->time);
        // A clip that cannot be bound ends the play. Update sees the slot's changed layer
        // afterwards and leaves it out of the blend.
        if (!ip->Bind(slot.clip)) {
            StopSlot(slot);
            return;
        }
        ip->SetTime(rootOnly, static_cast<float>(slot.start) / kAnimTicksPerSecond);
        // Installed after the seek, so that moving to the start time does not count as a loop.
        ip->SetLoopCallback(LoopCallback, &slot);
        ip->previousRootTranslation = RwV3d{0.0f, 0.0f, 0.0f};
        ip->previousRootRotation = kIdentity;
    }
    // At speed 2 and dt 0.05 the step is 0.1; from 1.95 in a 2 s clip it is cut to 0.05 and the
    // time lands on the end.
    float step = dt * slot.speed;
    const float duration = slot.clip ? slot.clip->duration : 0.0f;
    // A clip stops on its last frame.
    if (ip->time + step > duration) step = duration - ip->time;
    ip->Advance(rootOnly, step);

    AnimPose& pose = *ip->pose;
    if (n < 0 || !pose.HasRotation(n) || !pose.HasTranslation(n) || pose.desc.translationCount == 0) return;
    // References into the pose itself: what is written through them below is what gets blended. A
    // translation uses x, y and z of its entry.
    Quat& r = pose.Rotation(n);
    Quat& t = pose.Translation(n);
    // Replaces the root's absolute position and rotation by their change since the last update.
    if (newest && (slot.flags & eAnimPlayExtractRoot)) {
        // On the first update the previous values are set to the current ones, so the first step
        // is zero instead of a jump to the clip's starting position.
        if (created) {
            ip->previousRootTranslation = RwV3d{t.x, t.y, t.z};
            ip->previousRootRotation = r;
        }
        // Copied before the pose is overwritten, since the absolute values are needed as the next
        // update's previous ones.
        const RwV3d now{t.x, t.y, t.z};
        const Quat rotation = r;
        t = Quat{now.x - ip->previousRootTranslation.x, now.y - ip->previousRootTranslation.y,
                 now.z - ip->previousRootTranslation.z, 0.0f};
        r = Times(rotation, Inverse(ip->previousRootRotation));
        ip->previousRootTranslation = now;
        ip->previousRootRotation = rotation;
        // The root now holds one update's step and not the motion since the play began, so the
        // next update must start from the frame as it stands then.
        m_layerPushed = 1;
    }
    // Root motion never reaches the pose of older layers.
    if (!(newest && (slot.flags & eAnimPlayRootFollowsMotion))) {
        // A slot that extracts its root but lacks the flag for following motion is cleared here as
        // well.
        t = Quat{0.0f, 0.0f, 0.0f, 0.0f};
        r = kIdentity;
    }
}

bool AnimObject::Update(RwV3d* out, int rootOnly, float dt) {
    EventQueue queue;
    EventQueue* outer = g_queue;
    g_queue = &queue;

    // Slots stopped since the last update give their interpolators back.
    for (int i = 0; i < m_slotCount; ++i)
        if (m_slots[i].layer == -1 && m_slots[i].interpolator) FreeSlot(m_slots[i]);

    const int n = m_hierarchy ? RpHAnimIDGetIndex(m_hierarchy, kAnimRootMotionNodeId) : -1;
    m_updated = 0;
    if (m_blend) AnimPoseClear(m_blend->pose);
    if (m_layerPushed) {
        m_layerPushed = 0;
        if (RwFrame* frame = RootFrame()) {
            // Element 0 is the base the root's pose is applied to; element 1 is the result of the
            // last step, from which StepRoot takes differences. Both start equal, so the first
            // move counts from the frame itself.
            m_reference[0] = *RwFrameGetMatrix(frame);
            m_reference[1] = m_reference[0];
        }
    }
    if (out) *out = RwV3d{0.0f, 0.0f, 0.0f};
    m_clock += Ticks(dt);
    const std::uint32_t now = m_clock;

    // The newest layer that has finished blending in replaces all below it.
    for (int k = m_layerCount - 1; k >= 1; --k) {
        const AnimLayer& layer = m_layers[(m_layerHead + k) % sm_queueLength];
        // The unsigned subtraction stays right when the clock wraps around. A layer pushed at
        // 100000 with a blend of 20000 still mixes at 120000 and replaces the lower ones at
        // 120001.
        const std::int64_t age = static_cast<std::uint32_t>(now - layer.start);
        if (age - layer.blend > 0) {
            for (int d = 0; d < k; ++d) {
                const int gone = (m_layerHead + d) % sm_queueLength;
                for (int i = 0; i < m_slotCount; ++i)
                    if (m_slots[i].layer == gone) FreeSlot(m_slots[i]);
            }
            // The surviving layers keep their ring indices, so their slots need no change; only
            // the head and the count move.
            m_layerHead = (m_layerHead + k) % sm_queueLength;
            m_layerCount -= k;
            break;
        }
    }

    auto* target =
        m_hierarchy ? static_cast<AnimInterpolator*>(RpHAnimHierarchyGetInterpolator(m_hierarchy)) : nullptr;
    bool produced = false;
    // Procedural callbacks receive this object and could push layers, so the loop runs over the
    // ring as it stood here.
    const int layers = m_layerCount;
    const int head = m_layerHead;
    for (int k = 0; k < layers; ++k) {
        const int li = (head + k) % sm_queueLength;
        AnimLayer& layer = m_layers[li];
        const bool newest = k == layers - 1;
        layer.flags &= ~kAnimLayerNew;
        bool layerPose = false;
        for (int i = 0; i < m_slotCount; ++i) {
            AnimPlaySlot& slot = m_slots[i];
            if (slot.layer != li) continue;
            const bool primary = (slot.flags & eAnimPlayPrimary) != 0;
            if (layer.alignmentPending && primary) {
                // Worked out at the primary slot's first update and not at the push, because the
                // motion events it needs belong to slots played after the push. A layer already
                // covered by a newer one drops its request.
                layer.alignmentPending = 0;
                if (newest) UpdateAlignment();
            }
            UpdateSlot(slot, newest, n, rootOnly != 0, dt);
            // UpdateSlot may have stopped the slot or found no interpolator. Zero weight is tested
            // only now, so that such a slot has still advanced.
            if (slot.layer != li || !slot.interpolator || slot.weight == 0.0f || !m_blend) continue;
            if (!layerPose) {
                // The first contributing slot is copied whole, whatever its weight; the weights of
                // later slots say how far the mix moves toward them.
                m_blend->CopyFrom(slot.interpolator);
                layerPose = true;
            } else {
                m_blend->Interpolate(m_blend, slot.interpolator, slot.weight);
            }
        }
        if (!layerPose || !target) continue;
        // The oldest layer with a pose is the base and is copied whole, its own blend time
        // ignored.
        if (!produced) {
            target->CopyFrom(m_blend);
            produced = true;
        } else {
            float factor = 0.0f;
            // 5000 ticks into a blend of 20000 gives 0.25. A zero blend can only get here at age
            // 0, because once time has passed the loop above has dropped the layers below it.
            if (layer.blend >= 1) factor = static_cast<float>(static_cast<std::uint32_t>(now - layer.start)) /
                                           static_cast<float>(layer.blend);
            if (factor > 1.0f) factor = 1.0f;
            if (factor <= 0.0f) continue;
            target->Interpolate(target, m_blend, factor);
        }
        // The root node comes from the newest layer unmixed. UpdateSlot has cleared it in the
        // older layers, and blending with those would shorten the motion.
        if (newest && n >= 0) {
            AnimPose& to = *target->pose;
            const AnimPose& from = *m_blend->pose;
            if (to.HasRotation(n) && from.HasRotation(n)) to.Rotation(n) = from.Rotation(n);
            if (to.HasTranslation(n) && from.HasTranslation(n)) to.Translation(n) = from.Translation(n);
        }
    }

    // Restored before the listeners run, so that they may play, stop or push without an update in
    // progress on this object.
    g_queue = outer;
    if (produced) {
        target->rootOnly = rootOnly != 0;
        m_updated = 1;
        if (out || sm_rootStepWithoutOutput) StepRoot(*target->pose, n, out);
    }
    for (int i = 0; i < queue.count; ++i) {
        const QueuedEvent& q = queue.entries[i];
        q.listener(static_cast<std::int32_t>(q.event->id), q.event->data, m_owner, q.slot, this);
    }
    if (queue.dropped) HostLog("animation: %d events of one update were not delivered\n", queue.dropped);
    return produced;
}

RwFrame* AnimObject::RootFrame() const {
    if (m_owner && m_owner->m_anim == this) return m_owner->GetRootFrame();
    RwFrame* root = m_hierarchy ? m_hierarchy->parentFrame : nullptr;
    RwFrame* above = root ? RwFrameGetParent(root) : nullptr;
    if (!m_owner) return above;
    // An owner's other object: its own model's frame.
    return above ? above : root ? root : m_owner->GetRootFrame();
}

float AnimObject::AlignmentProgress() const {
    if (!m_alignmentValid) return 0.0f;
    const int newest = NewestLayer();
    // Measured on the newest layer's primary slot: 0.5 s into a 2 s clip gives 0.25.
    for (int i = 0; i < m_slotCount && newest >= 0; ++i) {
        const AnimPlaySlot& s = m_slots[i];
        if (s.layer != newest || !(s.flags & eAnimPlayPrimary)) continue;
        if (!s.interpolator || !s.clip || s.clip->duration <= 0.0f) return 0.0f;
        return std::min(s.interpolator->time / s.clip->duration, 1.0f);
    }
    return 0.0f;
}

void AnimObject::StepRoot(const AnimPose& pose, int n, RwV3d* out) {
    RwFrame* frame = RootFrame();
    // On this return the output keeps the zero that Update stored, and the frame is left alone.
    if ((m_flags & 1) || n < 0 || !frame || !pose.HasRotation(n)) return;
    const float p = AlignmentProgress();
    Quat r = pose.Rotation(n);
    if (p > 0.0f) {
        Quat q;
        // The correction grows from no turn to the full alignment rotation as the performance
        // plays, so it does not snap in at the start.
        QuatSlerp(&q, &kIdentity, &m_alignmentRotation, p);
        r = Times(r, q);
    }
    // The rotation of r, which need not be of unit length.
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const float len2 = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    if (len2 > 0.0f) {
        // Dividing by the squared length cancels the quaternion's scale: (0, 2, 0, 0) gives s =
        // 0.5 and the same half turn about y as (0, 1, 0, 0). A zero quaternion leaves the
        // identity.
        const float s = 2.0f / len2;
        const float x = r.x, y = r.y, z = r.z, w = r.w;
        m.right = RwV3d{1.0f - s * (y * y + z * z), s * (x * y + z * w), s * (x * z - y * w)};
        m.up = RwV3d{s * (x * y - z * w), 1.0f - s * (x * x + z * z), s * (y * z + x * w)};
        m.at = RwV3d{s * (x * z + y * w), s * (y * z - x * w), 1.0f - s * (x * x + y * y)};
        // Needed after writing the axes by hand, so that RenderWare does not rely on outdated
        // matrix flags.
        RwMatrixUpdate(&m);
    }
    if (pose.desc.translationMask != 0 && pose.HasTranslation(n)) {
        const Quat& t = pose.Translation(n);
        RwV3d move{t.x, t.y, t.z};
        if (p > 0.0f) {
            const RwV3d& o = m_alignmentTranslation;
            const float k = m_alignmentFactor;
            // At p = 1 this is motion × factor + offset, which for the whole motion is exactly the
            // target offset, since UpdateAlignment defines the offset as their difference.
            move = RwV3d{move.x * k + o.x * p, move.y * k + o.y * p, move.z * k + o.z * p};
        }
        // Added after the rotation, so the move is not turned by the root's own rotation.
        RwMatrixTranslate(&m, &move, rwCOMBINEPOSTCONCAT);
    }
    if (!out) {
        // No output: the frame becomes the base with the root's matrix
        // applied before it.
        RwFrameTransform(frame, &m_reference[0], rwCOMBINEREPLACE);
        RwFrameTransform(frame, &m, rwCOMBINEPRECONCAT);
        m_reference[1] = *RwFrameGetMatrix(frame);
        RwFrameUpdateObjects(frame);
        return;
    }
    RwMatrix next = m_reference[0];
    RwMatrixTransform(&next, &m, rwCOMBINEPRECONCAT);
    RwV3d moved;
    // The base stays fixed while the root's pose grows, so the difference from the last result is
    // this update's move.
    RwV3dSub(&moved, &next.pos, &m_reference[1].pos);

    // The frame turns by the root's change of rotation since the last step,
    // so that a turn given to the frame meanwhile (a script's facing) stays.
    RwMatrix last = m_reference[1];
    // The positions are cleared on both matrices, so that the change holds rotation only.
    last.pos = RwV3d{0.0f, 0.0f, 0.0f};
    RwMatrix lastInverse;
    RwMatrixInvert(&lastInverse, &last);
    RwMatrix turned = next;
    turned.pos = RwV3d{0.0f, 0.0f, 0.0f};
    RwMatrix change;
    RwMatrixMultiply(&change, &turned, &lastInverse);
    m_reference[1] = next;
    RwMatrix* modelling = RwFrameGetMatrix(frame);
    // The frame's position is not changed on this path; the move is only reported through out.
    const RwV3d keep = modelling->pos;
    RwMatrix rotation = *modelling;
    rotation.pos = RwV3d{0.0f, 0.0f, 0.0f};
    // When the frame still has the last step's rotation, the product is exactly the new one; a
    // turn made in between is carried along.
    RwMatrixMultiply(modelling, &change, &rotation);
    modelling->pos = keep;
    RwMatrixUpdate(modelling);
    RwFrameUpdateObjects(frame);

    // The move in the entity's own axes.
    RwMatrix inverse;
    // Uses the rotation after this update's turn, so the move is given in the axes the animation
    // has just reached.
    RwMatrixInvert(&inverse, &turned);
    RwV3dTransformVector(out, &moved, &inverse);
}

int AnimObject::Apply(int mirror) {
    bool mirrored = false;
    for (int i = 0; i < m_slotCount; ++i) {
        const AnimPlaySlot& s = m_slots[i];
        // A single mirrored slot, in whichever layer, mirrors the whole pose and takes precedence
        // over the mirror argument.
        if (s.handle != kNoPlayHandle && s.interpolator && s.interpolator->mirrored) mirrored = true;
    }
    if (mirrored)
        m_flags |= 4;
    else
        m_flags &= static_cast<std::uint16_t>(~4u);
    // Bit 2 of m_flags is refreshed even when there is no new pose to write.
    if (!m_updated) return 0;
    const int mode = mirrored ? eAnimApplyMirrorNodes : mirror ? eAnimApplyMirrorScale : eAnimApplyPlain;
    AnimHierarchyApply(m_hierarchy, mode, m_scale);
    // One pose per update: a second Apply without an Update in between returns 0.
    m_updated = 0;
    return 1;
}

void AnimObject::SetAlignTarget(const RwV3d* targetPosition, const RwV3d* facing) {
    RwFrame* frame = m_owner ? m_owner->GetRootFrame() : nullptr;
    if (!frame || !targetPosition || !facing) return;
    const RwMatrix* ltm = RwFrameGetLTM(frame);
    RwMatrix inverse;
    RwMatrixInvert(&inverse, ltm);
    // Target and facing are stored relative to the owner's root frame as it stands at this call,
    // so a later move of the owner is not accounted for.
    RwV3dTransformPoint(&m_alignTargetOffset, targetPosition, &inverse);
    RwV3d local;
    RwV3dTransformVector(&local, facing, &inverse);
    const float heading = std::atan2(local.x, local.z);
    // Only the turn about y is kept. A local facing of (1, 0, 0) gives a heading of 90 degrees and
    // the quaternion (0, 0.707, 0, 0.707).
    m_alignTargetRotation = Quat{0.0f, std::sin(heading * 0.5f), 0.0f, std::cos(heading * 0.5f)};
    m_alignmentRequest = 1;
}

void AnimObject::TurnToward(const RwV3d& direction) {
    // A nearly vertical direction has no usable heading, so the previous turn stays.
    if (direction.x * direction.x + direction.z * direction.z <= 1e-8f) return;
    const RwV3d* f = m_owner ? m_owner->GetForward() : nullptr;
    const RwV3d forward = f ? *f : RwV3d{0.0f, 0.0f, 1.0f};
    // About +y: the angle that carries the flat facing onto the flat direction.
    const float angle = std::atan2(forward.z * direction.x - forward.x * direction.z,
                                   forward.x * direction.x + forward.z * direction.z);
    // Facing +z and asked for +x, the angle is atan2(1, 0), 90 degrees, halved here for the
    // quaternion.
    m_turnRotation = Quat{0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)};
}

void AnimObject::MotionOfNewestLayer(RwV3d* translation, Quat* rotation) const {
    RwV3d t{0.0f, 0.0f, 0.0f};
    Quat r = kIdentity;
    bool first = true;
    const int newest = NewestLayer();
    for (int i = 0; i < m_slotCount && newest >= 0; ++i) {
        const AnimPlaySlot& s = m_slots[i];
        if (s.layer != newest || !(s.flags & eAnimPlayRootFollowsMotion)) continue;
        const AnimEvent* move = AnimEventFind(s.events, eAnimEventMotion, 0.0f);
        const AnimEvent* turn = AnimEventFind(s.events, eAnimEventRotation, 0.0f);
        const RwV3d st = move ? LoadV3d(move->data) : RwV3d{0.0f, 0.0f, 0.0f};
        Quat sr = kIdentity;
        if (turn) std::memcpy(&sr, turn->data, sizeof(float) * 4);
        // The first slot counts in full and later ones by weight, as in Update's blend: moves of 2
        // and then 4 along z at weight 0.5 give 3.
        if (first) {
            t = st;
            r = sr;
            first = false;
            continue;
        }
        const float f = s.weight;
        t = RwV3d{t.x + (st.x - t.x) * f, t.y + (st.y - t.y) * f, t.z + (st.z - t.z) * f};
        // A quaternion and its negative are the same rotation. Flipping one when the dot product
        // is negative makes the blend take the shorter way round.
        if (r.x * sr.x + r.y * sr.y + r.z * sr.z + r.w * sr.w < 0.0f) sr = Quat{-sr.x, -sr.y, -sr.z, -sr.w};
        const Quat mix{r.x + (sr.x - r.x) * f, r.y + (sr.y - r.y) * f, r.z + (sr.z - r.z) * f, r.w + (sr.w - r.w) * f};
        // Mixing component by component shortens the quaternion, so unit length is restored before
        // the next slot is mixed in.
        QuatNormalize(&r, &mix);
    }
    if (translation) *translation = t;
    if (rotation) *rotation = r;
}

void AnimObject::UpdateAlignment() {
    RwV3d motion;
    Quat turn;
    MotionOfNewestLayer(&motion, &turn);
    const float a = Length(motion), b = Length(m_alignTargetOffset);
    m_alignmentFactor = 0.0f;
    if (a > 0.0f && b > 0.0f) {
        const RwV3d& o = m_alignTargetOffset;
        // The cosine of the angle between the clip's motion and the target offset, so lengths do
        // not enter. If either is zero the factor stays 0, which also avoids the division.
        m_alignmentFactor = (motion.x * o.x + motion.y * o.y + motion.z * o.z) / (a * b);
    }
    // What the scaled motion leaves uncovered: motion (0, 0, 2) and target (0, 0, 3) give factor 1
    // and a remainder of (0, 0, 1).
    m_alignmentTranslation = RwV3d{m_alignTargetOffset.x - motion.x * m_alignmentFactor,
                                   m_alignTargetOffset.y - motion.y * m_alignmentFactor,
                                   m_alignTargetOffset.z - motion.z * m_alignmentFactor};
    // Takes the clip's own turn out of the wanted one, leaving the extra rotation that StepRoot
    // phases in.
    m_alignmentRotation = Times(Inverse(turn), m_alignTargetRotation);
    m_alignmentValid = 1;
}
