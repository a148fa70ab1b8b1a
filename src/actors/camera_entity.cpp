/*
 * Drives the level camera through an entity with a frame, a collision sphere and script objects of
 * its own. The mode decides which way poses flow: following the owner copies the level camera into
 * the entity, while gliding, riding a spline or sitting on a bone of the owner writes the level
 * camera. Update handles the modes except the bone, which PostUpdate applies before adding shake
 * and field of view, so these land on the finished pose. The owner is held as a handle and may
 * vanish at any time, so it is looked up at each use. Scripts learn of arrivals through posted
 * messages.
 */
#include "actors/camera_entity.h"

#include "actors/vehicle_entity.h"
#include "core/math_routines.h"
#include "framework/camera_setup.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "framework/rw_object_plugins.h"
#include "framework/level_sections.h"
#include "input/camera_shaker.h"
#include "levelobjects/player_trigger.h"
#include "levelobjects/spline_path.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/animation/anim_object.h"
#include "world/banks/model_helpers.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <new>

using namespace rwmath;

namespace {

const EntityClassSizeRegistrar g_size("CameraEntity", CameraEntity::kConsoleSize, sizeof(CameraEntity));

constexpr std::uint32_t kCameraFlagsLow = 0x14;
constexpr std::uint32_t kCameraCollisionMask = 64;
constexpr int kFlag2Camera = 53;
constexpr int kFlag2OwnBone = 49;
// Both must hold for a glide to count as arrived: closer than 10 units, and looking within about
// 26 degrees of the goal, whose cosine is 0.9.
constexpr float kArrivalDistance = 10.0f;
constexpr float kArrivalFacing = 0.9f;
// The bone of the owner's hierarchy the camera's own animation moves.
constexpr int kCameraBoneId = 151;
constexpr int kCameraAnimKind = 1;

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

RwFrame* LevelCameraFrame() {
    RwCamera* camera = GetLevelCamera();
    return camera ? RwCameraGetFrame(camera) : nullptr;
}

// -A..A from the engine's random source.
float RandomSpread(float a) {
    // The low 16 bits map 0 to -a and 65535 to a, both ends included.
    const float unit = static_cast<float>(RpRandom() & 0xFFFF) / 65535.0f;
    return (unit * 2.0f - 1.0f) * a;
}

}  // namespace

CameraEntity* CameraEntity::Create(const RwV3d& position, PlayerEntity* owner, float radius) {
    void* memory = GameEntity::Allocate(kConsoleSize, 0, 0);
    if (!memory) return nullptr;
    return new (memory) CameraEntity(position, owner, radius);
}

CameraEntity* CameraEntity::Of(GameEntity* entity) {
    // Only the bits under the mask identify the kind, so the others may differ without the cast
    // being refused.
    if (!entity || (entity->KindWord() & 0x3FFFFF0u) != kKind) return nullptr;
    return static_cast<CameraEntity*>(entity);
}

CameraEntity::CameraEntity(const RwV3d& position, PlayerEntity* owner, float radius) {
    // Cleared first because Init stores a handle only when there is an owner. The trigger must be
    // bound before Init, which reads the camera's class and task from it.
    m_owner = 0;
    if (owner) BindToTrigger(owner->m_triggerRef.Get());
    Init(position, owner, radius);
}

CameraEntity::~CameraEntity() { Shutdown(); }

PlayerEntity* CameraEntity::Owner() const {
    GameEntity* e = EntityFromHandleValue(m_owner);
    return e ? e->AsPlayerEntity() : nullptr;
}

