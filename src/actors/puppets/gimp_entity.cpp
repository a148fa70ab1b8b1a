/*
 * Runs a scripted puppet: a body with a separately animated head, an optional hat and an optional
 * weapon, all built from its creating trigger. Init builds the parts in dependency order and marks
 * the entity as failed when a needed one is missing, and Shutdown gives them back. Each frame
 * Update moves the puppet along its path or with its parent, then PostUpdate places the head, hat
 * and weapon on the new pose. Animation events switch faces, weapon, physics and attachment, and
 * some act on the parent vehicle. News for the scripts, such as an arrival, is posted through the
 * AI object.
 */
#include "actors/puppets/gimp_entity.h"

#include "actors/soldiers/character_faces.h"
#include "actors/soldiers/character_rig.h"
#include "actors/projectiles/projectile_services.h"
#include "actors/vehicles/tank_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "core/host_log.h"
#include "framework/game_clock.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "script/objects/ai_object.h"
#include "script/messaging/tavimessman.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/animation/attach_points.h"
#include "world/animation/entity_anim_services.h"
#include "world/banks/god_character_def.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"
#include "world/banks/render_parts.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// File-scope: the scripts' one switch for every puppet.
std::int32_t GimpEntity::s_hideAll = 0;

namespace {

// File-scope: registers the class's size with the pools at start-up.
const EntityClassSizeRegistrar g_size("GimpEntity", GimpEntity::kConsoleSize, sizeof(GimpEntity));

constexpr std::uint32_t kQueryMask = 0x241EF7;
constexpr std::uint32_t kKindGimp = 0x200000;
constexpr std::uint32_t kNamedObjectKind = 0x802;
constexpr std::uint32_t kPriorityCollision = 0x80000;
constexpr std::uint32_t kEntityBit20 = 0x100000;
constexpr int kBodyAnimKind = 1;
constexpr float kGravity = -2.0f;
constexpr int kBoneWeaponHand = 450;
constexpr int kBoneRoot = 1;
constexpr float kGroundProbe = 150.0f;

// Event words carry floats as raw bits, so they are copied over and not converted: 0x3F800000
// gives 1.0.
float AsFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

using CharacterRig::BoneMatrix;
using CharacterRig::SetFrameMatrix;

// Plays an animation on the head in a new layer.
void PlayOnHead(AnimObject* head, std::uint32_t key, float blendSeconds) {
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    // A missing head or an unknown key leaves the layers as they are, so the face already playing
    // goes on.
    if (!head || !FindAnimation(key, &clip, &events)) return;
    head->PushLayer(blendSeconds);
    head->Play(clip, key, 0, events, 0.0f, 1.0f, 1.0f);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

GimpEntity::GimpEntity() { RwMatrixSetIdentity(&m_splineMatrix); }

// Shutdown returns early for a puppet that was never initialised or is already shut down, so the
// head and hat are released here as well.
GimpEntity::~GimpEntity() {
    Shutdown();
    m_hat.Release(true);
    m_head.Release(true);
}

// Gives null when the trigger is gone or is of another class, so callers have to check the result.
GimpTrigger* GimpEntity::CreatingTrigger() const { return dynamic_cast<GimpTrigger*>(m_triggerRef.Get()); }

GimpEntity* GimpEntity::CreateFromTrigger(GimpTrigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = GameEntity::Allocate(kConsoleSize, (trigger->Flags() & kTriggerFlagMayEvict) ? 1 : 0,
                                        trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* gimp = new (memory) GimpEntity();
    gimp->Init(trigger);
    // The state bit decides, not Init's return value. Every failing exit of Init must therefore
    // set it, or a half-built puppet would be handed out.
    if (gimp->HasState(eEntityCreationFailed)) {
        GameEntity::Destroy(gimp, 0);
        return nullptr;
    }
    const RwV3d* p = gimp->GetPosition();
    HostLog("puppet: appears at (%.0f, %.0f, %.0f) for side %d\n", p ? p->x : 0.0f, p ? p->y : 0.0f,
            p ? p->z : 0.0f, gimp->Side());
    return gimp;
}

// Builds the puppet from its trigger and returns 1, or returns 0 with eEntityCreationFailed set.
// The steps depend on each other: models come before the animation controllers that drive them,
// and the AI object before the message posted at the end.
int GimpEntity::Init(GimpTrigger* t) {
    BindToTrigger(t);
    // Set before anything can fail, so that Shutdown takes its full path and releases whatever a
    // failed Init had already taken.
    m_initialised = 1;
    SetFlag2(eFlag2Secondary21, false);
    m_hitPoints = m_maxHitPoints = SoldierEntity::DamagePoints(t->HitPoints());
    RwMatrixSetIdentity(&m_splineMatrix);
    if (!t->ObjectId().IsNone()) BindNamedObject(t->ObjectId(), this, kNamedObjectKind);

    SetFlag2(eFlag2RangeCheck, t->HasFlag(GimpTrigger::kFlagRangeCheck));
    m_flags = 0x14u;
    SetKindWord(kKindGimp);
    m_queryMask = kQueryMask;
    if (t->CollisionPriority()) SetState(kPriorityCollision);

    // With no movement by speed, the animation moves the puppet and the path only supplies points
    // to head for.
    m_splineFlags = t->SplineBySpeed() == 0 ? kSplineByAnimation : 0;
    m_flying = 0;
    m_move.m_gravity = kGravity;
    m_groundMode = t->GroundMode();
    m_move.m_damping = RwV3d{-1.0f, -1.0f, -1.0f};
    m_move.m_friction = RwV3d{0.0f, 0.0f, 0.0f};
    m_move.m_maxSpeed = RwV3d{1000.0f, 1000.0f, 1000.0f};
    m_move.m_angularDamping = RwV3d{-1.0f, -1.0f, -1.0f};
    m_scriptWord = t->ScriptWord();
    m_attachedToParent = 0;
    m_parent = 0;
    m_splineDir = 1.0f;
    m_splineEnd = 1.0f;
    m_splineT = 0.0f;
    m_gotoPoint = RwV3d{0.0f, 0.0f, 0.0f};
    m_hatState = 0;
    SetState(kEntityBit20);

    GodCharacterDef* def = t->CharacterDef();
    GodClump* body = def ? def->GetModel0() : nullptr;
    GodClump* head = def ? def->GetModel1() : nullptr;
    // Body and head are both required. The hat is optional and is looked at later.
    if (!def || !body || !head) {
        // Which piece is missing: "GimpEntity::CharacterDef", "::BodyMesh"
        // or "::HeadMesh". Nothing is reported.
        GameEntity::EmptyInitHook();
        SetState(eEntityCreationFailed);
        // No script objects exist yet, so their handles are cleared before leaving, and Post finds
        // no AI object to send to.
        m_aiObject = m_pobject = 0;
        m_headAnimSpeed = m_bodyAnimSpeed = 1.0f;
        return 0;
    }

    m_aiObject = CreateEntityAIObject(this, t->ScriptClassId(), t->TaskAssetId());
    m_pobject = CreateEntityPObject(this, 1);
    m_sceneData = t->SceneData();
    m_performance[0] = PerformanceRecord{};
    m_performance[1] = PerformanceRecord{};
    SetPosture(0);

    CreateModel(body, 0, nullptr);
    m_hitTestMode = 1;
    if (RpClump* clump = head->GetClump()) {
        // The head is a clone, so posing it doesn't disturb the shared asset or another puppet's
        // head.
        m_head.Set(RpClumpClone(clump));
        m_head.SetOwner(this);
        CharacterFaces::BindHeadClump(m_head.Get());
    }
    if (GodClump* hat = def->GetModel2(); hat && hat->GetClump()) {
        m_hat.Set(RpClumpClone(hat->GetClump()));
        m_hat.SetOwner(this);
        // The hat is placed on its own, which takes a frame, so a clone that comes without one is
        // given one.
        if (RpClump* h = m_hat.Get(); h && !RpClumpGetFrame(h)) RpClumpSetFrame(h, RwFrameCreate());
    }
    // A half height of 90 around a centre 90 above the origin makes the body reach from 0 to 180.
    m_centreOffset = RwV3d{0.0f, 90.0f, 0.0f};
    m_halfHeight = 90.0f;
    m_radius = 60.0f;
    m_stepHeight = 33.0f;

    // No free controller for the body or the head fails the creation like
    // a missing asset.
    if (!TakePrimaryAnimObject(this, kBodyAnimKind, false)) {
        SetState(eEntityCreationFailed);
        return 0;
    }
    // The body's controller is already held at this point. If the head's fails, that one is given
    // back when the creator destroys the puppet.
    m_headAnim = CharacterRig::CreateHeadAnim(this, m_head.Get(), &m_headAnimHandle);
    if (!m_headAnim) {
        SetState(eEntityCreationFailed);
        return 0;
    }

    m_headAnimSpeed = 1.0f;
    m_bodyAnimSpeed = CharacterRig::BodyAnimSpeed(*def, &m_fixedSpeed);
    m_hatTag = CharacterRig::HatTag(*def, m_head.Get());
    CharacterRig::TakeHeadBoneOffsets(m_head.Get(), m_headBoneOffsets);
    m_idleFace = CharacterFaces::PlayIdleFace(m_headAnim);
    m_faceState = 0;

    SetFlag2(eFlag2HitBoxesBuilt, true);
    // The weapon index counts only in the range 0 to 127. Any other value leaves the puppet
    // unarmed.
    if (t->WeaponDef() >= 0 && t->WeaponDef() < 128) EquipWeapon(t->WeaponDef());
    // The kind sets the side bits, and bit 0 picks the list. Kind 3 gets bit 0 and joins the odd
    // list; kind 2 gets bit 1 and joins the even one. A kind outside 0 to 3 gets neither bit and
    // also ends on the even list. The bits are added to the kind word set above, so that must come
    // first.
    const int kind = static_cast<int>(def->values[0]);
    if (kind == 1 || kind == 3) SetKindWord(KindWord() | 1u);
    if (kind == 0 || kind == 2) SetKindWord(KindWord() | 2u);
    AddToList(this, (KindWord() & 1u) ? eListGimpsSideOdd : eListGimpsSideEven);

    const std::uint32_t delay = FloatArgument(t->DeletionDelay());
    Post("SetDeletionDelay", &delay, 1);
    // The goal starts at the puppet's own position, so without a path it has nowhere to go. A path
    // set below replaces it.
    if (const RwV3d* p = GetPosition()) m_gotoPoint = *p;
    if (!t->SplinePathId().IsNone())
        if (SplinePath* path = SplinePath::FromNamedObject(t->SplinePathId())) SetSplinePath(path);
    return 1;
}

void GimpEntity::EquipWeapon(int def) {
    m_weapon.Equip(this, def);
    m_weapon.AddModelToWorld();
}

int GimpEntity::CreateModel(GodClump* asset, int noCollision, int* sized) {
    const int made = GameEntity::CreateModel(asset, noCollision, sized);
    // The model's second atomic only meets collision tests, in a sphere of 100.
    if (RpAtomic* c = m_collisionAtomic.Get()) {
        RpAtomicSetFlags(c, rpATOMICCOLLISIONTEST);
        // The sphere is copied so that its centre stays and only the radius changes.
        RwSphere sphere = *RpAtomicGetBoundingSphere(c);
        sphere.radius = 100.0f;
        RpAtomicSetBoundingSphere(c, &sphere);
    }
    return made;
}

int GimpEntity::DestroyModel() { return GameEntity::DestroyModel(); }

void GimpEntity::Shutdown() {
    if (!m_initialised) {
        GameEntity::Shutdown();
        return;
    }
    // Cleared first, so a second call, such as the destructor's, goes straight to the base and
    // releases nothing twice.
    m_initialised = 0;
    m_head.Release(true);
    m_hat.Release(true);
    DestroyModel();
    if (m_weapon.equipped) m_weapon.Unequip();
    if (m_headAnimHandle) AnimObjectRelease(m_headAnimHandle);
    m_headAnimHandle = 0;
    m_headAnim = nullptr;
    ReleasePrimaryAnimObject(this);
    // A failed creation is its creator's to account for.
    if (!HasState(eEntityCreationFailed)) CCESSPoolManager::OnEntityReleased(this);
    DestroyEntityPObject(&m_pobject);
    DestroyEntityAIObject(&m_aiObject);
    // The name is given up before the base shuts down, since finding it needs the creating
    // trigger.
    if (GimpTrigger* t = CreatingTrigger(); t && !t->ObjectId().IsNone()) ClearNamedObject(t->ObjectId());
    GameEntity::Shutdown();
}

AIObject* GimpEntity::GetAIObject() { return EntityAIObjectOf(m_aiObject); }
PObject* GimpEntity::GetPObject() { return EntityPObjectOf(m_pobject); }

void GimpEntity::Post(const char* name, const std::uint32_t* args, int count) {
    // Without an AI object the message is dropped and nothing is reported.
    if (AIObject* ai = GetAIObject()) tavimessman::PostMessage(name, ai, nullptr, nullptr, args, count, true, false);
}

int GimpEntity::UsesAsset(GodID asset) {
    GimpTrigger* t = CreatingTrigger();
    return CharacterRig::UsesAsset(t ? t->CharacterDef() : nullptr, asset) ? 1 : 0;
}

int GimpEntity::GetSceneActionMessage(int index) {
    const GimpTrigger* t = CreatingTrigger();
    return t ? t->SceneMessage(index) : -1;
}

int GimpEntity::GetSceneActionCount() {
    const GimpTrigger* t = CreatingTrigger();
    // Counts the messages up to the first -1, at most five. Messages of 7, 9, -1, 4 give 2, and
    // the 4 is not counted.
    int n = 0;
    while (t && n < 5 && t->SceneMessage(n) != -1) ++n;
    return n;
}

void GimpEntity::SetSceneValue(int index, int value) {
    // Values are cut to 16 bits: 65537 is stored as 1. An index other than 0 or 1 changes nothing.
    if (index == 0) m_sceneData.zero = static_cast<std::uint16_t>(value);
    if (index == 1) m_sceneData.value = static_cast<std::uint16_t>(value);
}

float GimpEntity::GetHealthFraction() {
    // Avoids a division by zero. The fraction itself is not clamped, so negative hit points give a
    // negative result.
    if (m_maxHitPoints < 1) return 0.0f;
    return static_cast<float>(m_hitPoints) / static_cast<float>(m_maxHitPoints);
}

void GimpEntity::AddHitPoints(int points) {
    // Summed in 64 bits so that large values can't overflow before the clamp. With 90 of 100
    // points, adding 20 gives 110, which is cut to 100. There is no floor at zero.
    const long long sum = static_cast<long long>(m_hitPoints) + points;
    m_hitPoints = static_cast<std::int32_t>(std::clamp<long long>(sum, INT32_MIN, m_maxHitPoints));
}

void GimpEntity::SetCollisionPriority(int value) {
    // The value is written to the trigger, which Init reads. The puppet's own state bit is not
    // changed here.
    if (GimpTrigger* t = CreatingTrigger()) t->SetCollisionPriority(value);
}

void GimpEntity::SetSplineFlag(std::int32_t bit, int on) {
    m_splineFlags = on ? (m_splineFlags | bit) : (m_splineFlags & ~bit);
}

void GimpEntity::SetSplineAnimMovement(int on) { SetSplineFlag(kSplineByAnimation, on); }

void GimpEntity::EnableWeaponRender(int skip, int show) {
    if (skip) return;
    if (RpClump* clump = m_weapon.model.Get()) ClumpSetRenderPartState(clump, show ? 0xFFFFFFFFu : 0u);
}

// --- Path ---

float GimpEntity::SplineStepFor(float length) {
    // A path of no length has no step: it ends at its first point.
    if (!(length > 0.0f)) return 0.0f;
    // The step is a fraction of the path. Up to kLongPath it covers 100 units, so a length of 400
    // within that limit gives 0.25. A longer path is cut into 30 steps whatever its length.
    return length > kLongPath ? 1.0f / 30.0f : 100.0f / length;
}

// Puts the puppet's goal at the start of a path without starting the walk: FollowPath runs once
// kSplineGoodToGo or kFaceGoto is set. The progress fields are reset before the early exit, so a
// null path also clears what the old one left.
void GimpEntity::SetSplinePath(SplinePath* path) {
    m_splineT = 0.0f;
    m_splineEnd = 1.0f;
    m_splinePath = path;
    m_splineStep = 0.0f;
    if (!path || !path->Spline()) return;
    path->GetPointAt(&m_gotoPoint, &m_splineMatrix, 0.0f);
    m_splineStep = SplineStepFor(path->Length());
    const RwV3d* p = GetPosition();
    // The look point takes the puppet's own height, so it turns toward the start without tilting.
    m_lookPoint = RwV3d{m_gotoPoint.x, p ? p->y : m_gotoPoint.y, m_gotoPoint.z};
    LookAt(&m_lookPoint);
}

void GimpEntity::SetSplinePosition(float t) {
    // Only NaN differs from itself, so this turns it away before it can reach the position.
    if (!(t == t)) return;
    m_splineT = t;
    RwV3d p;
    if (m_splinePath && m_splinePath->GetPointAt(&p, &m_splineMatrix, t)) GameEntity::SetPosition(&p);
}

// Posts the arrival to the scripts under two names; the first message also carries the frame time.
void GimpEntity::Arrived() {
    const std::uint32_t now = FloatArgument(FrameTime);
    Post("IHaveArrived", &now, 1);
    Post("SplinePath_ArrivedATDestination");
    HostLog("puppet: arrived at t %.2f\n", m_splineT);
}

// Moves the puppet for one frame in one of two ways. By animation, it waits until the puppet is
// near the goal point, then sets the next point. By speed, it moves the puppet along the spline
// itself. The frame time is not used, so the by-speed advance is per call.
void GimpEntity::FollowPath(float) {
    const RwV3d* at = GetPosition();
    if (!at) return;
    const RwV3d here = *at;
    if (m_splineFlags & kSplineByAnimation) {
        bool arrived = false;
        const float dx = m_gotoPoint.x - here.x, dz = m_gotoPoint.z - here.z;
        // Only x and z count for the distance, since the height is set separately below.
        if (std::sqrt(dx * dx + dz * dz) < kArriveDistance) {
            if (m_splineFlags & kSplineGoodToGo) {
                const float end = Clamp(m_splineEnd, 0.0f, 1.0f);
                // With a step of 0.25 the goals lie at 0.25, 0.5, 0.75 and 1. Reaching the last of
                // them takes t to its clamp at the end, and that is the arrival.
                m_splineT = Clamp(m_splineT + m_splineStep, 0.0f, end);
                // Without a path the goal is a single point, so reaching it is the arrival.
                if (m_splineT >= end || !m_splinePath) {
                    m_splineFlags &= ~(kSplineGoodToGo | kFaceGoto);
                    arrived = true;
                    Arrived();
                    m_splinePath = nullptr;
                } else {
                    m_splinePath->GetPointAt(&m_gotoPoint, &m_splineMatrix, m_splineT);
                    // With kFaceGoto the puppet turns to each new goal. Without it, it keeps its
                    // old look point.
                    if (m_splineFlags & kFaceGoto) m_lookPoint = m_gotoPoint;
                }
            } else {
                // Clearing both flags stops Update from calling this again, so the arrival is
                // posted once.
                m_splineFlags &= ~(kSplineGoodToGo | kFaceGoto);
                arrived = true;
                Arrived();
            }
        }
        float height = m_gotoPoint.y;
        // Ground mode 1 looks for the ground every time, mode 0 only once the entity has been
        // scanned. Otherwise, or when no ground is found, the height of the goal is used.
        if (m_groundMode == 1 || (m_groundMode == 0 && HasState(eEntityScanned))) {
            // The probe starts 150 above the puppet, so a floor slightly higher than its feet can
            // still be found. Its length of 1150 reaches 1000 below them.
            const RwV3d probe{here.x, here.y + kGroundProbe, here.z};
            GroundHeightResult ground{};
            if (FindGroundHeight(&probe, &ground, kGroundProbe + 1000.0f) != kNoGroundHeight) height = ground.point.y;
        }
        if (!arrived) {
            // Only the height is corrected here. x and z stay as the animation left them.
            const RwV3d placed{here.x, height, here.z};
            GameEntity::SetPosition(&placed);
            m_lookPoint.y = height;
        }
        LookAt(&m_lookPoint);
        return;
    }
    SplinePath* path = m_splinePath;
    if (!path || !path->Spline()) return;
    const float length = path->Length();
    const float end = Clamp(m_splineEnd, 0.0f, 1.0f);
    // A path of no length ends where it starts.
    float t = length > 0.0f ? m_splineT + BaseSpeed() / length * m_splineDir : (m_splineDir > 0.0f ? end : 0.0f);
    // t is a fraction of the path: a base speed of 5 on a length of 500 adds 0.01 a call. The
    // clamp makes the last step land exactly on the end.
    t = Clamp(t, 0.0f, end);
    if (t >= end || t <= 0.0f) {
        // Reverse and restart keep the flags and the path, so the puppet goes on next frame: after
        // t 1 it heads back, or begins again at 0. Other end modes stop it and let go of the path.
        switch (path->EndModeOf()) {
        case SplinePath::eEndReverse: m_splineDir = -m_splineDir; break;
        case SplinePath::eEndRestart: t = 0.0f; break;
        default:
            m_splineFlags &= ~(kSplineGoodToGo | kFaceGoto);
            m_splinePath = nullptr;
            break;
        }
        // Stored before the call, because Arrived writes m_splineT to the log.
        m_splineT = t;
        Arrived();
    }
    m_splineT = t;
    RwV3d p, ahead;
    // The local path pointer is used because m_splinePath may just have been cleared. The puppet
    // is still placed on its end point.
    if (path->GetPointAt(&p, &m_splineMatrix, t)) GameEntity::SetPosition(&p);
    // Looks one step further in the direction of travel. If that point shares x and z with the
    // current one, as at the clamped end, there is no direction to take and the facing stays.
    if (path->GetPointAt(&ahead, &m_splineMatrix, Clamp(t + m_splineStep * m_splineDir, 0.0f, 1.0f)) &&
        (ahead.x != p.x || ahead.z != p.z)) {
        m_lookPoint = RwV3d{ahead.x, p.y, ahead.z};
        LookAt(&m_lookPoint);
    }
}

float GimpEntity::BaseSpeed() const { return kWalkPace * m_bodyAnimSpeed; }

// --- Frame ---

void GimpEntity::Update(float dt) {
    // The base goes first, then the path, then the parent's attach point, so an attached puppet
    // ends where its parent holds it. A failed follow detaches it.
    GameEntity::Update(dt);
    if (!HasState(eEntityDead) && (m_splineFlags & (kSplineGoodToGo | kFaceGoto))) FollowPath(dt);
    if (m_attachedToParent && !CharacterRig::FollowAttachPoint(*this, m_parent, m_parentTag)) m_attachedToParent = 0;
    GimpTrigger* t = CreatingTrigger();
    const int wanted = t ? t->WeaponDef() : -1;
    // The trigger is compared each frame, so changing its weapon rearms a living puppet. Firing
    // stops before the old weapon is taken off. An index outside 0 to 127 leaves the current
    // weapon in the hand.
    if (wanted >= 0 && wanted < 128 && wanted != m_weapon.defIndex) {
        m_weapon.StopFiring();
        if (m_weapon.equipped) m_weapon.Unequip();
        EquipWeapon(wanted);
    }
}

void GimpEntity::UpdateHat(float dt) {
    CharacterRig::UpdateHat(*this, m_hat.Get(), m_head.Get(), m_hatTag, &m_hatState, &m_hatVelocity, m_hatSpinAxis, dt,
                            CharacterRig::HatWallTurn::eRawNormal);
}

// Places the loose parts once the base has done its own post-update. The order matters: the hat is
// worked out from the head, so the head is advanced first.
void GimpEntity::PostUpdate(float dt) {
    GameEntity::PostUpdate(dt);
    const bool posed = HasState(eEntityScanned);
    RwMatrix* root = GetRootLTM();
    RwMatrix bone;
    CharacterRig::HoldHeadAndProps(*this, m_head.Get());
    // The collision centre follows the root bone, measured from the entity's origin: a bone at
    // height 95 over an origin at 10 gives 85. A crouching pose thus lowers it.
    if (posed && root && BoneMatrix(*this, kBoneRoot, &bone)) m_collisionCentre.y = bone.pos.y - root->pos.y;
    CharacterRig::AdvanceHead(*this, m_headAnim, m_headAnimSpeed, m_head.Get(), m_headBoneOffsets,
                              m_anim && (m_anim->m_flags & 4u));
    UpdateHat(dt);
    if (m_weapon.inWorld && root) {
        if (RpClump* clump = m_weapon.model.Get()) {
            if (RwFrame* f = RpClumpGetFrame(clump)) {
                // The weapon sits in the hand bone. Until the entity is scanned, or if that bone
                // can't be found, it takes the root's place.
                if (posed && BoneMatrix(*this, kBoneWeaponHand, &bone))
                    SetFrameMatrix(f, bone);
                else
                    SetFrameMatrix(f, *root);
            }
        }
        // Runs after the weapon's frame is set, so firing works from this frame's position.
        m_weapon.UpdateFiring(dt);
    }
}

int GimpEntity::Render(RwCamera*) {
    GimpTrigger* t = CreatingTrigger();
    // One puppet can be hidden through its trigger's flag, all of them through the shared switch.
    // The 0 says that nothing was submitted.
    if ((t && t->HasFlag(GimpTrigger::kFlagHidden)) || s_hideAll) return 0;
    CharacterRig::SubmitModels(*this, m_head.Get(), m_hat.Get());
    return 1;
}

// Handles events an animation raises; 1 means the event was dealt with. Unknown codes go to the
// base, while known ones with no data are swallowed. A set eFlag2Secondary21 swallows them all.
int GimpEntity::OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) {
    if (Flag2(eFlag2Secondary21)) return 1;
    switch (event) {
    case 1: {
        bool face = false;
        // Body and head events arrive through the same method, so the key is searched among the
        // head's slots. Slots without a play handle are skipped, as their key doesn't count.
        for (int i = 0; m_headAnim && i < m_headAnim->SlotCount() && !face; ++i)
            face = m_headAnim->Slot(i).handle != kNoPlayHandle && m_headAnim->Slot(i).key == key;
        if (!face) return GameEntity::OnAnimationEvent(event, data, key);
        // The idle face is not started over by its own event. After any other face it is blended
        // back in over 0.1 seconds.
        if (key != m_idleFace && m_idleFace) {
            PlayOnHead(m_headAnim, m_idleFace, 0.1f);
            m_faceState = 0;
        }
        return 1;
    }
    case 1302: {
        if (!data) return 1;
        const EntityAnimServices& s = GetEntityAnimServices();
        RwMatrix at;
        bool found = false;
        // A scanned puppet must have the named point, or no particle is made. One not scanned yet
        // uses its root instead.
        if (HasState(eEntityScanned)) {
            found = CharacterRig::ParticlePoint(*this, m_head.Get(), data[0], &at);
        } else if (const RwMatrix* root = GetRootLTM()) {
            at = *root;
            found = true;
        }
        if (found && s.spawnParticleSystem) s.spawnParticleSystem(&at, data[3]);
        return 1;
    }
    case 2000:
        // Word 0 set to 0 lowers the weapon and 1 to 3 ready it; higher values do nothing. Word 1
        // is handed on only when it is not zero.
        if (!data) return 1;
        if (data[0] == 0)
            m_weapon.SetReady(0, nullptr);
        else if (data[0] <= 3)
            m_weapon.SetReady(1, data[1] ? &data[1] : nullptr);
        return 1;
    case 2400:
        if (!data) return 1;
        switch (data[0]) {
        case 0: EnableWeaponRender(0, 1); break;
        case 1: EnableWeaponRender(0, 0); break;
        case 4: SetPhysicsActive(1); break;
        case 5: SetPhysicsActive(0); break;
        default: break;
        }
        return 1;
    case 2500: {
        // Words: the hatch, its angle and axis bytes, the open flag, the
        // target angle.
        TankEntity* tank = nullptr;
        if (GameEntity* parent = EntityFromHandleValue(m_parent)) tank = parent->AsTankEntity();
        if (!data || !tank) return 1;
        const int hatch = static_cast<int>(data[0]);
        const int open = data[2] != 0 ? 1 : 0;
        // Acts only on a change, so a repeated event doesn't set the hatch again. Word 1 packs two
        // bytes: 0x025A gives an angle of 90 and an axis of 2.
        if (tank->GetHatchState(hatch) != open)
            tank->SetHatchState(hatch, static_cast<float>(data[1] & 0xFFu), static_cast<int>((data[1] >> 8) & 0xFFu), open,
                                AsFloat(data[3]));
        return 1;
    }
    case 2600: {
        VehicleEntity* vehicle = nullptr;
        if (GameEntity* parent = EntityFromHandleValue(m_parent)) vehicle = parent->AsVehicleEntity();
        // Word 2 must be 1 for the event to count, and the parent must be a vehicle.
        if (!data || data[2] != 1 || !vehicle) return 1;
        vehicle->SetVisionMultiplier(AsFloat(data[0]));
        // Values other than 0 and 1 leave the all-round setting alone, though the multiplier above
        // has been applied.
        if (data[1] == 0 || data[1] == 1) vehicle->SetAllRoundVision(static_cast<int>(data[1]));
        return 1;
    }
    case 2700:
        if (!data) return 1;
        // Only the switch changes here. The parent and its attach point must already be set, or
        // the next Update detaches the puppet again.
        if (data[0] == 2) m_attachedToParent = 1;
        if (data[0] == 3) m_attachedToParent = 0;
        return 1;
    case 2900:
        if (!data) return 1;
        PlayOnHead(m_headAnim, data[0], 0.1f);
        // Holds at 8 until event 1 for this face brings the idle face back and resets it to 0.
        m_faceState = 8;
        return 1;
    default: return GameEntity::OnAnimationEvent(event, data, key);
    }
}
