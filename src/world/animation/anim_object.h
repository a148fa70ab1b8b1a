#pragma once
// An entity's animation controller: a ring of up to 12 blend layers and a
// fixed set of play slots, each playing one clip (or a procedural pose)
// through its own interpolator. Every frame Update advances the slots,
// blends the slots of each layer by their weights and then the layers from
// the oldest to the newest over their blend times, fires the clips' timed
// events and extracts root motion; Apply writes the result into the bone
// matrices of the entity's animation hierarchy.
//
// Times are kept in integer ticks of 1/100000 second so that layer ages
// compare exactly. Objects live in fixed pools by kind (anim_system.h).

#include "core/math_routines.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class AnimInterpolator;
class AnimObject;
class GameEntity;
struct AnimClip;
struct AnimEvent;
struct AnimEventList;
struct AnimPose;
struct RpHAnimHierarchy;
struct RwFrame;

// slot index | 0x80000000 | serial << 8; -1 for a free slot.
using PlayHandle = std::int32_t;
constexpr PlayHandle kNoPlayHandle = -1;
constexpr PlayHandle kNoFreePlaySlot = -2;

// Fills the interpolator's pose itself; init is 1 on the first call.
using AnimProceduralCallback = void (*)(AnimObject* object, AnimInterpolator* interpolator, GameEntity* owner,
                                        int init);

constexpr int kAnimLayerCount = 12;
constexpr float kAnimTicksPerSecond = 100000.0f;
// The hierarchy node whose motion is the entity's root motion.
constexpr int kAnimRootMotionNodeId = 100;

enum AnimPlaySlotFlag : std::uint16_t {
    eAnimPlayRootFollowsMotion = 0x1,  // root translation follows the clip's motion event (id 3)
    eAnimPlayExtractRoot = 0x2,
    eAnimPlayPrimary = 0x4,  // the first slot started in its layer
    eAnimPlayProcedural = 0x8,
    eAnimPlayMirrored = 0x10,
    eAnimPlayBankReplaced = 0x20,  // its clip's bank is being replaced
};

enum AnimEventId : std::uint32_t {
    eAnimEventMotion = 3,    // the clip's root translation over its length (data 0-2 floats)
    eAnimEventRotation = 4,  // the clip's root rotation over its length (data 0-3, a quaternion)
    eAnimEventPropPickUp = 2200,
};

constexpr std::uint32_t kAnimLayerNew = 1u << 30;
constexpr std::uint32_t kAnimLayerKept = 1u << 31;
constexpr std::uint32_t kAnimLayerSlotMask = kAnimLayerNew - 1;

struct AnimLayer {
    std::uint32_t start = 0;  // the object's clock when pushed
    std::int32_t blend = 0;   // ticks
    std::uint32_t flags = 0;  // new bit, kept bit 31, slot count in bits 0-29
    std::uint32_t alignmentPending = 0;
};

struct AnimPlaySlot {
    PlayHandle handle = kNoPlayHandle;
    std::int16_t layer = -1;
    std::uint32_t key = 0;
    std::uint16_t flags = 0;
    const AnimClip* clip = nullptr;
    AnimProceduralCallback procedural = nullptr;
    const AnimEventList* events = nullptr;
    const AnimEvent* nextEvent = nullptr;
    AnimInterpolator* interpolator = nullptr;
    float weight = 1.0f;
    float speed = 1.0f;
    std::uint32_t start = 0;  // ticks
    // The slot's object, for the interpolator's callbacks.
    AnimObject* object = nullptr;
};

class AnimObject {
public:
    AnimObject(int kind, int slotCount, AnimPlaySlot* slots);
    // Frees every slot's interpolator and the blend interpolator.
    virtual ~AnimObject();
    AnimObject(const AnimObject&) = delete;
    AnimObject& operator=(const AnimObject&) = delete;

    // Remembers the hierarchy and makes the blend interpolator.
    void AttachHierarchy(RpHAnimHierarchy* hierarchy);
    void SetOwner(GameEntity* owner) { m_owner = owner; }
    GameEntity* Owner() const { return m_owner; }

    // A new newest layer that blends in over blendSeconds. With the queue
    // full the oldest is dropped first, or, where the program's queue
    // refuses, false is returned and nothing changes.
    bool PushLayer(float blendSeconds);
    // The program's queue: its length (at most kAnimLayerCount), whether a
    // full one refuses a push, and whether a prop pick-up event reaches its
    // listener from every slot of the newest layer besides the primary one.
    // Set at start-up, before any object exists.
    static void SetLayerQueue(int length, bool refuseWhenFull, bool propEventToEverySlot);
    static int QueueLength() { return sm_queueLength; }
    // Whether an update without a root-motion output still moves the frame
    // by the root node (the program's choice; off: it leaves the frame).
    static void SetRootStepWithoutOutput(bool on) { sm_rootStepWithoutOutput = on; }
    static bool RootStepWithoutOutput() { return sm_rootStepWithoutOutput; }
    static bool PropEventToEverySlot() { return sm_propEventToEverySlot; }
    // Plays the clip in the newest layer (pushing one with no blend when
    // there is none); kNoFreePlaySlot when every slot plays.
    PlayHandle Play(const AnimClip* clip, std::uint32_t key, int mirrored, const AnimEventList* events,
                    float startSeconds, float weight, float speed);
    // kNoPlayHandle when no slot is free.
    PlayHandle PlayProcedural(AnimProceduralCallback callback, float weight, float speed);
    // The handle operations fail for a handle whose slot plays something
    // else now, or whose slot number is not one of this object's.
    bool Stop(PlayHandle handle);
    bool SetWeight(PlayHandle handle, float weight);
    bool SetRootMotion(PlayHandle handle, int on);
    // 0 for a handle that does not play.
    float GetWeight(PlayHandle handle) const;
    void SetAllSpeeds(float speed);