void CameraEntity::Init(const RwV3d& position, PlayerEntity* owner, float radius) {
    if (owner) StoreEntityHandle(&m_owner, owner);
    // Also the mark of a live camera: Shutdown does nothing once it is cleared.
    m_hasModel = 1;
    m_halfHeight = m_radius = radius;
    m_stepHeight = radius / 2.0f;
    SetFlag2(kFlag2Camera, true);
    m_flags = kCameraFlagsLow | (static_cast<std::uint64_t>(kKind) << 32);
    m_queryMask = kCameraCollisionMask;
    m_move.m_damping = RwV3d{-1.0f, 0.0f, 0.0f};
    m_move.m_angularDamping = RwV3d{-1.0f, 0.0f, 0.0f};
    AddToList(this, eListCameras);

    if (RwFrame* frame = RwFrameCreate()) {
        // A frame without game data cannot serve as the root and is destroyed here. The camera
        // then exists without a frame, which is why the methods below test GetRootFrame.
        if (FrameGameData(frame)) {
            m_rootFrameRef.Set(frame);
            m_rootFrameRef.SetOwner(this);
        } else {
            RwFrameDestroy(frame);
        }
    }
    // The collision atomic: a sphere of the radius on the entity's frame.
    if (RwFrame* frame = GetRootFrame()) {
        RpAtomic* atomic = RpAtomicCreate();
        RwFrame* child = atomic ? RwFrameCreate() : nullptr;
        // Without a frame to sit on, the atomic would have no holder, so it goes at once.
        if (atomic && !child) RpAtomicDestroy(atomic);
        if (child) {
            RpAtomicSetFrame(atomic, child);
            RwFrameAddChild(frame, child);
            AtomicSetCollisionFlags(atomic, 4);
            const RwSphere sphere{RwV3d{0.0f, 0.0f, 0.0f}, radius};
            RpAtomicSetBoundingSphere(atomic, &sphere);
            m_collisionAtomic.Set(atomic);
            m_collisionAtomic.SetOwner(this);
            SectionsPlaceAtomic(atomic);
        }
    }
    m_contact = 0;
    m_shakeAmplitude = m_shakeTime = m_shakeDecay = 0.0f;

    // Its script objects, from the owner trigger's camera class and task.
    PlayerTrigger* trigger = PlayerTrigger::Of(m_triggerRef.Get());
    // Without a trigger both ids are empty, and the script object is still asked for.
    m_aiObject = CreateEntityAIObject(this, trigger ? trigger->m_cameraClassId : GodID{},
                                      trigger ? trigger->m_cameraTaskId : GodID{});
    if (trigger && !trigger->m_cameraObjectId.IsNone()) BindNamedObject(trigger->m_cameraObjectId, this, 2);
    // Its own animation plays on the owner's hierarchy.
    if (TakePrimaryAnimObject(this, kCameraAnimKind, false)) AttachOwnerHierarchy();
    m_pObject = CreateEntityPObject(this, 4);

    for (std::int16_t& v : m_sceneValues) v = 0;
    m_flagsBytes[0] = m_flagsBytes[1] = 1;
    m_levelCamera = GetLevelCamera();
    // Saves the mode held before this one, as SetMode does.
    m_previousMode = m_mode;
    m_mode = eFollowOwner;
    // A new camera starts from the local player's view as on foot.
    VehicleEntity::RestorePlayerView();
    m_speed = 0.02f;
    m_alignRight = RwV3d{1.0f, 0.0f, 0.0f};
    m_alignUp = RwV3d{0.0f, 1.0f, 0.0f};
    m_alignAt = RwV3d{0.0f, 0.0f, 1.0f};
    m_alignPosition = RwV3d{0.0f, 0.0f, 0.0f};
    m_spline = nullptr;
    m_splineParam = 0.0f;
    g_cameraShaker.Reset();
    // Last, because the position needs the root frame made above.
    SetPosition(&position);
}

void CameraEntity::Shutdown() {
    // Runs once, though both an explicit call and the destructor lead here. Clearing the flag
    // first also stops a nested call.
    if (!m_hasModel) return;
    m_hasModel = 0;
    // Whichever goes first, the owner keeps no camera that has gone.
    if (PlayerEntity* owner = Owner(); owner && owner->m_cameraEntity == this) owner->m_cameraEntity = nullptr;
    m_collisionAtomic.Release();
    DestroyEntityAIObject(&m_aiObject);
    DestroyEntityPObject(&m_pObject);
    ReleasePrimaryAnimObject(this);
    // The frame goes before the model, which would let it go unreleased.
    m_rootFrameRef.Release();
    DestroyModel();
    // The owner's trigger made the player, not the camera: it hears of no
    // camera's end.
    m_triggerRef.Set(nullptr);
    GameEntity::Shutdown();
}

AIObject* CameraEntity::GetAIObject() { return EntityAIObjectOf(m_aiObject); }
PObject* CameraEntity::GetPObject() { return EntityPObjectOf(m_pObject); }

// The camera's sphere is all there is of it: a touch is a hit.
int CameraEntity::IntersectGeometry(RpAtomic*, RpIntersection*, MoveContext* context) {
    if (context) context->entityContact = 1;
    return 1;
}

void CameraEntity::SetSceneValue(int index, int value) {
    // There are six slots, 0 to 5, and any other index is ignored. The value is cut to 16 bits.
    if (index < 0 || index >= 6) return;
    m_sceneValues[index] = static_cast<std::int16_t>(value);
}

void CameraEntity::SetMode(int mode) {
    // The previous mode differs from the current one only until the end of the next PostUpdate,
    // which makes them equal again.
    m_previousMode = m_mode;
    m_mode = mode;
}

