/*
 * Runs a dog from creation to shutdown around an AI controller held in m_ai. Create copies the
 * trigger's data and calls Setup, which builds the model, the script objects, the controller and
 * the hit boxes in that order. Each frame PreUpdate, Update and PostUpdate run the base step first
 * and then a matching step of the controller. Hits fill m_lastHit, lower m_hitPoints and post a
 * message to the entity; the hit handlers do not act on the points running out. Bone positions
 * come through NodeMatrix, with fallbacks for when the skeleton cannot be read.
 */
#include "world/classes/dog_entity.h"

#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_services.h"
#include "world/collision/explosion_record.h"
#include "world/collision/shot_record.h"
#include "world/banks/god_clump.h"
#include "world/collision/hit_boxes.h"
#include "world/banks/model_helpers.h"
#include "world/entity/world_entity_support.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

namespace {

const EntityClassSizeRegistrar g_size("DogEntity", DogEntity::kConsoleSize, sizeof(DogEntity));

constexpr std::uint32_t kNamedObjectFlags = 66;
constexpr std::uint32_t kDogQueryMask = 0x0027BFF7;
constexpr int kHitBoxModeDog = 2;
constexpr int kFlag2HitBoxesBuilt = 41;
// These are node ids, not array positions; NodeMatrix looks up the index for an id in the clump's
// hierarchy.
constexpr int kNodeSpine = 1;
constexpr int kNodeHead = 409;
constexpr int kNodeTarget = 113;

// Does nothing without a controller or without the AI service, so the frame methods can call it
// unchecked.
void StepAI(AIData* ai, int step, float dt) {
    if (ai && GetEntityServices().aiControllerStep) GetEntityServices().aiControllerStep(ai, step, dt);
}

}  // namespace

DogEntity* DogEntity::Create(Trigger* trigger, const DogTriggerData& data) {
    void* memory = AllocateTriggerEntity(trigger, kConsoleSize);
    if (!memory) return nullptr;
    auto* dog = new (memory) DogEntity();
    dog->m_data = data;
    dog->Setup(trigger);
    // Setup's result is not used; a missing model is reported through the eEntityCreationFailed
    // state it sets.
    return DroppedIfCreationFailed(dog) ? nullptr : dog;
}

// Shutdown runs here, while the dog's own fields still exist and its own overrides are still the
// ones called.
DogEntity::~DogEntity() { Shutdown(); }