    int CountPlaying() const;
    // The clip length of the first slot flagged primary; 0 without one.
    float GetPrimaryDuration() const;
    // The key of the newest layer's first slot; 0 without one.
    std::uint32_t GetNewestLayerKey() const;
    // The first slot after `after` (from the start for 0) of the n-th layer
    // from the newest; kNoPlayHandle when none.
    PlayHandle GetLayerPlayHandle(int n, PlayHandle after) const;
    // The first slot after slot index `after` (-1: from the start) in the
    // layer of ring index `layer`; none when there is none.
    AnimPlaySlot* FindPlaySlot(int layer, int after);
    const AnimEvent* FindEvent(PlayHandle handle, std::int32_t id, float seconds) const;

    // Advances by dtSeconds. With rootMotionOut the root node of the pose
    // moves the owner's frame: the frame turns by the root's rotation and
    // rootMotionOut is the root's move of this update in the frame's own
    // axes (zero when no pose was made, or the hierarchy has no root node).
    // False when no layer produced a pose.
    bool Update(RwV3d* rootMotionOut, int rootOnly, float dtSeconds);
    // The pose into the hierarchy: mirrored through the node partners when a
    // playing slot is mirrored, else by a negative x scale with mirror set;
    // 1 when a pose was written, 0 when nothing was updated since.
    int Apply(int mirror);

    // Root-motion alignment of script performances (kept, not applied).
    void SetAlignTarget(const RwV3d* targetPosition, const RwV3d* facingDirection);
    void UpdateAlignment();
    // The weighted blend, in slot order, of the motion events (3 and 4) of
    // the newest layer's slots that follow them.
    void MotionOfNewestLayer(RwV3d* translation, Quat* rotation) const;

    // The hierarchy's bone matrices; none without a hierarchy.
    RwMatrix* GetBoneMatrices() const;
    RpHAnimHierarchy* Hierarchy() const { return m_hierarchy; }
    int Kind() const { return m_kind; }
    int SlotCount() const { return m_slotCount; }
    const AnimPlaySlot& Slot(int index) const { return m_slots[index]; }
    AnimPlaySlot& Slot(int index) { return m_slots[index]; }
    const AnimLayer& Layer(int ringIndex) const { return m_layers[ringIndex]; }
    AnimLayer& Layer(int ringIndex) { return m_layers[ringIndex]; }
    int LayerHead() const { return m_layerHead; }
    int LayerCount() const { return m_layerCount; }
    // The ring index of the newest layer, -1 without layers.
    int NewestLayer() const { return m_layerCount ? (m_layerHead + m_layerCount - 1) % sm_queueLength : -1; }
    std::uint32_t Clock() const { return m_clock; }
    bool Updated() const { return m_updated != 0; }
    // Stops the slot now and frees its interpolator (a bank being replaced).
    void StopSlot(AnimPlaySlot& slot);

    // The turn the animation is asked for about the vertical: the rotation
    // from the owner's facing to the direction, flattened (a zero direction
    // keeps the last).
    void TurnToward(const RwV3d& direction);

    Quat m_turnRotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint16_t m_flags = 0;  // bit 0: motion events do not drive the root; bit 2: last pose mirrored
    float m_scale = 1.0f;
    RwMatrix m_reference[2];
    std::uint32_t m_alignmentRequest = 0;
    float m_alignmentFactor = 0.0f;
    RwV3d m_alignmentTranslation{0.0f, 0.0f, 0.0f};
    Quat m_alignmentRotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t m_alignmentValid = 0;
    RwV3d m_alignTargetOffset{0.0f, 0.0f, 0.0f};
    Quat m_alignTargetRotation{0.0f, 0.0f, 0.0f, 1.0f};

private:
    const AnimPlaySlot* SlotOf(PlayHandle handle) const;
    AnimPlaySlot* SlotOf(PlayHandle handle);
    void FreeSlot(AnimPlaySlot& slot);
    void DropHeadLayer();
    // A free slot made ready for a play in the newest layer (a layer is
    // opened when there is none) and counted in it; null when all are taken.
    AnimPlaySlot* OpenSlot(std::uint16_t flags);
    void UpdateSlot(AnimPlaySlot& slot, bool newest, int rootNode, bool rootOnly, float dt);
    // The frame the root motion moves: the owner's root frame, else the
    // parent of the hierarchy's frame. An owner's other objects (a head's)
    // move their own clump's frame, so as not to fight its body's.
    RwFrame* RootFrame() const;
    // How far the aligned performance has played, 0 to 1; 0 unaligned.
    float AlignmentProgress() const;
    void StepRoot(const AnimPose& pose, int rootNode, RwV3d* out);

    static int sm_queueLength;
    static bool sm_queueRefusesWhenFull;
    static bool sm_propEventToEverySlot;
    static bool sm_rootStepWithoutOutput;

    std::uint16_t m_kind;
    std::uint32_t m_clock = 0;
    RpHAnimHierarchy* m_hierarchy = nullptr;
    GameEntity* m_owner = nullptr;
    int m_layerHead = 0;
    int m_layerCount = 0;
    int m_slotCount;
    AnimPlaySlot* m_slots;
    AnimLayer m_layers[kAnimLayerCount];
    std::uint32_t m_layerPushed = 0;
    std::uint32_t m_updated = 0;
    AnimInterpolator* m_blend = nullptr;
};

// Frames to seconds, as the entity hands its frame time to the animation.
constexpr float kAnimSecondsPerFrame = 16.666666f * 0.001f;