bool CameraEntity::Position(RwV3d* out) const {
    RwFrame* frame = GetRootFrame();
    if (!out || !frame) return false;
    *out = RwFrameGetLTM(frame)->pos;
    return true;
}

void CameraEntity::AlignToPoint(const RwMatrix& matrix) {
    RwFrame* frame = LevelCameraFrame();
    if (!frame) return;
    *RwFrameGetMatrix(frame) = matrix;
    // Tells the engine the matrix has changed. Without it the camera would keep using its old
    // world matrix.
    RwFrameUpdateObjects(frame);
}

void CameraEntity::SetAlignTarget(const RwMatrix& matrix) {
    m_alignRight = matrix.right;
    m_alignUp = matrix.up;
    m_alignAt = matrix.at;
    m_alignPosition = matrix.pos;
}

RpHAnimHierarchy* CameraEntity::AttachOwnerHierarchy() {
    if (!m_anim) return nullptr;
    // Attaches only while there is no hierarchy, so repeated calls are cheap and a late body is
    // picked up on a later one.
    if (!m_anim->Hierarchy()) {
        // The owner's body may be bound after its camera is made.
        PlayerEntity* owner = Owner();
        RpHAnimHierarchy* h = owner ? ClumpGetAnimHierarchy(owner->m_body.Get()) : nullptr;
        if (h) m_anim->AttachHierarchy(h);
    }
    return m_anim->Hierarchy();
}

bool CameraEntity::HeadBone(RwMatrix* out) {
    if (!out || m_mode != eOwnBone) return false;
    RpHAnimHierarchy* h = AttachOwnerHierarchy();
    // The matrix array and the bone can each be missing, and both cases end as -1.
    const int index = h && h->pMatrixArray ? RpHAnimIDGetIndex(h, kCameraBoneId) : -1;
    if (index < 0) return false;
    *out = h->pMatrixArray[index];
    // Such a hierarchy keeps its matrices relative to its parent frame, so they need that frame's
    // LTM to become world matrices. Otherwise the array entry is used as it is.
    if ((h->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) && h->parentFrame)
        RwMatrixMultiply(out, &h->pMatrixArray[index], RwFrameGetLTM(h->parentFrame));
    return true;
}

void CameraEntity::Shake(float amplitude, float time, float decay) {
    PlayerEntity* owner = Owner();
    // A zoomed owner gets at most 3, stored as 1.5 after the halving below.
    if (owner && owner->m_zoomed && amplitude > 3.0f) amplitude = 3.0f;
    // A shorter request than the one running is ignored, however strong.
    if (!(time > m_shakeTime)) return;
    m_shakeDecay = decay;
    m_shakeTime = time;
    m_shakeAmplitude = amplitude * 0.5f;
}

void CameraEntity::PostArrival(const char* message) {
    const EntityServices& s = GetEntityServices();
    // The message carries the game time as its one argument. With no message service set, nothing
    // is posted.
    const std::uint32_t arg = FloatArgument(GameTime);
    if (s.postMessage) s.postMessage(message, GetAIObject(), &arg, 1);
}

void CameraEntity::Glide(float dt) {
    SetFlag2(kFlag2OwnBone, false);
    RwFrame* frame = GetRootFrame();
    if (!frame) return;
    RwMatrix* m = RwFrameGetMatrix(frame);
    RwMatrix target;
    // Sets up the whole matrix before its four vectors are replaced.
    RwMatrixSetIdentity(&target);
    target.right = m_alignRight;
    target.up = m_alignUp;
    target.at = m_alignAt;
    target.pos = m_alignPosition;
    // A speed of exactly 1 is a cut: the goal is taken at once, whatever dt is.
    if (m_speed != 1.0f) {
        // A NaN speed stands still.
        float t = m_speed * dt;
        t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
        const RwV3d from = m->pos;
        Quat a, b, q;
        QuatFromMatrix(&a, m);
        QuatFromMatrix(&b, &target);
        QuatSlerp(&q, &a, &b, t);
        MatrixFromQuat(m, &q);
        // The position is set after MatrixFromQuat, from the copy saved before the matrix was
        // rewritten.
        m->pos = from + (m_alignPosition - from) * t;
        RwMatrixOrthoNormalize(m, m);
        RwFrameUpdateObjects(frame);
        // Nothing here ends the mode, so the message is posted on each update that finds the
        // camera near the goal.
        if (Length(m_alignPosition - m->pos) < kArrivalDistance && Dot(m->at, m_alignAt) >= kArrivalFacing)
            PostArrival("IHaveArrived");
    } else {
        *m = target;
        RwFrameUpdateObjects(frame);
        PostArrival("IHaveArrived");
    }
    // eGlide carries the level camera along, while eGlideOnly moves just the entity's own frame.
    if (m_mode == eGlide) AlignToPoint(*RwFrameGetLTM(frame));
}

