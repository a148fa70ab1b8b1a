/*
 * Runs a script-driven ground vehicle from creation through movement and damage to teardown,
 * moving its root frame directly. Init builds the model and copies steering and health values from
 * the trigger; without a clump the entity is marked as failed. In Update the move state picks the
 * go-to point or the spline path, MoveTowards stores a turn rate and forward speed, ApplyDrive
 * writes them into the root matrix, and FollowGround settles that matrix on the collision surface.
 * PreUpdate starts a procedural animation layer, whose callback turns wheel and bogie bones on a
 * copy of a cached rest pose.
 */
#include "actors/puppets/gimp_vehicle_entity.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/player/player_entity.h"
#include "actors/projectiles/projectile.h"
#include "ai/paths/ai_astar_checks.h"
#include "ai/cover/ai_cover_search.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/perception/ai_vision.h"
#include "core/heap_layer.h"
#include "core/math_routines.h"
#include "core/host_log.h"
#include "levelobjects/spawning/gimp_vehicle_trigger.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_frame.h"
#include "script/objects/ai_object.h"
#include "script/objects/state_machine_object.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_pose.h"
#include "world/banks/god_clump.h"
#include "world/banks/god_vehicle_def.h"
#include "world/banks/model_helpers.h"
#include "world/banks/render_parts.h"
#include "world/collision/hit_record.h"
#include "world/collision/shot_record.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_list.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// File-scope: registers the class's size with the pools at start-up.
const EntityClassSizeRegistrar g_size("GimpVehicleEntity", GimpVehicleEntity::kConsoleSize,
                                      sizeof(GimpVehicleEntity));

constexpr float kDegrees = 57.29578f;
constexpr std::uint32_t kFlagsWord = 0x1C;
// State bit that holds back path following in Update; the go-to branch does not test it.
constexpr std::uint32_t kFrozenFlag = 0x200;
// Counted inclusively, 700 to 798 is 99 ids and 650 to 698 is 49, the sizes of the wheel and bogie
// arrays in the class. Widening a range means raising kWheelBoneMax or kBogieBoneMax with it.
constexpr int kFirstWheelBoneId = 700, kLastWheelBoneId = 798;
constexpr int kFirstBogieBoneId = 650, kLastBogieBoneId = 698;
constexpr int kRootBoneId = 100;
constexpr float kRadiusScale = 1.55f;
constexpr int kMountedWeaponClass = 23;
constexpr float kMountedGunDivisor = 5.0f;
// Half the length of the vertical probe in FollowGround: ground farther than this above or below
// the point is not found.
constexpr float kGroundReach = 100.0f;
constexpr int kSectionSlots = 4;

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Scales to unit length, or returns false and leaves the vector untouched when it is too short or
// not finite. The negated comparison also catches a NaN length.
bool Normalise(RwV3d* v) {
    const float l = std::sqrt(Dot(*v, *v));
    if (!(l > 1e-6f) || !std::isfinite(l)) return false;
    *v = RwV3d{v->x / l, v->y / l, v->z / l};
    return true;
}
// Brings an angle into -180 to 180 so that a difference of headings takes the short way round: 170
// minus -170 is 340, which becomes -20.
float Wrap180(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

// Damage into points: saturated, NaN 0.
std::int32_t Truncate(float v) {
    if (!(v == v)) return 0;
    // 2147483647 has no exact float and rounds up to 2147483648, so this test catches the first
    // value that would overflow the cast.
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return static_cast<std::int32_t>(-2147483647 - 1);
    return static_cast<std::int32_t>(v);
}

RpHAnimHierarchy* HierarchyOf(const GameEntity* e) {
    RpClump* clump = e->m_renderClump.Get();
    return clump ? ClumpGetAnimHierarchy(clump) : nullptr;
}

int BoneIndex(RpHAnimHierarchy* h, int id) { return h ? RpHAnimIDGetIndex(h, id) : -1; }

// The x offset of a bone from its node frame, which is relative to the parent. Without a frame it
// falls back on the hierarchy's matrix array, and with neither on 0. The index must be a valid
// one.
float RestX(RpHAnimHierarchy* h, int index) {
    RwFrame* node = h->pNodeInfo ? h->pNodeInfo[index].pFrame : nullptr;
    if (!node) return h->pMatrixArray ? h->pMatrixArray[index].pos.x : 0.0f;
    return RwFrameGetMatrix(node)->pos.x;
}

// Atomic callback that enlarges the bounding sphere of the first atomic visited, a radius of 10
// becoming 15.5. The flag behind data makes later atomics pass through unchanged, so the caller
// must start it at false.
RpAtomic* ScaleFirstSphere(RpAtomic* atomic, void* data) {
    auto* done = static_cast<bool*>(data);
    if (*done) return atomic;
    if (RwSphere* sphere = RpAtomicGetBoundingSphere(atomic)) sphere->radius *= kRadiusScale;
    *done = true;
    return atomic;
}

}  // namespace

