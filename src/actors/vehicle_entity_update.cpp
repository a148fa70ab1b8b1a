// The per-frame life of a vehicle: the driving layer, the physics or the
// animation moving it, wheel, tread and steering animation, the engine
// sounds, the look-ahead point, the warnings and blocking around it, its
// cover points, its mounted weapon and its placement.

#include "actors/vehicle_entity.h"

#include "actors/vtrack.h"

#include "actors/player_entity.h"
#include "actors/pose_bone_turn.h"
#include "actors/soldier_entity.h"
#include "ai/ai_entity_table.h"
#include "ai/path_graph.h"
#include "core/heap_layer.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "framework/run_state.h"
#include "levelobjects/level_sound.h"
#include "levelobjects/vehicle_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_frame.h"
#include "render/camera_passes.h"
#include "render/fade.h"
#include "render/ground_shadows.h"
#include "script/pobject.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_pose.h"
#include "world/animation/attach_points.h"
#include "world/banks/model_helpers.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr float kWheelSpin = 2.8f;
constexpr float kDegreesPerRadian = 57.2958f;
constexpr float kRadiansPerDegree = 0.0174533f;
constexpr float kTrackYawFactor = 0.8f;
constexpr float kTreadScroll = 0.75f;
// This is the sine of 15 degrees, so a tilt is compared as an axis height without calling an
// inverse sine.
constexpr float kSlopeSine = 0.2588f;
constexpr float kSoundDeadZone = 0.0001f;
constexpr float kSteerDegrees = 45.0f;
constexpr float kLookAheadMargin = 300.0f;
constexpr float kLookAheadTerm = 150.0f;
// The three cones are cosines compared with dot products of unit vectors, so a larger value is a
// narrower cone. This one is about 21 degrees to either side, kBlockCone about 26 and kLengthCone
// about 31.
constexpr float kThreatCone = 0.933013f;
constexpr float kBlockCone = 0.9f;
constexpr float kLengthCone = 0.86f;
constexpr float kHeightBand = 250.0f;
constexpr float kThreatLineHeight = 70.0f;
constexpr int kNodeBlockFrames = 120;
constexpr float kCoverFront = 0.66f;
constexpr float kCoverRear = -0.5f;
constexpr float kCoverLengthMargin = 200.0f;
constexpr float kCoverWidthMargin = 250.0f;
constexpr float kCoverLineHeight = 66.0f;
constexpr float kShadowScale = 2.5f;
constexpr float kShadowHeight = 50.0f;
// The mask is one less than a power of two, so the test in Move passes once in 64 frames, on 63,
// 127, 191 and so on.
constexpr std::uint32_t kOrthoMask = 63;
constexpr float kFadeOutSeconds = 2.0f;
constexpr std::uint32_t kPoseMemoryHint = 213585;