void CameraEntity::RideSpline(float dt) {
    RpSpline* spline = m_spline ? m_spline->Spline() : nullptr;
    // Without a path, or when no position is found on it, the parameter does not advance and no
    // arrival is posted.
    if (!spline) return;
    RwV3d position, direction;
    if (!RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, m_splineParam, &position, &direction)) return;
    RwMatrix look;
    MatrixLookAt(&look, &position, &direction);
    AlignToPoint(look);
    // The parameter runs from 0 to 1 and advances after the pose is taken, so the ride begins
    // exactly at the start. At speed 0.02 and a dt of 1 it takes about 50 updates.
    m_splineParam += m_speed * dt;
    if (m_splineParam >= 1.0f) {
        // Back to the start, so the path is ridden again if the mode stays.
        m_splineParam = 0.0f;
        PostArrival("SplinePath_ArrivedATDestination");
    }
}

void CameraEntity::Update(float dt) {
    RwFrame* levelFrame = LevelCameraFrame();
    switch (m_mode) {
        case eFollowOwner: {
            PlayerEntity* owner = Owner();
            // Comes first, so that the level camera copied below already has this update's view.
            if (owner) owner->PlaceCamera();
            RwFrame* frame = GetRootFrame();
            if (owner && owner->m_state == PlayerEntity::eDead) {
                // With the owner dead the camera moves and collides as a body in the world. Once
                // it has touched something, the level camera takes its pose from the entity.
                SetState(eEntityWorldCollision | eEntityMoving);
                if (m_contact && levelFrame && frame) {
                    *RwFrameGetMatrix(levelFrame) = *RwFrameGetLTM(frame);
                    RwFrameUpdateObjects(levelFrame);
                }
            }
            if (frame && levelFrame) {
                RwMatrix* m = RwFrameGetMatrix(frame);
                const RwV3d kept = m->pos;
                *m = *RwFrameGetLTM(levelFrame);
                // After a contact the entity keeps its own position and takes only the
                // orientation, or the copy would undo where the collision left it.
                if (m_contact) m->pos = kept;
                RwFrameUpdateObjects(frame);
            }
            break;
        }
        case eGlide:
        case eGlideOnly: Glide(dt); break;
        case eSpline: RideSpline(dt); break;
        default: break;
    }
    if (levelFrame) {
        RwMatrix* m = RwFrameGetMatrix(levelFrame);
        // Removes the drift that repeated rotations leave in the matrix, in every mode.
        RwMatrixOrthoNormalize(m, m);
    }
    GameEntity::Update(dt);
}

void CameraEntity::PostUpdate(float dt) {
    if (m_mode == eOwnBone) {
        // Glide clears this flag again, so it stays set when the mode changes to one that does not
        // glide.
        SetFlag2(kFlag2OwnBone, true);
        RwMatrix bone;
        if (HeadBone(&bone)) AlignToPoint(bone);
    }
    RwFrame* frame = LevelCameraFrame();
    if (frame) {
        RwMatrix* m = RwFrameGetMatrix(frame);
        // Runs while both time and strength are left, so a shake ends with whichever is used up
        // first.
        if (m_shakeTime > 0.0f && m_shakeAmplitude > 0.0f) {
            const float a = m_shakeAmplitude;
            // One amplitude serves twice: as units of offset on each axis and as degrees of roll
            // about the view direction.
            m->pos = m->pos + RwV3d{RandomSpread(a), RandomSpread(a), RandomSpread(a)};
            const RwV3d axis = m->at;
            const RwV3d pos = m->pos;
            RwMatrixRotate(m, &axis, RandomSpread(a), rwCOMBINEPOSTCONCAT);
            // A post-concatenated rotation also swings the position about the origin, so the
            // position is put back.
            m->pos = pos;
            // The decay is taken off once per call, whatever dt is, while the time runs by dt. A
            // Shake amplitude of 6 is stored as 3, and a decay of 0.1 uses it up in about 30
            // calls.
            m_shakeAmplitude = std::max(0.0f, m_shakeAmplitude - m_shakeDecay);
            m_shakeTime -= dt;
        }
        g_cameraShaker.Update(m);
        // A field of view of 0 or less means none was set, and the camera keeps its own.
        if (m_levelCamera && m_fov > 0.0f) CameraSetFieldOfView(m_levelCamera, m_fov);
        RwFrameUpdateObjects(frame);
    }
    m_previousMode = m_mode;
}