// --- Steering and damage ---

bool GimpVehicleEntity::Reached(const RwMatrix& frame, const RwV3d& target, float radius) {
    // Height is left out, so a target on a slope above or below still counts as reached.
    const RwV3d d{target.x - frame.pos.x, 0.0f, target.z - frame.pos.z};
    const float l = std::sqrt(d.x * d.x + d.z * d.z);
    if (l < radius) return true;
    // A target just overshot counts as reached instead of making the vehicle circle back: with
    // radius 100, one 150 behind is reached while one 150 ahead is not.
    return Dot(d, frame.at) < 0.0f && l < 2.0f * radius;
}

float GimpVehicleEntity::TurnRate(const RwMatrix& frame, const RwV3d& target, float rotSpeed, float dt) {
    if (!(dt > 0.0f)) return 0.0f;
    RwV3d d{target.x - frame.pos.x, 0.0f, target.z - frame.pos.z};
    RwV3d at{frame.at.x, 0.0f, frame.at.z};
    if (!Normalise(&d) || !Normalise(&at)) return 0.0f;
    const float wanted = Wrap180(std::atan2(d.x, d.z) * kDegrees);
    const float current = Wrap180(std::atan2(at.x, at.z) * kDegrees);
    // Dividing by dt gives the rate that closes the whole gap in one step: 3 degrees off with dt 2
    // gives 1.5, and ApplyDrive multiplies by dt again to turn exactly 3. This keeps the heading
    // from swinging past the target.
    float rate = Wrap180(wanted - current) / dt;
    // When the gap is too large for one step, the side of the target along the right axis gives
    // the sign. With at along +z, right along +x, the target toward +x and rotSpeed 2, the rate is
    // 2.
    if (std::fabs(rate) > rotSpeed) rate = Dot(frame.right, d) < 0.0f ? -rotSpeed : rotSpeed;
    if (std::fabs(rate) <= kTurnDeadBand) rate = 0.0f;
    return rate;
}

void GimpVehicleEntity::TakeDamage(std::int32_t d, std::int32_t* armour, std::int32_t* hitPoints) {
    if (d <= 0) return;
    // The sums are done in 64 bits so that a very large hit cannot wrap round before the result is
    // held at 0.
    std::int64_t hp = *hitPoints;
    if (*armour > 0) {
        const std::int64_t left = static_cast<std::int64_t>(*armour) - d;
        *armour = left > 0 ? static_cast<std::int32_t>(left) : 0;
        // left is negative here by the amount the armour could not absorb. Armour 30 and a hit of
        // 50 give left -20, so armour ends at 0 and 100 hit points become 80.
        if (left < 0) hp += left;
    } else {
        hp -= d;
    }
    *hitPoints = static_cast<std::int32_t>(std::max<std::int64_t>(hp, 0));
}

// --- Creation ---

GimpVehicleEntity::GimpVehicleEntity() {
    for (VehicleWeapon& w : m_guns.weapons) w.params.kind = 1;
    m_target = 0;
}

GimpVehicleEntity::~GimpVehicleEntity() { Shutdown(); }