int DogEntity::Setup(Trigger* trigger) {
    m_initialised = 1;
    SetFlag2(eFlag2Secondary21, false);
    BindToTrigger(trigger);
    // The old state bits are wiped before the dog's own are set; the other order would lose them.
    ClearState(0xFFFFFFFFu);
    SetState(eEntityCollision | eEntityGravity | eEntityMoving | eEntityWorldCollision | eEntityHoldWhileVisible);
    m_move.m_gravity = kGravity;
    m_move.m_damping = RwV3d{-1.0f, -1.0f, -1.0f};
    m_move.m_friction = RwV3d{0.0f, 0.0f, 0.0f};
    m_move.m_maxSpeed = RwV3d{1000.0f, 1000.0f, 1000.0f};
    m_move.m_limited = 0;
    m_move.m_angularDamping = RwV3d{-1.0f, -1.0f, -1.0f};

    // These values are copied out of m_data because SetAIParam and the hits change them; the
    // trigger's originals stay as they were.
    m_hitPoints = m_data.hitPoints;
    m_viewCosH = m_data.viewCosH;
    m_viewCosV = m_data.viewCosV;
    m_visionDistance = m_data.visionDistance;
    m_alertVisionDistance = m_data.alertVisionDistance;
    m_attackFactor = m_data.attackFactor;
    m_aiDistance = m_data.aiDistance;
    m_aiParamA = m_data.aiParamA;
    m_aiParamB = m_data.aiParamB;
    BindNamedObject(m_data.namedObject, this, kNamedObjectFlags);
    // Side 1 gives class bit 1, and sides 2 and 4 both give bit 2. For another value the kind word
    // is not set here.
    if (m_data.side == 1)
        SetKindWord(eKindDog | 1);
    else if (m_data.side == 2 || m_data.side == 4)
        SetKindWord(eKindDog | 2);
    m_queryMask = kDogQueryMask;
    m_subclassWord = 48;

    GodClump* model = LoadedModel(m_data.model);
    // Without a loaded model the dog gets no script objects, controller or list entry. The zero
    // handles and the failed state let Create drop it.
    if (!model) {
        m_aiObjectHandle = 0;
        m_pObjectHandle = 0;
        SetState(eEntityCreationFailed);
        return 0;
    }
    CreateModel(model, 0, nullptr);
    m_radius = 45.0f;
    m_stepHeight = 80.0f;
    m_halfHeight = 90.0f;
    m_centreOffset = RwV3d{0.0f, 90.0f, 0.0f};

    TakePrimaryAnimObject(this, 2, false);
    // The first six bytes become 0 and the last six 1. This must come before SetPosture, whose
    // ApplyPosture reads byte 3.
    std::memset(m_performance, 0, 6);
    std::memset(m_performance + 6, 1, 6);
    SetPosture(0);

    m_aiObjectHandle = CreateEntityAIObject(this, m_data.stateMachine, m_data.taskList);
    m_pObjectHandle = CreateEntityPObject(this, 2);
    for (int k = 0; k < 3; ++k) m_sceneValues[k] = m_data.sceneValues[k];
    const EntityServices& s = GetEntityServices();
    // Sent after the AI object is made, since the messages are addressed to it.
    if (trigger && s.sendCreationMessages) s.sendCreationMessages(trigger, GetAIObject());

    AddToList(this, Side() == 2 ? eListSoldiersSide2 : eListSoldiers);
    if (s.aiCreateController) m_ai = s.aiCreateController(this);
    // The controller is activated only now, when the model, the script objects and the settings it
    // may ask the dog for are in place.
    StepAI(m_ai, eAIActivate, 0.0f);
    m_hitTestMode = 1;
    if (Flag2(kFlag2HitBoxesBuilt))
        SetFlag2(kFlag2HitBoxesBuilt, true);
    else
        BuildHitBoxes();
    return 1;
}

// --- Frame ---

void DogEntity::PreUpdate(float dt) {
    GameEntity::PreUpdate(dt);
    StepAI(m_ai, eAISelectModeDistance, dt);
}

void DogEntity::Update(float dt) {
    // The countdown may end a little below zero, which IsTimerRunning also reads as stopped.
    if (m_timer > 0.0f) m_timer -= dt;
    GameEntity::Update(dt);
    StepAI(m_ai, eAIUpdate, dt);
}

void DogEntity::PostUpdate(float dt) {
    GameEntity::PostUpdate(dt);
    if (RpAtomic* proxy = m_worldAtomic.Get()) {
        // Works on a copy of the sphere: only the centre's height changes, while the radius and
        // the other coordinates are kept.
        RwSphere sphere = *RpAtomicGetBoundingSphere(proxy);
        RwMatrix spine;
        // Used when the spine cannot be read: half of m_halfHeight, so 45 for the 90 given in
        // Setup.
        float height = m_halfHeight * 0.5f;
        if (HasState(eEntityScanned) && NodeMatrix(kNodeSpine, &spine)) {
            const RwFrame* f = RpAtomicGetFrame(proxy);
            // The spine's world height is made relative to the proxy's frame: a spine at 160 over
            // a frame at 100 gives 60.
            height = spine.pos.y - (f ? const_cast<RwFrame*>(f)->ltm.pos.y : 0.0f);
        }
        sphere.center.y = height;
        RpAtomicSetBoundingSphere(proxy, &sphere);
    }
    StepAI(m_ai, eAILatchTarget, dt);
}

int DogEntity::Render(RwCamera*) {
    RpClump* clump = m_renderClump.Get();
    if (!clump) return 0;
    if (GetEntityServices().setRenderClumpFlag) GetEntityServices().setRenderClumpFlag(1);
    SubmitClump(clump);
    return 1;
}

int DogEntity::UsesAsset(GodID asset) {
    // An empty id matches nothing, so a dog without a named object does not claim it.
    return !asset.IsNone() && (asset == m_data.namedObject || asset == m_data.model) ? 1 : 0;
}