float LengthOf(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float DotOf(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Minus(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
// The unit vector, or zero for a vector too short to have a direction.
RwV3d UnitOf(const RwV3d& v) {
    const float l = LengthOf(v);
    // The negated test also catches a NaN length, which would pass a plain "less than" check and
    // spread into the result. Callers rely on the zero vector: its dot product with anything is 0,
    // so it fails the cone tests.
    if (!(l > 1e-6f)) return RwV3d{0.0f, 0.0f, 0.0f};
    return RwV3d{v.x / l, v.y / l, v.z / l};
}
// The horizontal unit vector, zero when there is no horizontal part.
RwV3d FlatUnit(RwV3d v) {
    v.y = 0.0f;
    return UnitOf(v);
}

const RwV3d* PositionOf(GameEntity* e) { return e ? EntityWorldPosition(e) : nullptr; }

// The driving layer's bones, kept with the vehicle: the rest rotation of
// each node relative to its parent, captured when the layer starts.
struct DrivePose {
    std::int32_t nodeCount = 0;
    Quat rest[kAnimMaxNodes];
};

// The animation object calls this with its own signature. It checks that the owner really is a
// vehicle and that there is a pose to fill, then hands over to DrivePoseCallback, with init
// choosing between setup and a normal frame.
void DrivePoseProcedure(AnimObject* object, AnimInterpolator* interpolator, GameEntity* owner, int init) {
    VehicleEntity* v = owner ? owner->AsVehicleEntity() : nullptr;
    if (!v || !object || !interpolator || !interpolator->pose) return;
    VehicleEntity::DrivePoseCallback(object, interpolator, init);
}

}  // namespace

// --- The driving layer ---

int VehicleEntity::DrivePoseCallback(void* play, void* user, int setup) {
    auto* object = static_cast<AnimObject*>(play);
    auto* interpolator = static_cast<AnimInterpolator*>(user);
    if (!object || !interpolator || !interpolator->pose) return 0;
    VehicleEntity* v = object->Owner() ? object->Owner()->AsVehicleEntity() : nullptr;
    RpHAnimHierarchy* h = object->Hierarchy();
    if (!v || !h) return 0;
    AnimPose& pose = *interpolator->pose;
    // The rest array has room for kAnimMaxNodes rotations, so a larger hierarchy is cut to that
    // here, before any loop indexes by node.
    const int nodes = std::clamp(static_cast<int>(h->numNodes), 0, kAnimMaxNodes);
    if (setup) {
        // The buffer is built only once. When the layer starts again after a scripted animation,
        // the first capture is kept, so rotations that animation left in the frames do not become
        // the new rest pose.
        if (!v->m_poseBuffer) {
            // The heap with the driving layer's memory hint; the vehicle's end
            // frees it.
            void* block = MemAllocTagged(sizeof(DrivePose), kPoseMemoryHint);
            if (!block) return 0;
            auto* buffer = new (block) DrivePose;
            buffer->nodeCount = nodes;
            // The rest rotation of each bone relative to its parent.
            for (int i = 0; i < nodes; ++i) {
                // Identity stands in for a node that has no frame, so each entry up to nodeCount
                // is a valid rotation.
                buffer->rest[i] = Quat{0.0f, 0.0f, 0.0f, 1.0f};
                RwFrame* f = h->pNodeInfo ? h->pNodeInfo[i].pFrame : nullptr;
                if (f) QuatFromMatrix(&buffer->rest[i], RwFrameGetMatrix(f));
            }
            v->m_poseBuffer = buffer;
            v->m_poseBufferSize = static_cast<std::int32_t>(16 * nodes + 24);
        }
        return 1;
    }
    const auto* buffer = static_cast<const DrivePose*>(v->m_poseBuffer);
    if (!buffer) return 0;
    // The hierarchy is read afresh on each call while the buffer keeps the count from its capture.
    // The smaller count keeps both the read from rest and the write to the pose in bounds.
    const int n = std::min(nodes, static_cast<int>(buffer->nodeCount));
    pose.desc = AnimPoseDesc{};
    pose.desc.nodeCount = static_cast<std::uint8_t>(n);
    pose.desc.rotationCount = static_cast<std::uint8_t>(n);
    // One bit is set per rotation, so 3 nodes give binary 111. A shift by 64 is undefined for a
    // 64-bit value, hence the separate case for a full mask.
    pose.desc.rotationMask = n >= 64 ? ~0ull : (1ull << n) - 1ull;
    // Each pose starts from rest again, so the turns below do not pile up from frame to frame.
    // Lasting wheel rotation lives in m_wheelAngle.
    for (int i = 0; i < n; ++i) pose.Rotation(i) = buffer->rest[i];
    // The root bone takes the model frame's turn.
    if (RwFrame* model = v->m_modelFrame.Get(); model && v->m_rootBone >= 0 && v->m_rootBone < n)
        QuatFromMatrix(&pose.Rotation(v->m_rootBone), RwFrameGetMatrix(model));
    // The side speeds from UpdateWheelSpeeds are taken as radians per call and summed in degrees:
    // a speed of 0.1 adds about 5.73 degrees. No frame time enters, so this must run once per
    // frame for the wheels to match the treads.
    for (int side = 0; side < 2; ++side) v->m_wheelAngle[side] += v->m_sideSpeed[side] * kDegreesPerRadian;
    const RwV3d spinAxis{1.0f, 0.0f, 0.0f}, steerAxis{0.0f, 1.0f, 0.0f};
    const int wheels = std::clamp(static_cast<int>(v->m_wheelBoneCount), 0, kWheelBoneMax);
    for (int i = 0; i < wheels; ++i) {
        // Side code 1 uses angle 0 and every other code uses angle 1. Index 0 is also the speed
        // that drives the right tread, so the wheel data and UpdateWheelSpeeds must keep the same
        // pairing.
        const float angle = v->m_wheelBoneSide[i] == 1 ? v->m_wheelAngle[0] : v->m_wheelAngle[1];
        PoseTurnBone(pose, v->m_wheelBones[i], spinAxis, angle, false);
    }
    // Steering above 1.0 turns the wheels by one degree, as the data has
    // always had it.
    const float steer = v->m_body.steering > 1.0f ? 1.0f : v->m_body.steering * kSteerDegrees;
    const int steered = std::clamp(static_cast<int>(v->m_steerBoneCount), 0, kSteerBoneMax);
    for (int i = 0; i < steered; ++i) {
        const int node = v->m_steerBones[i];
        // A steered bone takes two turns in this order, first the steering about the vertical axis
        // and then the rolling about its axle. Rotations do not commute, so swapping the calls
        // would change how the wheel stands.
        PoseTurnBone(pose, node, steerAxis, steer, true);
        const float angle = v->m_steerBoneSide[i] == 1 ? v->m_wheelAngle[0] : v->m_wheelAngle[1];
        PoseTurnBone(pose, node, spinAxis, angle, false);
    }
    if (v->m_steeringWheelBone >= 0)
        PoseTurnBone(pose, v->m_steeringWheelBone, steerAxis, v->m_steeringWheelAngle, true);
    return 1;
}

void VehicleEntity::PreUpdate(float dt) {
    (void)dt;
    // A zero m_drivePlay means the driving layer is not running. OnAnimationEvent sets it back to
    // zero after a scripted performance, and that brings the layer back here.
    if (m_drivePlay == 0 && m_anim) {
        m_anim->PushLayer(0.0f);
        const PlayHandle play = m_anim->PlayProcedural(DrivePoseProcedure, 1.0f, 1.0f);
        // Both special handles mean that nothing was started. m_drivePlay is written only for a
        // real play, so after a failure it stays zero and the next frame tries again.
        if (play != kNoPlayHandle && play != kNoFreePlaySlot) {
            m_drivePlay = play;
            const int layer = m_anim->NewestLayer();
            if (layer >= 0) m_anim->Layer(layer).flags &= ~kAnimLayerNew;
        }
    }
    m_ai.SelectModeDistance();
}

// --- Update ---

namespace {

// Truncation of a float into hit points: saturated, NaN 0.
std::int32_t Truncate(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return static_cast<std::int32_t>(-2147483647 - 1);
    return static_cast<std::int32_t>(v);
}

void RestartLevelAfterFade() { RunState |= eRunLevelRestart; }

}  // namespace

void VehicleEntity::Update(float dt) {
    for (VehicleWeapon& w : m_weapons.weapons) {
        w.reloadTimer += dt;
        w.fireTimer += dt;
        // Nothing here restarts the timer, so once it has passed reloadTime the clip is filled
        // again on every frame until the timer is set back.
        if (w.reloadTimer > w.reloadTime) w.rounds = w.clipSize;
    }
    VehicleTrigger* t = CreatingTrigger();
    if (t && (t->controlMode == 2 || t->controlMode == 3)) UpdatePlayerDriving(dt);
    // The seated player dies with the vehicle: the screen fades out and the
    // level starts again.
    if (m_hitPoints <= 0) {
        PlayerEntity* p = DriverPlayer();
        // m_dead is checked and then set to 2 before the fade starts, so the fade and its callback
        // are requested once even though hit points stay at or below zero on later frames. The
        // GetVehicle check skips a player who is no longer seated in this vehicle.
        if (p && p->GetVehicle() == this && p->m_dead == 0) {
            p->m_dead = 2;
            SetFadeCallback(RestartLevelAfterFade, 1);
            StartFade(1, kFadeOutSeconds);
        }
    }
    // Exactly zero hit points means no healing, so a vehicle brought to 0 stays there.
    if (m_hitPoints != 0 && m_hitPoints < m_maxHitPoints) {
        // Healing is added per frame, not per second, and its fraction is dropped: 95 of 100 with
        // a regeneration of 10.7 becomes 105 and is then capped to 100. The sum is made in 64 bits
        // because a saturated regeneration could overflow 32.
        const std::int64_t healed = static_cast<std::int64_t>(m_hitPoints) + Truncate(m_regeneration);
        m_hitPoints = static_cast<std::int32_t>(std::min<std::int64_t>(healed, m_maxHitPoints));
    }
    m_ai.Update(dt);
    GameEntity::Update(dt);
}

void VehicleEntity::UpdatePlayerDriving(float) {
    if (VehicleTrigger* t = CreatingTrigger()) t->seatOffset2 = t->seatOffset;
}

// --- Move ---

namespace {

// This decides who moves the vehicle in Move. Physics does so only while the driving layer's play
// is alive and on the newest layer, so a scripted animation takes over simply by being pushed on
// top.
bool DriveLayerActive(const VehicleEntity* v) {
    const AnimObject* a = v->m_anim;
    // Without an animation object nothing else can drive the vehicle.
    if (!a) return true;
    if (v->m_drivePlay == 0) return false;
    // The low byte of a handle is its slot, so 0x0305 names slot 5. A slot can be used again by a
    // later play, which is why the whole handle is compared below and not just the slot.
    const int slot = v->m_drivePlay & 0xFF;
    if (slot >= a->SlotCount()) return false;
    const AnimPlaySlot& s = a->Slot(slot);
    return s.handle == v->m_drivePlay && s.layer == a->NewestLayer();
}

// The shadow is cast straight down from a point above the shown body, not the simulated one, so it
// stays under the model the player sees. A half width of 100 at scale 1 gives a sprite size of
// 250.
void QueueShadow(VehicleEntity* v) {
    const RwMatrix& m = v->m_displayBody.matrix;
    RwV3d at{m.pos.x, m.pos.y + kShadowHeight, m.pos.z};
    RwV3d down{0.0f, -1.0f, 0.0f};
    const RwV3d forward = m.at;
    const float scale = v->GetScale();
    QueueSprite(&at, &down, &forward, kTankShadowSlot, 0,
                kShadowScale * VehiclePhysicsBody::HalfWidth(&v->m_body) * scale,
                kShadowScale * VehiclePhysicsBody::HalfLength(&v->m_body) * scale);
}

}  // namespace

// There are two exclusive ways through. In the first, physics moves m_body, m_displayBody follows
// it and the frame copies the display body. In the second, the animation moves the frame and
// m_body is rebuilt from it, so physics can take over later from the right place and speed.
void VehicleEntity::Move(float dt) {
    RwFrame* frame = GetRootFrame();
    if (DriveLayerActive(this)) {
        // This runs only on the frame where physics takes over, because m_physicsActive is still
        // zero from the scripted path. The body is settled first, and the display body is put on
        // it at once so that the two do not start apart.
        if (!m_physicsActive && m_body.mode < VehiclePhysicsBody::eModeFrozen && m_body.enabled) {
            VehiclePhysicsBody::Settle(&m_body, 1);
            m_displayBody.matrix = m_body.matrix;
        }
        m_physicsActive = 1;
        // The order matters: StepDisplay reads the body that Step has just moved, and the frame
        // then takes the display matrix.
        VehiclePhysicsBody::Step(&m_body, CreatingTrigger(), this, dt);
        VehiclePhysicsBody::StepDisplay(&m_displayBody, this, &m_body, dt);
        if (frame) {
            *RwFrameGetMatrix(frame) = m_displayBody.matrix;
            RwFrameUpdateObjects(frame);
        }
        // Repeated small rotations slowly leave the matrix axes neither unit length nor at right
        // angles. Squaring them up now and then is enough and saves doing it on every frame.
        if ((FrameCount & kOrthoMask) == kOrthoMask) {
            RwMatrixOrthoNormalize(&m_body.matrix, &m_body.matrix);
            RwMatrixOrthoNormalize(&m_displayBody.matrix, &m_displayBody.matrix);
        }
        UpdateWheelSpeeds();
        QueueShadow(this);
        return;
    }
    // A scripted animation drives: the body follows the frame.
    m_physicsActive = 0;
    // The position and rotation must be read before ResolveMove changes the frame, since the
    // velocities below are the difference between the two states.
    const RwV3d before = frame ? RwFrameGetMatrix(frame)->pos : RwV3d{0.0f, 0.0f, 0.0f};
    Quat q0{0.0f, 0.0f, 0.0f, 1.0f};
    if (frame) QuatFromMatrix(&q0, RwFrameGetMatrix(frame));
    GameEntity::PrepareMove(&m_move, &m_move.m_damping, &m_move.m_angularDamping);
    if (frame) GameEntity::ResolveMove(&m_move, frame, dt);
    m_move.m_velocity = RwV3d{0.0f, 0.0f, 0.0f};
    m_move.m_angularVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    m_body.velocity = m_body.angularVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    m_displayBody = m_body;
    if (frame) {
        const RwMatrix* m = RwFrameGetMatrix(frame);
        RwMatrix bone = *m;
        RpHAnimHierarchy* h = m_anim ? m_anim->Hierarchy() : nullptr;
        // The orientation comes from the posed root bone, because an animation can turn the model
        // without turning its frame. An index outside the hierarchy falls back to the frame's
        // matrix, and the position is the frame's in both cases.
        if (h && m_rootBone >= 0 && m_rootBone < h->numNodes && h->pMatrixArray) bone = h->pMatrixArray[m_rootBone];
        m_body.matrix = bone;
        m_body.matrix.pos = m->pos;
        // For a unit quaternion the inverse is just the negated vector part, so change is the
        // rotation from the old frame to the new one.
        Quat q1{0.0f, 0.0f, 0.0f, 1.0f}, inv{-q0.x, -q0.y, -q0.z, q0.w}, change;
        QuatFromMatrix(&q1, m);
        QuatMultiply(&change, &q1, &inv);
        const float xyz = std::sqrt(change.x * change.x + change.y * change.y + change.z * change.z);
        // The vector part has the length of the sine of half the angle, and w is its cosine. A
        // turn of 10 degrees gives 0.0872 and 0.9962, and so 0.1745 radians. This is the turn of
        // one frame and is not divided by dt.
        m_body.angularVelocity.y = 2.0f * std::atan2(xyz, change.w);
        // With no frame time there is no speed to derive, so the velocity stays at the zero set
        // above instead of becoming infinite or NaN.
        if (dt > 0.0f) {
            m_body.velocity.x = (m->pos.x - before.x) / dt;
            m_body.velocity.y = (m->pos.y - before.y) / dt;
            m_body.velocity.z = (m->pos.z - before.z) / dt;
        }
    }
    UpdateWheelSpeeds();
    QueueShadow(this);
}

// --- Wheels and treads ---

void VehicleEntity::UpdateWheelSpeeds() {
    const RwV3d at = m_body.matrix.at;
    float s = std::sqrt(m_body.measuredVelocity.x * m_body.measuredVelocity.x +
                        m_body.measuredVelocity.z * m_body.measuredVelocity.z);
    // The measured speed is a length and has no sign. The velocity along the forward axis supplies
    // it, so wheels and treads run backwards in reverse.
    if (DotOf(m_body.velocity, at) < 0.0f) s = -s;
    const float base = s * kRadiansPerDegree * kWheelSpin;
    if (m_body.differential) {
        m_sideSpeed[0] = m_sideSpeed[1] = base;
    } else {
        // Sides may differ only without a differential. The sign is put back after fabs, so a
        // positive yaw rate speeds up side 0, the right tread, and slows side 1 by the same
        // amount, while a negative rate does the opposite.
        const float w = std::fabs(m_body.angularVelocity.y);
        const float sign = m_body.angularVelocity.y < 0.0f ? -1.0f : 1.0f;
        const float d = w * m_body.inverseMass * kTrackYawFactor * sign;
        m_sideSpeed[0] = base + d;
        m_sideSpeed[1] = base - d;
    }
    if (m_leftTread.atomic) ScrollTread(&m_leftTread, m_sideSpeed[1]);
    if (m_rightTread.atomic) ScrollTread(&m_rightTread, m_sideSpeed[0]);
}

void VehicleEntity::ScrollTread(VehicleTread* tread, float speed) {
    if (!tread) return;
    const float v = speed * kTreadScroll;
    // A NaN is dropped here because the offset is carried from frame to frame and would never
    // recover from one.
    if (!(v == v)) return;
    const float f = std::fabs(v) - std::floor(std::fabs(v));
    float offset = std::fmod(tread->uvOffset + (v >= 0.0f ? f : 1.0f - f), 1.0f);
    // fmod keeps the sign of its first argument, so an offset that was negative to begin with is
    // brought back into range.
    if (offset < 0.0f) offset += 1.0f;
    tread->uvOffset = offset;
}

// --- Render ---

namespace {

void ShowTread(VehicleTread& tread) {
    RpMaterial* m = tread.material;
    if (!tread.atomic || !m) return;
    // The animation is attached to the material the first time the tread is drawn. If none can be
    // made, the tread is drawn without scrolling and the next frame tries again.
    if (!m->uvAnim.anim) {
        RpUVAnim* anim = VTrack::Init();
        if (!anim) return;
        RpMaterialUVAnimSet(m, anim);
    }
    // The offset from ScrollTread is used as the animation's time, so the texture follows the
    // tread's travel and not the clock.
    m->uvAnim.time = tread.uvOffset;
    RpMaterialUVAnimApplyUpdate(m);
}

}  // namespace

int VehicleEntity::Render(RwCamera* camera) {
    ShowTread(m_leftTread);
    ShowTread(m_rightTread);
    // The clipping mode is switched on for this vehicle alone and must be switched off again after
    // the draw, or it would stay on for whatever is drawn next.
    SelectTrueClipping(1);
    const int drawn = GameEntity::Render(camera);
    SelectTrueClipping(0);
    return drawn;
}

// --- Engine sounds ---

namespace {

void StopEngineVoice(VehicleEntity* v) {
    if (v->m_engineVoice) GetLevelSound().StopVoice(v->m_engineVoice);
    // Zero means no voice. Clearing the handle keeps a later call from stopping a voice that this
    // vehicle no longer holds.
    v->m_engineVoice = 0;
}

}  // namespace

// Two flags record what the engine is doing: m_moving follows the throttle, and m_turning marks
// steering on the spot. Sounds start only when a flag changes. The controls must still hold this
// frame's values, so PostUpdate calls this before it zeroes them.
void VehicleEntity::UpdateEngineSound() {
    const float throttle = std::fabs(m_body.throttle);
    const float steering = std::fabs(m_body.steering);
    if (!m_moving) {
        if (throttle > kSoundDeadZone) {
            m_moving = 1;
            PlayCrewSound(VehicleSoundSet::eStartMoving);
            PlayCrewSound(VehicleSoundSet::eGearChange);
            StopEngineVoice(this);
            // No slope state equals -1, so this forces UpdateSlopeSound to start a driving voice
            // even if the slope is the same as last time.
            m_slopeState = -1;
            UpdateSlopeSound();
        }
    } else if (throttle < kSoundDeadZone) {
        m_moving = 0;
        PlayCrewSound(VehicleSoundSet::eStopMoving);
        PlayCrewSound(VehicleSoundSet::eGearChange);
        StopEngineVoice(this);
        m_slopeState = -1;
        m_engineVoice = PlayCrewSound(VehicleSoundSet::eEngineIdle);
    } else {
        UpdateSlopeSound();
    }
    // This is tested after the throttle block so that it sees the new m_moving. Steering on the
    // spot uses the driving voice, just as moving does.
    if (!m_moving && !m_turning && steering > kSoundDeadZone) {
        m_turning = 1;
        PlayCrewSound(VehicleSoundSet::eGearChange);
        StopEngineVoice(this);
        m_slopeState = -1;
        UpdateSlopeSound();
    }
    if (steering < kSoundDeadZone) {
        // Only a vehicle standing still goes back to the idle voice when the steering is released.
        // One that is moving keeps its driving voice and just drops the flag.
        if (!m_moving && m_turning) {
            StopEngineVoice(this);
            PlayCrewSound(VehicleSoundSet::eGearChange);
            m_engineVoice = PlayCrewSound(VehicleSoundSet::eEngineIdle);
            m_slopeState = -1;
        }
        m_turning = 0;
    }
}

void VehicleEntity::UpdateSlopeSound() {
    const RwMatrix* m = GetRootLTM();
    const float t = m ? m->right.y : 0.0f;
    // The height of the right axis picks one of three driving sounds: -0.4 gives 0, 0.1 gives 1
    // and 0.4 gives 2. Without a matrix the vehicle counts as level and gets 1.
    const std::int16_t state = t < -kSlopeSine ? 0 : t < kSlopeSine ? 1 : 2;
    // Leaving early while the state holds lets the running voice play on. Otherwise it would be
    // cut and started again on every frame.
    if (state == m_slopeState) return;
    StopEngineVoice(this);
    m_slopeState = state;
    m_engineVoice = PlayCrewSoundIndexed(VehicleSoundSet::eDriving, static_cast<std::uint32_t>(state));
    PlayCrewSound(VehicleSoundSet::eGearChange);
}

// --- PostUpdate ---

void VehicleEntity::PlaceMountedWeapon() {
    GameEntity* weapon = EntityFromHandle(&m_mountedWeapon);
    RwFrame* weaponFrame = weapon ? weapon->GetRootFrame() : nullptr;
    if (!weaponFrame) return;
    VehicleTrigger* t = CreatingTrigger();
    // The remainder of a negative number is negative in C++, so 10 is added and the remainder
    // taken again. An attach value of 12 gives 2 and -3 gives 7, so the tag offset is always
    // between 0 and 9.
    const int n = t ? ((t->mountedWeaponAttach % 10) + 10) % 10 : 0;
    RwMatrix mount{};
    RpClump* clump = m_renderClump.Get();
    if (!clump || !AttachPointGetMatrix(clump, &mount, kMountTagBase + static_cast<std::uint32_t>(n), 0)) {
        // If the vehicle's model lacks the mount tag, the weapon is placed at the vehicle's own
        // root instead.
        const RwMatrix* m = GetRootLTM();
        if (!m) return;
        mount = *m;
    }
    // The weapon's own mount point, in the weapon's space: taken from where
    // the weapon stands now, before it moves.
    RwV3d o{0.0f, 0.0f, 0.0f};
    RwMatrix point{}, toWeapon;
    RpClump* weaponClump = weapon->m_renderClump.Get();
    const bool hasPoint = weaponClump && AttachPointGetMatrix(weaponClump, &point, kWeaponMountTag, 1) &&
                          RwMatrixInvert(&toWeapon, RwFrameGetLTM(RpClumpGetFrame(weaponClump)));
    // Without a mount point or an invertible matrix the offset stays zero, and the weapon's origin
    // then sits right on the mount.
    if (hasPoint) RwV3dTransformPoint(&o, &point.pos, &toWeapon);
    RwMatrix* wm = RwFrameGetMatrix(weaponFrame);
    *wm = mount;
    // The weapon's mount point sits on the vehicle's: move the weapon back
    // by the point's offset, in the mount's axes.
    wm->pos.x -= o.x * mount.right.x + o.y * mount.up.x + o.z * mount.at.x;
    wm->pos.y -= o.x * mount.right.y + o.y * mount.up.y + o.z * mount.at.y;
    wm->pos.z -= o.x * mount.right.z + o.y * mount.up.z + o.z * mount.at.z;
    RwFrameUpdateObjects(weaponFrame);
}

// Several steps depend on this order. The sound and the travel direction read the throttle before
// it is cleared, the look-ahead point is set before the scan that uses it, and UpdateCoverPoints
// marks points usable before ScanSurroundings takes some away again.
void VehicleEntity::PostUpdate(float dt) {
    GameEntity::PostUpdate(dt);
    UpdateEngineSound();
    RwV3d direction, heading;
    GetTravelDirection(&direction, &heading);
    const RwV3d* p = GetPosition();
    const RwV3d pos = p ? *p : RwV3d{0.0f, 0.0f, 0.0f};
    // Without a frame time the look-ahead keeps to the vehicle's own reach.
    const float reach = m_radius + kLookAheadMargin + (dt > 0.0f ? kLookAheadTerm / dt : 0.0f);
    // A vehicle at rest has a zero direction, so the look-ahead point falls on the vehicle itself.
    // ScanSurroundings and IsThreatening take that to mean that nobody is in its way.
    m_lookAhead = RwV3d{pos.x + direction.x * reach, pos.y + direction.y * reach, pos.z + direction.z * reach};
    UpdateCoverPoints();
    ScanSurroundings(&heading, dt);
    m_body.throttle = 0.0f;
    m_body.steering = 0.0f;
    PlaceMountedWeapon();
    m_ai.LatchTarget();
    BlockNodesNear();
    // The seated player's tank views are the tank's; a plain vehicle's view
    // 0 does nothing here.
}

// The direction is where the vehicle is really going, zero at rest. The heading is where it should
// be taken to be going, and falls back to the flattened forward axis, so it can be used for a
// standing vehicle too.
void VehicleEntity::GetTravelDirection(RwV3d* outDirection, RwV3d* outHeading) {
    RwV3d v{m_body.velocity.x, 0.0f, m_body.velocity.z};
    const RwV3d flatAt = FlatUnit(m_body.matrix.at);
    RwV3d direction{0.0f, 0.0f, 0.0f}, heading = flatAt;
    // The z test is on the signed value, as it always was.
    if (std::fabs(v.x) > 0.01f || v.z > 0.01f) {
        direction = UnitOf(v);
        const float local = DotOf(direction, m_body.matrix.at);
        const float t = m_body.throttle;
        // The motion counts as the heading when the throttle pushes the same way, or when the
        // brake is off. A vehicle rolling backwards with forward throttle and the brake on keeps
        // its forward axis as the heading.
        if ((local < 0.0f && t < 0.0f) || (local >= 0.0f && t > 0.0f) || m_body.brake == 0) heading = direction;
    }
    if (outDirection) *outDirection = direction;
    if (outHeading) *outHeading = heading;
}

// --- Awareness ---

namespace {

// This only takes the usable flag away. UpdateCoverPoints gives it back on a later frame if the
// way to the point is clear.
void ClearUsable(VehicleEntity* v, const std::uint32_t* tags, int count) {
    for (VehicleCoverPoint& c : v->m_coverPoints)
        for (int i = 0; i < count; ++i)
            if (c.tag == tags[i]) c.flags &= ~VehicleCoverPoint::eUsable;
}

constexpr std::uint32_t kFrontTags[4] = {VehicleTag("1LFC"), VehicleTag("2LFC"), VehicleTag("1RFC"),
                                         VehicleTag("2RFC")};
constexpr std::uint32_t kRearTags[4] = {VehicleTag("1LBC"), VehicleTag("2LBC"), VehicleTag("1RBC"),
                                        VehicleTag("2RBC")};

// The six tags of a side: its letter in second place.
void ClearSide(VehicleEntity* v, char side) {
    for (VehicleCoverPoint& c : v->m_coverPoints)
        if (static_cast<char>((c.tag >> 16) & 0xFF) == side) c.flags &= ~VehicleCoverPoint::eUsable;
}

// The band is at least 250 high: a half height of 100 gives 200 and so uses 250, while 150 gives
// 300. An entity without a position counts as outside.
bool InHeightBand(GameEntity* self, GameEntity* other) {
    const RwV3d* a = PositionOf(self);
    const RwV3d* b = PositionOf(other);
    if (!a || !b) return false;
    const float band = std::max(self->m_halfHeight * 2.0f, kHeightBand);
    return std::fabs(b->y - a->y) <= band;
}

}  // namespace

void VehicleEntity::ScanSurroundings(const RwV3d* heading, float dt) {
    (void)dt;
    const RwV3d* p = GetPosition();
    if (!p) return;
    const RwV3d pos = *p;
    RwV3d direction = Minus(m_lookAhead, pos);
    const bool still = std::fabs(direction.x) <= 0.01f && std::fabs(direction.y) <= 0.01f &&
                       std::fabs(direction.z) <= 0.01f;
    direction = still ? RwV3d{0.0f, 0.0f, 0.0f} : UnitOf(direction);
    const float D = DistanceSquared(&pos, &m_lookAhead);
    // The old state is kept before the reset for two uses: IsBlockedBy widens its range with it,
    // and the end of the scan compares it with the new state to send messages only on a change.
    const int wasBlocked = m_ai.m_pathBlocked;
    m_ai.m_pathBlocked = 0;
    GameEntity* driver = EntityFromHandle(&m_driver);
    const RwV3d at = m_body.matrix.at, right = m_body.matrix.right;
    for (int slot = 0; slot < AIEntityTable::kSlots; ++slot) {
        GameEntity* other = AIEntityTable::Get(slot);
        // The vehicle itself, its driver and anyone seated in a vehicle are skipped. Passengers
        // would otherwise count as obstacles or be warned of a vehicle they ride in.
        if (!other || other == this || other == driver || other->GetVehicle()) continue;
        const RwV3d* op = PositionOf(other);
        if (!op) continue;
        const std::uint32_t kind = other->KindWord();
        // Cover points around the vehicle that another vehicle crowds.
        if (m_hasCoverPoints && (kind & 0x40080u)) {
            RwV3d d{op->x - pos.x, 0.0f, op->z - pos.z};
            const float L = LengthOf(d);
            const RwV3d u = UnitOf(d);
            const float c = DotOf(u, at);
            // The cosine of the bearing picks the area: from 0.66 up is the front, about 49
            // degrees to either side, and -0.5 or less is the rear. With a cover half length of
            // 300, another vehicle of radius 150 ahead clears the front points from nearer than
            // 650.
            if (c >= kCoverFront || c <= kCoverRear) {
                if (L < m_coverHalfLength + kCoverLengthMargin + other->m_radius)
                    ClearUsable(this, c >= kCoverFront ? kFrontTags : kRearTags, 4);
            } else if (L < m_coverHalfWidth + kCoverWidthMargin + other->m_radius) {
                ClearSide(this, DotOf(u, right) > 0.0f ? 'L' : 'R');
            }
        }
        AIData* otherAI = other->GetAIController();
        const bool bit38 = otherAI && otherAI->StateBit(38);
        const bool friendlyPlayer = (kind & eKindPlayer) && Side() == other->Side();
        if (!m_ai.StateBit(61) && (friendlyPlayer || (kind & 0x40080u) || bit38)) {
            if (IsBlockedBy(other, wasBlocked, heading, nullptr)) {
                m_ai.m_pathBlocked = 1;
                // An entity that blocks the path is done with here and gets no alert as well.
                continue;
            }
        }
        if (bit38) continue;
        SoldierEntity* soldier = other->AsSoldierEntity();
        if (!soldier) continue;
        // With bit 41 set and the soldier already in cover, the alert is not sent.
        if (otherAI && otherAI->StateBit(41) && otherAI->IsInCover()) continue;
        if (IsThreatening(other, &direction, &D)) {
            // The handle is stored before the message goes out, so a handler that looks for the
            // threatening vehicle finds this one.
            StoreEntityHandle(&soldier->m_threateningTank, this);
            const float dist = D;
            std::uint32_t arg;
            // Message arguments are 32-bit words, so the float's bits are copied and not
            // converted; the receiver must read them back as a float. The value is the squared
            // distance to the look-ahead point, not the distance to the soldier.
            std::memcpy(&arg, &dist, sizeof arg);
            PostToEntity(soldier, "TankAlert", &arg, 1);
        }
    }
    if (GetAIObject()) {
        // Messages mark changes only. A path blocked for ten frames in a row sends one message at
        // the start and one when it clears.
        if (m_ai.m_pathBlocked && !wasBlocked) PostToEntity(this, "Vehicle_PathBlocked", nullptr, 0);
        if (!m_ai.m_pathBlocked && wasBlocked) PostToEntity(this, "Vehicle_PathUnBlocked", nullptr, 0);
    }
}

// The cheap tests come first and the collision sweep last. A target is threatened if it is nearer
// than the look-ahead point, within the height band, inside the cone around the direction of
// travel, and the sweep towards the vehicle finds nothing in between.
int VehicleEntity::IsThreatening(GameEntity* target, const RwV3d* direction, const float* distanceSquared) {
    const RwV3d* p = GetPosition();
    const RwV3d* tp = PositionOf(target);
    if (!p || !tp) return 0;
    RwV3d dir;
    if (direction) {
        dir = *direction;
    } else {
        dir = UnitOf(Minus(m_lookAhead, *p));
    }
    if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f) return 0;
    // Both distances stay squared, which gives the same answer without a square root. A caller
    // that passes its own value must square it too.
    const float D = distanceSquared ? *distanceSquared : DistanceSquared(p, &m_lookAhead);
    if (!(DistanceSquared(p, tp) < D)) return 0;
    if (!InHeightBand(this, target)) return 0;
    const RwV3d toTarget = FlatUnit(Minus(*tp, *p));
    if (DotOf(dir, toTarget) <= kThreatCone) return 0;
    const RwV3d from{tp->x, tp->y + kThreatLineHeight, tp->z};
    const RwV3d to{p->x, p->y + kThreatLineHeight, p->z};
    float fraction = 1.0f;
    return GameEntity::MovingSphereTest(this, &from, &to, target, &fraction, m_queryMask) ? 0 : 1;
}

// The other entity blocks when it is within range, in the height band and within about 26 degrees
// of the heading. Null arguments make the method work out heading and range by itself.
int VehicleEntity::IsBlockedBy(GameEntity* other, int wasBlocked, const RwV3d* heading, const float* range) {
    const RwV3d* p = GetPosition();
    const RwV3d* op = PositionOf(other);
    if (!p || !op) return 0;
    RwV3d h;
    if (heading) {
        h = *heading;
    } else {
        RwV3d d;
        GetTravelDirection(&d, &h);
    }
    const RwV3d toOther = FlatUnit(Minus(*op, *p));
    float R;
    if (range) {
        R = *range;
    } else {
        AIData* otherAI = other->GetAIController();
        if ((other->KindWord() & eKindPlayer) || (otherAI && otherAI->StateBit(38))) {
            R = m_radius + kLookAheadMargin;
        } else {
            R = m_radius * 2.0f + other->m_radius;
            const float c = DotOf(toOther, FlatUnit(m_body.matrix.at));
            const float own = m_hasCoverPoints && m_coverHalfLength > m_radius ? m_coverHalfLength : 0.0f;
            float theirs = 0.0f;
            if (VehicleEntity* ov = other->AsVehicleEntity(); ov && ov->AreCoverPointsEnabled() &&
                                                              ov->GetCoverHalfLength() > other->m_radius)
                theirs = ov->GetCoverHalfLength();
            if (own != 0.0f && theirs == 0.0f && c > kLengthCone)
                R = std::max(R, own + other->m_radius + kLookAheadMargin);
            if (theirs != 0.0f && c < -kLengthCone) R = std::max(R, theirs + m_radius + kLookAheadMargin);
        }
    }
    // A path that is already blocked needs 250 units more to clear. Without this gap, an entity
    // moving about at the edge of the range would switch the state and its messages on and off.
    if (wasBlocked) R += kHeightBand;
    if (!(DistanceSquared(p, op) < R * R)) return 0;
    if (!InHeightBand(this, other)) return 0;
    return DotOf(h, toOther) > kBlockCone ? 1 : 0;
}

// This renews each cover point's position and direction from the posed model and marks it usable
// unless world geometry lies between it and the vehicle. It has to come before the scan, which
// only removes the flag.
void VehicleEntity::UpdateCoverPoints() {
    if (!m_hasCoverPoints) return;
    RpClump* clump = m_renderClump.Get();
    const RwV3d* p = GetPosition();
    if (!clump || !p) return;
    const RwV3d from{p->x, p->y + kCoverLineHeight, p->z};
    for (VehicleCoverPoint& c : m_coverPoints) {
        if (!(c.flags & VehicleCoverPoint::eEnabled) || !c.attach) continue;
        RwMatrix m{};
        // A point whose tag is not found keeps its last position and flags.
        if (!AttachPointGetMatrix(clump, &m, c.tag, 0)) continue;
        c.position = m.pos;
        c.direction = m.at;
        RwLine line{from, RwV3d{m.pos.x, m.pos.y + kCoverLineHeight, m.pos.z}};
        bool blocked = false;
        // The level can be spread over several loaded sections, so each slot's collision world is
        // tried until one reports a hit.
        for (int slot = 0; slot < kSectionSlots && !blocked; ++slot) {
            RpWorld* world = SlotCollisionWorld(slot);
            if (!world) continue;
            SegmentHit hit;
            blocked = WorldCollisionQuery(world, &line, &hit, 0, 0, eSurfaceSkipIfAny);
        }
        if (blocked)
            c.flags &= ~VehicleCoverPoint::eUsable;
        else
            c.flags |= VehicleCoverPoint::eUsable;
    }
    const float s = GetSignedSpeed(&m_body);
    for (int i = 0; i < kCoverPoints; ++i) {
        // Points at the end the vehicle is driving towards are not usable. At a speed of 5 the
        // first four are cleared, at -5 those from index 8 on, and between -3 and 3 none are.
        if ((i < 4 && s > 3.0f) || (i >= 8 && s < -3.0f)) m_coverPoints[i].flags &= ~VehicleCoverPoint::eUsable;
    }
}

void VehicleEntity::BlockNodesNear() {
    // The block lasts for a set number of frames and is asked for again in every PostUpdate, so
    // nothing has to release the nodes when the vehicle drives off.
    PathGraph::BlockNodesNear(GetPosition(), m_radius, kNodeBlockFrames);
}

// --- Head, target and gun points ---

namespace {

// Finds a bone by its id in the current pose. On failure the output is left alone, so callers can
// go on to their fallback.
bool PoseBone(GameEntity* e, int id, RwMatrix* out) {
    if (!e->HasState(eEntityScanned)) return false;
    RpClump* clump = e->m_renderClump.Get();
    RpHAnimHierarchy* h = clump ? ClumpGetAnimHierarchy(clump) : nullptr;
    if (!h || !h->pMatrixArray) return false;
    const int index = RpHAnimIDGetIndex(h, id);
    if (index < 0 || index >= h->numNodes) return false;
    *out = h->pMatrixArray[index];
    return true;
}

// Like PoseBone, but for a node index that is already known. A negative index means that the model
// has no such bone.
bool PoseBoneIndex(GameEntity* e, int index, RwMatrix* out) {
    if (!e->HasState(eEntityScanned) || index < 0) return false;
    RpClump* clump = e->m_renderClump.Get();
    RpHAnimHierarchy* h = clump ? ClumpGetAnimHierarchy(clump) : nullptr;
    if (!h || !h->pMatrixArray || index >= h->numNodes) return false;
    *out = h->pMatrixArray[index];
    return true;
}

}  // namespace

// Without a head bone, a point 150 above the root is used. If there is no root matrix either, the
// output is not written, so the caller should fill it first.
void VehicleEntity::GetHeadMatrix(RwMatrix* out) {
    if (!out || PoseBone(this, 2, out)) return;
    if (const RwMatrix* m = GetRootLTM()) {
        *out = *m;
        out->pos.y += 150.0f;
    }
}

void VehicleEntity::GetHeadPosition(RwV3d* out) {
    if (!out) return;
    RwMatrix m{};
    // GetHeadMatrix may leave its output alone, so an identity matrix is put in first and the
    // position is then zero, not garbage.
    MatrixIdentity(&m, nullptr);
    GetHeadMatrix(&m);
    *out = m.pos;
}

int VehicleEntity::GetTargetPoint(RwV3d* out, GameEntity*) {
    if (!out) return 0;
    RwMatrix m{};
    if (PoseBoneIndex(this, m_bodyBone, &m)) {
        *out = m.pos;
    } else if (const RwV3d* p = GetPosition()) {
        *out = *p;
    }
    out->y += m_halfHeight;
    return 1;
}

// Without the gun bone, the root matrix is used, raised by the vehicle's full height.
void VehicleEntity::GetGunMatrix(RwMatrix* out) {
    if (!out || PoseBone(this, 160, out)) return;
    if (const RwMatrix* m = GetRootLTM()) {
        *out = *m;
        out->pos.y += m_halfHeight * 2.0f;
    }
}

// --- Placement ---

namespace {

// The shown body and the frame take the simulated body's placement.
void SyncFrameToBody(VehicleEntity* v) {
    v->m_displayBody.matrix = v->m_body.matrix;
    if (RwFrame* frame = v->GetRootFrame()) {
        *RwFrameGetMatrix(frame) = v->m_body.matrix;
        RwFrameUpdateObjects(frame);
    }
}

}  // namespace

void VehicleEntity::SetPosition(const RwV3d* point) {
    if (!point) return;
    m_body.matrix.pos = *point;
    SyncFrameToBody(this);
}

void VehicleEntity::SetRotation(const float q[4]) {
    if (!q) return;
    const Quat quat{q[0], q[1], q[2], q[3]};
    const RwV3d pos = m_body.matrix.pos;
    MatrixFromQuat(&m_body.matrix, &quat);
    // The position is saved beforehand and written back, so only the rotation changes whatever the
    // conversion does to the rest of the matrix.
    m_body.matrix.pos = pos;
    SyncFrameToBody(this);
}

void VehicleEntity::LookAt(const RwV3d* point) {
    if (!point) return;
    const RwV3d d = Minus(*point, m_body.matrix.pos);
    SetFacing(&d);
}

void VehicleEntity::SetFacing(const RwV3d* direction) {
    // A direction this short has no usable heading, so the vehicle keeps the one it has. LookAt
    // with the vehicle's own position ends up here.
    if (!direction || LengthOf(*direction) < 0.0001f) return;
    const RwV3d pos = m_body.matrix.pos;
    MatrixFromAtVector(&m_body.matrix, &pos, direction);
    m_body.matrix.pos = pos;
    SyncFrameToBody(this);
}

// --- Animation events ---

int VehicleEntity::OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) {
    if (!m_anim) return 0;
    if (event != 1) return GameEntity::OnAnimationEvent(event, data, key);
    // The performance ends as for any entity; the driving layer starts
    // again at the next PreUpdate unless the ending pushed a layer.
    const int layers = m_anim->LayerCount();
    const int result = GameEntity::OnAnimationEvent(event, data, key);
    if (m_anim->LayerCount() == layers) m_drivePlay = 0;
    return result;
}