GimpVehicleEntity* GimpVehicleEntity::CreateFromTrigger(GimpVehicleTrigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = Allocate(kConsoleSize, trigger->HasFlag(Trigger::eFlagMayEvict) ? 1 : 0, trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* vehicle = new (memory) GimpVehicleEntity();
    vehicle->Init(trigger);
    // Init reports failure through the entity's state, not a return value, so it is tested here;
    // once this says the vehicle was dropped, the pointer must not be used.
    return DroppedIfCreationFailed(vehicle) ? nullptr : vehicle;
}

// The type is checked before the downcast, so a trigger of another kind gives null just like a
// missing one. Callers have to handle null.
GimpVehicleTrigger* GimpVehicleEntity::CreatingTrigger() const {
    Trigger* t = m_triggerRef.Get();
    return t && t->GetTriggerType() == GimpVehicleTrigger::kType ? static_cast<GimpVehicleTrigger*>(t) : nullptr;
}

void GimpVehicleEntity::Init(GimpVehicleTrigger* trigger) {
    // 1.
    const GodVehicleDef* def = trigger ? trigger->VehicleDef() : nullptr;
    if (trigger && !trigger->m_objectId.IsNone()) BindNamedObject(trigger->m_objectId, this, kNamedObjectKind);

    // 2.
    m_initialised = 1;
    BindToTrigger(trigger);
    // Replaces the low 32 bits as a whole and keeps the bits above them.
    m_flags = (m_flags & ~0xFFFFFFFFull) | kFlagsWord;
    const VehicleDataRecord data = VehicleEntity::ReadDataRecord(def);
    const bool side2 = data.nationality == 0 || data.nationality == 2;
    // The virtual query tells the armed class from this one. It works because Init runs after
    // construction; inside this class's constructor it would not reach an override in a derived
    // class.
    const std::uint32_t classBit = AsArmedGimpVehicleEntity() ? 0x2000000u : 0x1000000u;
    SetKindWord(classBit | (side2 ? 2u : 1u));
    m_queryMask = 0xFFFFFFFFu;

    // 3. The model, only from a puppet vehicle trigger.
    GodClump* model = def ? def->GetModel() : nullptr;
    if (trigger && trigger->GetTriggerType() == GimpVehicleTrigger::kType && model &&
        model->GetType() == GodClump::kType) {
        CreateModel(model, 0, nullptr);
        m_surfaceId = static_cast<std::int32_t>(model->value5);
        if (RpClump* clump = m_renderClump.Get()) {
            bool done = false;
            RpClumpForAllAtomics(clump, ScaleFirstSphere, &done);
        }
        // Has to follow BindToTrigger, because SetupGuns looks the trigger up again through
        // CreatingTrigger instead of taking it as an argument.
        SetupGuns();
    } else {
        EmptyInitHook();
    }
    // The steps after this exit use model and trigger without null checks. They rely on a clump
    // being there only when the branch above, which tested both, has built it.
    RpClump* clump = m_renderClump.Get();
    if (!clump) {
        SetState(eEntityCreationFailed);
        return;
    }

    // 4.
    ClumpSetRenderPartState(clump, model->value3);
    ClumpSetRenderPartStateByName(clump, "destroyed", 0);
    TakePrimaryAnimObject(this, 0, false);

    // 5.
    m_sceneData = SceneMapData{};
    m_move.m_damping = RwV3d{-1.0f, -1.0f, -1.0f};
    m_move.m_friction = RwV3d{0.0f, 0.0f, 0.0f};
    m_move.m_maxSpeed = RwV3d{1000.0f, 1000.0f, 1000.0f};
    m_move.m_angularDamping = RwV3d{-1.0f, -1.0f, -1.0f};
    AddToList(this, Side() == 2 ? eListGimpVehiclesSide2 : eListGimpVehicles);

    // 6.
    SetupBones();
    m_gunsEnabled = 1;

    // 7.
    m_aiObject = CreateEntityAIObject(this, trigger->m_scriptClass, trigger->m_task);
    m_pobject = CreateEntityPObject(this, 5);
    m_splinePath = nullptr;
    m_splineT = m_splineStep = 0.0f;
    // The vehicle stands until m_moveState is changed: SetGotoPoint and SetSplinePath store where
    // to go but leave the state alone.
    m_moveState = eStand;
    m_fireState = 0;
    m_gotoPoint = RwV3d{0.0f, 0.0f, 0.0f};
    m_moveSpeed = trigger->m_moveSpeed;
    m_rotSpeed = trigger->m_rotSpeed;
    // The trigger's value serves as both the current and the highest count, so the health fraction
    // starts at 1 unless that value is 0. Armour works the same way.
    m_hitPoints = m_maxHitPoints = trigger->m_hitPoints;
    m_armour = m_maxArmour = trigger->m_armour;
    const RwV3d* p = GetPosition();
    HostLog("puppet vehicle: created at (%.0f, %.0f, %.0f), hit points %d, armour %d\n", p ? p->x : 0.0f,
            p ? p->y : 0.0f, p ? p->z : 0.0f, m_hitPoints, m_armour);
}

void GimpVehicleEntity::SetupGuns() {
    const GimpVehicleTrigger* trigger = CreatingTrigger();
    const VehicleDataRecord data = VehicleEntity::ReadDataRecord(trigger ? trigger->VehicleDef() : nullptr);
    for (int i = 0; i < VehicleWeaponSet::kCount; ++i) {
        VehicleWeapon& w = m_guns.weapons[i];
        w.projectileModel.Release();
        w.muzzleParticle = data.muzzleParticle[i];
        w.smokeParticle = data.smokeParticle[i];
        w.projectileSpeed = data.projectileSpeed[i];
        // Seconds become frame units at 60 to the second, the unit in which UpdateGuns adds dt: a
        // reload of 2 seconds is stored as 120.
        w.reloadTime = data.reloadSeconds[i] * 60.0f;
        w.clipSize = data.clipSize[i];
        w.reloadTimer = w.fireTimer = 0.0f;
        // Slots start empty with their timers at 0, so the first clip arrives once UpdateGuns has
        // counted past the reload time.
        w.rounds = 0;
        w.firePoint = 0;
        // A slot whose definition names a shell model fires shells.
        w.spareValue = data.shellModel[i].IsNone() ? 0 : 1;
    }
}

void GimpVehicleEntity::SetupBones() {
    RpHAnimHierarchy* h = HierarchyOf(this);
    m_wheelSpeed[0] = m_wheelSpeed[1] = m_wheelAngle[0] = m_wheelAngle[1] = 0.0f;
    // Sides by the bone's place in its parent's frame.
    m_wheelBoneCount = VehicleEntity::CollectSideBones(h, kFirstWheelBoneId, kLastWheelBoneId, kWheelBoneMax,
                                                       m_wheelBones, m_wheelBoneSide, RestX);
    m_bogieBoneCount = VehicleEntity::CollectSideBones(h, kFirstBogieBoneId, kLastBogieBoneId, kBogieBoneMax,
                                                       m_bogieBones, m_bogieBoneSide, RestX);
    m_rootBone = BoneIndex(h, kRootBoneId);
}

// --- Per frame ---

void GimpVehicleEntity::PreUpdate(float) {
    // A non-zero handle means the layer is already playing, which makes this a one-time start. If
    // no play slot is found, m_restPlay stays 0 and the next PreUpdate tries again.
    if (m_restPlay != 0 || !m_anim) return;
    m_anim->PushLayer(0.0f);
    const PlayHandle play = m_anim->PlayProcedural(GimpVehiclePoseCallback, 1.0f, 1.0f);
    if (play == kNoPlayHandle || play == kNoFreePlaySlot) return;
    m_restPlay = play;
    const int layer = m_anim->NewestLayer();
    if (layer >= 0) m_anim->Layer(layer).flags &= ~kAnimLayerNew;
}

void GimpVehicleEntity::UpdateGuns(float dt) {
    for (VehicleWeapon& w : m_guns.weapons) {
        w.reloadTimer += dt;
        w.fireTimer += dt;
        // The clip is filled again on each update while the timer is past the reload time, because
        // nothing here sets the timer back.
        if (w.reloadTimer > w.reloadTime) w.rounds = w.clipSize;
    }
}

bool GimpVehicleEntity::MoveTowards(const RwV3d& target, float speed, float rotSpeed, float radius, float dt) {
    // Cleared first so that arrival and a missing frame both leave the vehicle without drive. This
    // method moves nothing itself; the caller runs ApplyDrive when the result is false.
    m_turnRate = m_forwardSpeed = 0.0f;
    const RwMatrix* frame = GetRootLTM();
    if (!frame) return false;
    if (Reached(*frame, target, radius)) return true;
    m_turnRate = TurnRate(*frame, target, rotSpeed, dt);
    m_forwardSpeed = speed;
    return false;
}

void GimpVehicleEntity::ApplyDrive(float dt) {
    RwFrame* frame = GetRootFrame();
    if (!frame || !(dt > 0.0f)) return;
    RwMatrix* m = RwFrameGetMatrix(frame);
    if (m_turnRate != 0.0f) {
        // A post-concatenated rotation turns the matrix about the world origin and so swings the
        // position too. Saving and restoring it makes the vehicle turn on the spot.
        const RwV3d pos = m->pos;
        const RwV3d up{0.0f, 1.0f, 0.0f};
        RwMatrixRotate(m, &up, m_turnRate * dt, rwCOMBINEPOSTCONCAT);
        m->pos = pos;
    }
    // Taken after the turn, so the move follows the new heading. Flattening and normalising keeps
    // the ground speed the same on a slope, where the at axis has a shorter horizontal part;
    // height is left to FollowGround.
    RwV3d at{m->at.x, 0.0f, m->at.z};
    if (m_forwardSpeed != 0.0f && Normalise(&at)) {
        m->pos.x += at.x * m_forwardSpeed * dt;
        m->pos.z += at.z * m_forwardSpeed * dt;
    }
    // The matrix was edited in place, so RenderWare has to be told that the frame changed before
    // its world matrix is brought up to date.
    RwFrameUpdateObjects(frame);
}

void GimpVehicleEntity::FollowGround(const RwV3d& around) {
    RwFrame* frame = GetRootFrame();
    if (!frame) return;
    RwLine line{{around.x, around.y + kGroundReach, around.z}, {around.x, around.y - kGroundReach, around.z}};
    SegmentHit hit;
    bool found = false;
    // The collision worlds are tried in slot order and the first hit ends the search; a slot
    // without a world is passed over.
    for (int slot = 0; slot < kSectionSlots && !found; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        found = world && WorldCollisionQuery(world, &line, &hit, 1, 0, eSurfaceSkipIfAny) && hit.triangle;
    }
    if (!found) return;
    RwMatrix* m = RwFrameGetMatrix(frame);
    RwV3d up = hit.normal;
    if (!Normalise(&up)) return;
    // Rebuilds the axes around the ground normal while keeping the heading. With normal (0, 0.8,
    // 0.6) and at (0, 0, 1), right becomes (1, 0, 0) and the new at (0, -0.6, 0.8), nose down the
    // slope. Nothing is written until the three axes are good, so an early return leaves the old
    // frame whole.
    RwV3d right = Cross(up, m->at);
    // A normal along the at axis gives no frame: the old one stays.
    if (!Normalise(&right)) return;
    RwV3d at = Cross(right, up);
    if (!Normalise(&at)) return;
    m->right = right;
    m->up = up;
    m->at = at;
    m->pos.y = hit.point.y;
    RwFrameUpdateObjects(frame);
}

// Moves the path position along when the vehicle is near it, then steers for a point one step
// further on. The caller must have checked that m_splinePath is set.
void GimpVehicleEntity::UpdatePath(float dt) {
    SplinePath* path = m_splinePath;
    const RwV3d* at = GetPosition();
    RwV3d p;
    if (!at || !path->GetPointAt(&p, nullptr, m_splineT)) return;
    bool ended = false, dropped = false;
    const RwV3d d{p.x - at->x, p.y - at->y, p.z - at->z};
    // The position waits until the vehicle comes within kPathReach, height included, so a slow
    // vehicle is not left behind. A step of 0 holds it in place, though the vehicle still drives
    // to that point.
    if (Dot(d, d) < kPathReach * kPathReach && m_splineStep != 0.0f) {
        // The step is a share of the path's 0 to 1 range, added once per update and not scaled by
        // dt. At 0.98 with step 0.05 the sum 1.03 is held at 1, which counts as the end.
        m_splineT = std::clamp(m_splineT + m_splineStep, 0.0f, 1.0f);
        if ((m_splineStep > 0.0f && m_splineT >= 1.0f) || (m_splineStep < 0.0f && m_splineT <= 0.0f)) {
            ended = true;
            // Mode 2 reverses the step so the path is run back the other way, mode 1 puts the
            // position at 0, and other modes let go of the path after this update's movement.
            switch (path->EndModeOf()) {
            case 2: m_splineStep = -m_splineStep; break;
            case 1: m_splineT = 0.0f; break;
            default: dropped = true; break;
            }
        }
    }
    RwV3d next;
    if (path->GetPointAt(&next, nullptr, std::clamp(m_splineT + m_splineStep, 0.0f, 1.0f))) {
        // Coming within kArriveRadius of the aim point merely skips the drive for this update.
        // Arrival is reported from the path position reaching an end, not from this result.
        if (!MoveTowards(next, m_moveSpeed, m_rotSpeed, kArriveRadius, dt)) ApplyDrive(dt);
        if (const RwV3d* now = GetPosition()) FollowGround(*now);
    }
    if (ended) {
        const std::uint32_t arg = FloatArgument(dt);
        PostToEntity(this, "IHaveArrived", &arg, 1);
        PostToEntity(this, "SplinePath_ArrivedATDestination", nullptr, 0);
        HostLog("puppet vehicle: path end at t %.2f\n", m_splineT);
    }
    // Done last, so the log above still shows the end position. m_moveState stays ePath, but
    // Update also tests the path pointer, so the vehicle then stands until it is given a new one.
    if (dropped) {
        m_splineT = 0.0f;
        m_splinePath = nullptr;
    }
}

void GimpVehicleEntity::Update(float dt) {
    GameEntity::Update(dt);
    UpdateGuns(dt);
    // Wipes the last update's drive, so a standing or frozen vehicle does not keep showing an old
    // turn rate or speed.
    m_turnRate = m_forwardSpeed = 0.0f;
    if (m_moveState == eGoto) {
        // Arrival leaves m_moveState as it is, so while the state stays eGoto and the vehicle
        // stays in reach, the message is posted on later updates too.
        if (MoveTowards(m_gotoPoint, m_moveSpeed, m_rotSpeed, kArriveRadius, dt)) {
            const RwV3d* p = GetPosition();
            HostLog("puppet vehicle: arrived at (%.0f, %.0f)\n", p ? p->x : 0.0f, p ? p->z : 0.0f);
            const std::uint32_t arg = FloatArgument(dt);
            PostToEntity(this, "IHaveArrived", &arg, 1);
            return;
        }
        ApplyDrive(dt);
        // The ground under the vehicle itself: the go-to point's own height
        // would lift it off or sink it on a slope.
        if (const RwV3d* p = GetPosition()) FollowGround(*p);
    } else if (m_moveState == ePath && m_splinePath && !HasState(kFrozenFlag)) {
        UpdatePath(dt);
    }
}

int GimpVehicleEntity::Render(RwCamera* camera) { return GameEntity::Render(camera); }

// --- Bones ---

float* GimpVehicleEntity::KeyQuaternions() const {
    return m_keyBuffer ? reinterpret_cast<float*>(static_cast<std::uint8_t*>(m_keyBuffer) + kKeyHeader) : nullptr;
}

// Turns the bones in place in an array of four floats per bone. The callback passes a fresh copy
// of the rest pose each time, so the wheel angles are absolute and do not add up from frame to
// frame.
void GimpVehicleEntity::PoseBones(float* q, int count) {
    const RwV3d spin{1.0f, 0.0f, 0.0f}, bogie{0.0f, 1.0f, 0.0f};
    // Bone indices come from the full hierarchy, while count may have been cut down by the
    // callback. Without this test a high index would write past the array.
    auto inRange = [count](int bone) { return bone >= 0 && bone < count; };
    for (int i = 0; i < m_wheelBoneCount; ++i) {
        const int bone = m_wheelBones[i];
        if (!inRange(bone)) continue;
        // Side 1 uses the first wheel angle, and other side values use the second.
        RotateKeyframeBone(q + 4 * bone, spin, m_wheelAngle[m_wheelBoneSide[i] == 1 ? 0 : 1], 0);
    }
    for (int i = 0; i < m_bogieBoneCount; ++i) {
        const int bone = m_bogieBones[i];
        if (!inRange(bone)) continue;
        // Rotations do not commute, so the fixed turn about y has to stay ahead of the spin.
        RotateKeyframeBone(q + 4 * bone, bogie, 45.0f, 0);
        RotateKeyframeBone(q + 4 * bone, spin, m_wheelAngle[m_bogieBoneSide[i] == 1 ? 0 : 1], 0);
    }
}

void GimpVehiclePoseCallback(AnimObject* object, AnimInterpolator* interpolator, GameEntity* owner, int init) {
    GimpVehicleEntity* v = owner ? owner->AsGimpVehicleEntity() : nullptr;
    RpHAnimHierarchy* h = object ? object->Hierarchy() : nullptr;
    if (!v || !h || !interpolator || !interpolator->pose) return;
    AnimPose& pose = *interpolator->pose;
    // Held to 255 because the header stores the count in one byte and the work array below has
    // room for 255 quaternions.
    const int nodes = std::clamp(static_cast<int>(h->numNodes), 0, std::min(kAnimMaxNodes, 255));
    // The first call with a hierarchy caches the rest pose, and later calls reuse it. If the
    // allocation fails, the pose is left alone and the next call tries again.
    if (!v->m_keyBuffer) {
        // Bone count x 16 + 24 bytes: the header, the mask words and the
        // rest pose, one quaternion per bone.
        const std::size_t size = static_cast<std::size_t>(nodes) * 16 + 24;
        // For 30 bones this is 30 x 16 + 24 = 504 bytes. The vehicle owns the block, and Shutdown
        // frees it.
        auto* block = static_cast<std::uint8_t*>(MemAlloc(size));
        if (!block) return;
        std::memset(block, 0, size);
        block[0] = block[1] = static_cast<std::uint8_t>(nodes);
        block[2] = 1;
        const std::uint64_t all = ~0ull;
        const std::uint64_t root = KeyBufferMaskBit(v->m_rootBone);
        std::memcpy(block + 8, &all, 8);
        std::memcpy(block + 16, &root, 8);
        auto* q = reinterpret_cast<float*>(block + 24);
        for (int i = 0; i < nodes; ++i) {
            // A bone without a node frame keeps this identity rotation.
            Quat rest{0.0f, 0.0f, 0.0f, 1.0f};
            RwFrame* f = h->pNodeInfo ? h->pNodeInfo[i].pFrame : nullptr;
            if (f) QuatFromMatrix(&rest, RwFrameGetMatrix(f));
            q[4 * i] = rest.x;
            q[4 * i + 1] = rest.y;
            q[4 * i + 2] = rest.z;
            q[4 * i + 3] = rest.w;
        }
        v->m_keyBuffer = block;
        v->m_keyBufferSize = static_cast<std::int32_t>(size);
        if (init) return;
    }
    // The smaller of the current and the cached bone count, so the copy below cannot read beyond
    // the block if the hierarchy differs from the one it was built from.
    const int n = std::min<int>(nodes, static_cast<std::uint8_t*>(v->m_keyBuffer)[0]);
    float work[4 * 255];
    std::memcpy(work, reinterpret_cast<float*>(static_cast<std::uint8_t*>(v->m_keyBuffer) + 24),
                sizeof(float) * 4 * static_cast<std::size_t>(n));
    v->PoseBones(work, n);
    pose.desc = AnimPoseDesc{};
    pose.desc.nodeCount = static_cast<std::uint8_t>(n);
    pose.desc.rotationCount = static_cast<std::uint8_t>(n);
    // One bit per bone, so 3 bones give binary 111. Shifting a 64-bit value by 64 is undefined in
    // C++, hence the separate case for 64 and more.
    pose.desc.rotationMask = n >= 64 ? ~0ull : (1ull << n) - 1ull;
    for (int i = 0; i < n; ++i) pose.Rotation(i) = Quat{work[4 * i], work[4 * i + 1], work[4 * i + 2], work[4 * i + 3]};
}

// --- Hits ---

int GimpVehicleEntity::OnHitByBullet(const HitRecord* hit) {
    if (!hit || !hit->projectile) return 0;
    int kind = hit->projectile->ShotKind();
    float damage = hit->damage;
    // The player's mounted gun wears the puppet down like a tank shell.
    PlayerEntity* player = hit->shooter ? hit->shooter->AsPlayerEntity() : nullptr;
    if (player && (player->m_onMountedWeapon || player->m_currentWeapon == kMountedWeaponClass)) {
        // Changing the kind lets the hit through the filter below, whatever the projectile was. A
        // damage of 50 then counts as 10.
        kind = eProjectileTankShell;
        damage /= kMountedGunDivisor;
    }
    if (kind != eProjectileArtilleryShell && kind != eProjectileTankShell && kind != eProjectileAntiTank) return 0;
    // Fractions are dropped, so a hit below 1 takes nothing off, yet the message and the
    // notification below are still sent. They follow the damage, so the counts are already up to
    // date when they go out.
    TakeDamage(Truncate(damage), &m_armour, &m_hitPoints);
    HostLog("puppet vehicle: hit for %d, armour %d, hit points %d\n", Truncate(damage), m_armour, m_hitPoints);
    PostToEntity(this, "HitByBullet", nullptr, 0);
    GameEntity::NotifyTargetHit(this, hit->shooter, hit);
    return 0;
}

// --- Accessors and script operations ---

PObject* GimpVehicleEntity::GetPObject() { return EntityPObjectOf(m_pobject); }
AIObject* GimpVehicleEntity::GetAIObject() { return EntityAIObjectOf(m_aiObject); }

int GimpVehicleEntity::UsesAsset(GodID asset) {
    // Answers from the trigger's definition instead of the loaded clump, and gives 0 when the
    // trigger, its definition or the model is missing.
    const GimpVehicleTrigger* trigger = CreatingTrigger();
    const GodVehicleDef* def = trigger ? trigger->VehicleDef() : nullptr;
    const GodClump* model = def ? def->GetModel() : nullptr;
    if (!model) return 0;
    for (int k = 0; k < 3; ++k)
        if (model->GetSubAssetId(k) == asset) return 1;
    return 0;
}

void GimpVehicleEntity::SetSceneValue(int index, int value) {
    // Keeps the low 16 bits, so 65537 is stored as 1. An index other than 0 or 1 changes nothing.
    const auto v = static_cast<std::uint16_t>(value);
    if (index == 0) m_sceneData.zero = v;
    else if (index == 1) m_sceneData.value = v;
}

void GimpVehicleEntity::SetSplinePosition(float t) {
    // A NaN would pass through the clamp in UpdatePath and stay in the path position, so it is
    // refused here.
    if (std::isnan(t)) return;
    // Stored even when there is no path or frame to place the vehicle with. SetSplinePath resets
    // it to 0, so a starting position has to be set after the path.
    m_splineT = t;
    RwV3d p;
    RwFrame* frame = GetRootFrame();
    if (!m_splinePath || !frame || !m_splinePath->GetPointAt(&p, nullptr, t)) return;
    // Jumps straight to the path point, height included, and leaves the orientation alone.
    RwFrameGetMatrix(frame)->pos = p;
    RwFrameUpdateObjects(frame);
}

int GimpVehicleEntity::SetSplineSpeed(float speed) {
    // The value is the step of the path position, not a driving speed: negative runs the path
    // backwards and 0 stops the advance. How fast the vehicle drives comes from m_moveSpeed.
    if (!std::isnan(speed)) m_splineStep = speed;
    return 1;
}

void GimpVehicleEntity::SetSplinePath(SplinePath* path) {
    m_splinePath = path;
    m_splineT = 0.0f;
}

float GimpVehicleEntity::GetHealthFraction() {
    // A maximum of 0 gives 0 instead of a division by zero.
    return m_maxHitPoints != 0 ? static_cast<float>(m_hitPoints) / static_cast<float>(m_maxHitPoints) : 0.0f;
}

void GimpVehicleEntity::AddHitPoints(int points) {
    // Added in 64 bits so a huge bonus cannot overflow before the cap: 90 plus 30 with a maximum
    // of 100 gives 100.
    const std::int64_t v = static_cast<std::int64_t>(m_hitPoints) + points;
    m_hitPoints = static_cast<std::int32_t>(std::min<std::int64_t>(v, m_maxHitPoints));
}

float GimpVehicleEntity::GetArmourFraction() {
    return m_maxArmour != 0 ? static_cast<float>(m_armour) / static_cast<float>(m_maxArmour) : 0.0f;
}

int GimpVehicleEntity::RequestFire(int slot) {
    m_fireRequest = slot;
    return 1;
}

void GimpVehicleEntity::SetMyTarget(GameEntity* target) {
    // The target is kept as a handle, not a pointer, with 0 for no target.
    const EntityHandle h = target ? target->GetHandle() : 0;
    if (h != m_target) m_target = h;
}

int GimpVehicleEntity::SetFireContinuous(int on) {
    m_fireState = on ? 1 : 0;
    return 1;
}

// --- End ---

void GimpVehicleEntity::Shutdown() {
    // The destructor calls Shutdown as well, so this flag keeps an earlier explicit call from
    // releasing things twice.
    if (m_initialised) {
        DestroyEntityPObject(&m_pobject);
        // The state machine is reached through the AI object, so its pending path, cover, distance
        // and vision checks must be unregistered before that object is destroyed.
        if (AIObject* ai = GetAIObject()) {
            if (ScriptObject* sm = ai->GetStateMachine()) {
                AIAStarChecks::Unregister(sm, 0);
                AICoverSearch::Unregister(sm);
                AIDistanceChecks::Unregister(sm);
                AIVision::Unregister(sm);
            }
        }
        DestroyEntityAIObject(&m_aiObject);
        DestroyModel();
        ReleasePrimaryAnimObject(this);
        GimpVehicleTrigger* trigger = CreatingTrigger();
        // Gives back the name that Init bound to this vehicle, under the same test for a trigger
        // that has an id.
        if (trigger && !trigger->m_objectId.IsNone()) ClearNamedObject(trigger->m_objectId);
        MemFree(m_keyBuffer);
        m_keyBuffer = nullptr;
        m_keyBufferSize = 0;
        m_initialised = 0;
    }
    GameEntity::Shutdown();
}