// --- Hits ---

void DogEntity::RecordHit(std::uint8_t severity, std::uint8_t variant) {
    // Wiped first so that nothing of the previous hit remains. Afterwards byte 1 holds the
    // severity, byte 2 the variant, bytes 6 to 11 hold 1 and the rest 0.
    std::memset(m_lastHit, 0, sizeof m_lastHit);
    m_lastHit[1] = severity;
    m_lastHit[2] = variant;
    std::memset(m_lastHit + 6, 1, 6);
}

int DogEntity::OnHitByBullet(const HitRecord* hit) {
    // A hit that struck no box, marked by -1, costs nothing and sends no message.
    if (!hit || hit->hitBox == -1) return 0;
    RecordHit(25, 1);
    // The cast drops the fraction, so damage of 12.9 takes 12 points. The total is not held at
    // zero and can become negative.
    m_hitPoints -= static_cast<std::int32_t>(hit->damage);
    PostToEntity(this, "HitByBullet", nullptr, 0);
    NotifyTargetHit(this, hit->shooter, hit);
    return 0;
}

int DogEntity::OnHitByExplosion(const ExplosionRecord* x) {
    if (!x || x->damage == 0.0f) return 0;
    GameEntity* owner = EntityFromHandle(&x->shooterHandle);
    // The blast is put in the form of a shot so that TestHitFrom can decide whether it counts
    // against this dog.
    const ShotRecord shot{x->projectile, x->radiusX};
    if (!TestHitFrom(&shot, owner, nullptr)) return 0;
    RecordHit(25, 1);
    m_hitPoints -= static_cast<std::int32_t>(x->damage);
    const RwV3d p = x->Centre();
    // The message carries 32-bit words: the centre, the radius and a flag filled in below, which
    // stays 0 if the dog has no position or forward vector.
    std::uint32_t args[5] = {FloatArgument(p.x), FloatArgument(p.y), FloatArgument(p.z), FloatArgument(x->radiusX), 0};
    if (const RwV3d* at = GetPosition()) {
        const RwV3d* f = GetForward();
        const RwV3d d{at->x - p.x, at->y - p.y, at->z - p.z};
        // The flag is 1 when the dog faces the blast. With the dog at the origin looking along
        // (0,0,1) and the blast at (0,0,100), d is (0,0,-100), the product is -100 and the flag is
        // 1.
        args[4] = f && d.x * f->x + d.y * f->y + d.z * f->z <= 0.0f ? 1 : 0;
    }
    PostToEntity(this, "HitByExplosion", args, 5);
    NotifyTargetHit(this, owner, nullptr);
    return 0;
}

int DogEntity::OnEntityImpact(GameEntity* other) {
    if (!other || !(other->KindWord() & kVehicleBits)) return 0;
    const RwV3d* v = other->GetVelocity();
    // A vehicle that stands still or moves at 0.2 or less does no harm, so a dog can brush against
    // a parked one.
    if (!v || std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z) <= 0.2f) return 0;
    RecordHit(0, static_cast<std::uint8_t>(RpRandom() % 9));
    // A fixed cost, whatever the vehicle's speed; it equals the default hit points of the trigger
    // data.
    m_hitPoints -= 100;
    const RwV3d* p = other->GetPosition();
    const RwV3d from = p ? *p : RwV3d{0.0f, 0.0f, 0.0f};
    std::uint32_t args[5] = {FloatArgument(from.x), FloatArgument(from.y), FloatArgument(from.z),
                             FloatArgument(1.0f), 0};
    if (const RwV3d* at = GetPosition()) {
        const RwV3d* f = GetForward();
        const RwV3d d{at->x - from.x, at->y - from.y, at->z - from.z};
        args[4] = f && d.x * f->x + d.y * f->y + d.z * f->z <= 0.0f ? 1 : 0;
    }
    // A vehicle hit uses the same message and argument layout as an explosion, with a radius of 1,
    // so the script can handle both in one place.
    PostToEntity(this, "HitByExplosion", args, 5);
    return 0;
}

int DogEntity::IntersectGeometry(RpAtomic*, RpIntersection*, MoveContext* context) {
    // Reports contact without testing any geometry, and notes in the context that an entity was
    // touched.
    if (context) context->entityContact = 1;
    return 1;
}

void DogEntity::BuildHitBoxes() {
    RpHAnimHierarchy* h = m_renderClump.Get() ? ClumpGetAnimHierarchy(m_renderClump.Get()) : nullptr;
    // Without a hierarchy the built flag stays clear, and TestHitBoxes then answers -1.
    if (!h) return;
    ::BuildHitBoxes(h, kHitBoxModeDog);
    SetFlag2(kFlag2HitBoxesBuilt, true);
}

// The mode decides what shape points to: an RwLine for 1, an RwBBox for anything else. A wrong
// pairing would read the wrong type. A given result must point to a HitBoxHit; with null a local
// one takes its place.
int DogEntity::TestHitBoxes(int mode, const void* shape, float* t, void* result) {
    if (!Flag2(kFlag2HitBoxesBuilt) || !shape) return -1;
    RpHAnimHierarchy* h = m_renderClump.Get() ? ClumpGetAnimHierarchy(m_renderClump.Get()) : nullptr;
    if (!h) return -1;
    HitBoxHit local;
    HitBoxHit* hit = result ? static_cast<HitBoxHit*>(result) : &local;
    constexpr int kAllBoxes = 64;
    const int zone = mode == 1 ? HitBoxesIntersectSegment(kAllBoxes, h, static_cast<const RwLine*>(shape),
                                                          kHitBoxModeDog, hit)
                               : HitBoxesIntersectVolume(kAllBoxes, h, static_cast<const RwBBox*>(shape),
                                                         kHitBoxModeDog, hit);
    if (t) *t = hit->t;
    return zone;
}

// --- Script and AI accessors ---

PObject* DogEntity::GetPObject() { return EntityPObjectOf(m_pObjectHandle); }

AIObject* DogEntity::GetAIObject() { return EntityAIObjectOf(m_aiObjectHandle); }

void DogEntity::SetPosture(int posture) {
    m_posture = posture;
    // This copies performance byte 3 to m_appliedPosture, not the posture just stored.
    ApplyPosture();
}

int DogEntity::GetSceneActionMessage(int index) {
    if (index < 0 || index >= 5) return -1;
    return m_data.actionMessages[index];
}

int DogEntity::GetSceneActionCount() {
    // Counting stops at the first -1: messages 7, 3, -1, 9, -1 give 2, although index 3 can still
    // be fetched.
    int n = 0;
    while (n < 5 && m_data.actionMessages[n] != -1) ++n;
    return n;
}

void DogEntity::SetSceneValue(int index, int value) {
    if (index >= 0 && index < 3) m_sceneValues[index] = static_cast<std::int16_t>(value);
}

// Copies out the matrix of one skeleton node. It returns false and leaves out untouched if there
// is no animation, no hierarchy or no scan yet, or if the id is unknown, so callers need a
// fallback.
bool DogEntity::NodeMatrix(int id, RwMatrix* out) {
    RpHAnimHierarchy* h = m_anim && m_renderClump.Get() ? ClumpGetAnimHierarchy(m_renderClump.Get()) : nullptr;
    if (!h || !HasState(eEntityScanned)) return false;
    const RwInt32 index = RpHAnimIDGetIndex(h, id);
    if (index < 0 || index >= h->numNodes) return false;
    if (RwMatrix* matrices = RpHAnimHierarchyGetMatrixArray(h)) {
        *out = matrices[index];
        return true;
    }
    return false;
}

void DogEntity::GetHeadMatrix(RwMatrix* out) {
    if (NodeMatrix(kNodeHead, out)) return;
    RwFrame* f = m_renderClump.Get() ? RpClumpGetFrame(m_renderClump.Get()) : GetRootFrame();
    if (!f) {
        RwMatrixSetIdentity(out);
        return;
    }
    *out = *RwFrameGetLTM(f);
    // Without a head node the head is taken as 150 above the frame along the world's vertical,
    // however the dog is tilted.
    out->pos.y += 150.0f;
}

void DogEntity::GetHeadPosition(RwV3d* out) {
    RwMatrix m;
    GetHeadMatrix(&m);
    *out = m.pos;
}

float DogEntity::GetVisionDistance() {
    const EntityServices& s = GetEntityServices();
    // The longer-named alert distance applies only while the controller's selector is non-zero;
    // without a controller or selector the plain distance is used.
    return m_ai && s.aiVisionSelector && s.aiVisionSelector(m_ai) ? m_alertVisionDistance : m_visionDistance;
}

int DogEntity::GetTargetPoint(RwV3d* out, GameEntity*) {
    RwMatrix m;
    if (NodeMatrix(kNodeTarget, &m)) {
        *out = m.pos;
        return 1;
    }
    RwFrame* f = m_renderClump.Get() ? RpClumpGetFrame(m_renderClump.Get()) : GetRootFrame();
    if (!f) return 0;
    const RwV3d up{0.0f, 50.0f, 0.0f};
    // The point 50 up is in the dog's own space and goes through the frame's matrix, so unlike the
    // fallback for the head it tilts with the dog.
    RwV3dTransformPoint(out, &up, RwFrameGetLTM(f));
    return 1;
}

GameEntity* DogEntity::GetNextAIEntity() { return EntityFromHandle(&m_nextAIEntity); }

void DogEntity::SetNextAIEntity(GameEntity* entity) { StoreEntityHandle(&m_nextAIEntity, entity); }

int DogEntity::SetAIParam(int type, float value) {
    // The view settings are cosines of half the full angle, which is given in degrees: 90 becomes
    // 45 degrees and is stored as about 0.707.
    constexpr float kHalfDegree = std::numbers::pi_v<float> / 360.0f;
    switch (type) {
        case 0: m_aiParamA = value / 2.0f; break;
        case 1: m_aiParamB = value / 2.0f; break;
        case 2: m_viewCosH = std::cos(value * kHalfDegree); break;
        case 3: m_viewCosV = std::cos(value * kHalfDegree); break;
        // Distances are scaled by 100, so 50 is stored as 5000, the default. An unknown type
        // changes nothing but still returns 1.
        case 4: m_visionDistance = value * 100.0f; break;
        case 5: m_alertVisionDistance = value * 100.0f; break;
        case 6: m_attackFactor = value; break;
        case 7: m_aiDistance = value * 100.0f; break;
        default: break;
    }
    return 1;
}

int DogEntity::OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) {
    // While this flag is set animation events are swallowed before the base class sees them; Setup
    // clears it.
    if (Flag2(eFlag2Secondary21)) return 0;
    return GameEntity::OnAnimationEvent(event, data, key);
}

void DogEntity::SetFiring(int value) {
    if (m_ai && GetEntityServices().aiSetFiring) GetEntityServices().aiSetFiring(m_ai, value);
}

int DogEntity::ApplyGravity(MoveState* rec) {
    if (!HasState(eEntityGravity | eEntityWorldCollision) || HasState(eEntityNoSupport)) return 0;
    // Gravity is added to what is already there, so it must be applied once for each step of the
    // move.
    rec->m_acceleration.y += rec->m_gravity;
    return 1;
}

int DogEntity::CreateModel(GodClump* asset, int noCollision, int* sized) {
    GameEntity::CreateModel(asset, noCollision, sized);
    // This replaces the atomic's flags rather than adding one, so the collision atomic is tested
    // but not rendered. It must follow the base call, which makes the atomic.
    if (RpAtomic* c = m_collisionAtomic.Get()) RpAtomicSetFlags(c, rpATOMICCOLLISIONTEST);
    return 1;
}

int DogEntity::DestroyModel() {
    GameEntity::DestroyModel();
    return 1;
}

void DogEntity::Shutdown() {
    if (!m_initialised) return;
    m_initialised = 0;
    ClearNamedObject(m_data.namedObject);
    if (m_ai && GetEntityServices().aiDestroyController) GetEntityServices().aiDestroyController(m_ai);
    // Cleared at once, so that later StepAI and SetFiring calls do nothing instead of using a
    // destroyed controller.
    m_ai = nullptr;
    DestroyModel();
    ReleasePrimaryAnimObject(this);
    DestroyEntityPObject(&m_pObjectHandle);
    DestroyEntityAIObject(&m_aiObjectHandle);
}
