/*
 * Builds collectable entities and handles their landing, hit tests and teardown. CreateFromTrigger
 * and Spawn both allocate from the entity pool and end in SetUp, which clones a model, places it
 * in the world sections and hangs an undrawn atomic on it for hit tests. The raise given to SetUp
 * decides whether the pickup rests or falls; a falling one loses its moving bits once it is on the
 * ground. m_modelLive ties SetUp to Shutdown, so teardown acts only on a pickup whose model was
 * made.
 */
#include "actors/pickups/pickup_entity.h"

#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "god/god_database.h"
#include "levelobjects/spawning/pickup_trigger.h"
#include "levelobjects/spawning/pickup_types.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_list.h"

#include <new>

namespace {

// File-scope: registers the class's size with the pools at start-up.
const EntityClassSizeRegistrar g_size("PickupEntity", PickupEntity::kConsoleSize, sizeof(PickupEntity));

// A pickup made to stay: hittable only. Any other falls: physics, moving
// and world collision as well.
constexpr std::uint32_t kRestingFlags = eEntityCollision;
constexpr std::uint32_t kFallingFlags = eEntityCollision | eEntityGravity | eEntityMoving | eEntityWorldCollision;
constexpr std::uint32_t kZoneLighting = 0x20000;
constexpr std::uint8_t kPickupAtomicCollisionFlags = 4;
constexpr float kModelSphereFactor = 1.5f;
constexpr float kPickupSphereFactor = 2.0f;

// Returning the atomic keeps RpClumpForAllAtomics going; a null return would end the walk early.
RpAtomic* SetCollideAndRender(RpAtomic* atomic, void*) {
    RpAtomicSetFlags(atomic, rpATOMICCOLLISIONTEST | rpATOMICRENDER);
    return atomic;
}

// Null when the type is out of range, names no model or its clump is not found. The clump belongs
// to the asset, which is why SetUp works on a clone.
RpClump* TypeModel(int type) {
    const PickupType* t = GetPickupType(type);
    if (!t || t->model.IsNone()) return nullptr;
    GodClump* clump = GodAsClump(GodAssetFind(t->model));
    return clump ? clump->GetClump() : nullptr;
}

}  // namespace

RpClump* PickupInfo::GetModelClump() const { return TypeModel(type); }

void PickupTypeOrientation(const float degrees[3], RwMatrix* out) {
    static constexpr RwV3d kX{1.0f, 0.0f, 0.0f}, kY{0.0f, 1.0f, 0.0f}, kZ{0.0f, 0.0f, 1.0f};
    RwMatrixSetIdentity(out);
    // Pre-concatenation puts each new turn in front of the earlier ones, so a model point is
    // turned about x first, then y, then z.
    RwMatrixRotate(out, &kZ, degrees[2], rwCOMBINEPRECONCAT);
    RwMatrixRotate(out, &kY, degrees[1], rwCOMBINEPRECONCAT);
    RwMatrixRotate(out, &kX, degrees[0], rwCOMBINEPRECONCAT);
}

PickupEntity::PickupEntity() = default;

PickupEntity::~PickupEntity() { Shutdown(); }

PickupEntity* PickupEntity::CreateFromTrigger(PickupTrigger* trigger) {
    if (!trigger) return nullptr;
    const int mayEvict = trigger->HasFlag(Trigger::eFlagMayEvict) ? 1 : 0;
    void* memory = Allocate(kConsoleSize, mayEvict, trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* pickup = new (memory) PickupEntity();
    pickup->InitFromTrigger(trigger);
    // InitFromTrigger returns nothing, so a failed set-up is reported through this state bit.
    if (pickup->HasState(eEntityCreationFailed)) {
        Destroy(pickup, 0);
        return nullptr;
    }
    return pickup;
}

PickupEntity* PickupEntity::Spawn(int type, int amount, const RwMatrix& matrix, int orientFromType, RpClump* clump,
                                  float raise) {
    void* memory = Allocate(kConsoleSize, 0, kTriggerType);
    if (!memory) return nullptr;
    auto* pickup = new (memory) PickupEntity();
    // With no trigger, the lighting test at the end of SetUp finds null and zone lighting is
    // always switched on.
    pickup->m_triggerRef.Set(nullptr);
    if (!pickup->SetUp(type, amount, matrix, orientFromType, clump, raise)) {
        // The pool slot goes back: nothing of the pickup was made.
        Destroy(pickup, 0);
        return nullptr;
    }
    return pickup;
}

void PickupEntity::InitFromTrigger(PickupTrigger* trigger) {
    // Binding comes before SetUp, which reads the trigger reference for its lighting flag.
    BindToTrigger(trigger);
    const bool dropped = trigger->m_dropped != 0;
    // A dropped pickup takes its type's rotation and a raise of 0, so it falls; any other keeps
    // the trigger's full matrix and stays put.
    if (!SetUp(trigger->m_pickupType, trigger->m_amount, trigger->Matrix(), dropped ? 1 : 0, nullptr,
               dropped ? 0.0f : kStayPut)) {
        EmptyInitHook();
        SetState(eEntityCreationFailed);
    }
}

PickupTrigger* PickupEntity::CreatingTrigger() const {
    ::Trigger* t = m_triggerRef.Get();
    // The type check guards the downcast: a trigger of another type gives null.
    return t && t->GetTriggerType() == PickupTrigger::kType ? static_cast<PickupTrigger*>(t) : nullptr;
}

bool PickupEntity::SetUp(int type, int amount, const RwMatrix& m0, int orientFromType, RpClump* clump, float raise) {
    const PickupType* t = GetPickupType(type);
    if (!t) return false;
    RpClump* model = clump ? clump : TypeModel(type);
    if (!model || !ClumpFirstAtomic(model)) return false;
    // The clone is the last step that can fail. Everything before it only reads, so a false return
    // leaves m_modelLive at 0 and nothing to undo.
    RpClump* clone = RpClumpClone(model);
    if (!clone) return false;

    m_modelLive = 1;
    SetFlag2(eFlag2Secondary21, true);
    m_halfHeight = t->size;
    m_radius = t->size;
    m_stepHeight = t->size * 0.5f;
    m_centreOffset = RwV3d{0.0f, 0.0f, 0.0f};
    // Replaces the low 32 flag bits and keeps the high ones. The raise is compared exactly with
    // kStayPut: -1 rests, while any other value, 0 included, falls.
    m_flags = (m_flags & ~0xFFFFFFFFull) | (raise == kStayPut ? kRestingFlags : kFallingFlags);
    SetKindWord(kPickupClass);
    m_queryMask = kCollisionClassMask;
    m_move.m_damping = RwV3d{-1.0f, -1.0f, -1.0f};
    m_move.m_friction = RwV3d{0.0f, 0.0f, 0.0f};
    m_move.m_maxSpeed = RwV3d{1000.0f, 1000.0f, 1000.0f};
    m_move.m_limited = 0;
    m_move.m_angularDamping = RwV3d{-1.0f, -1.0f, -1.0f};
    m_info = PickupInfo{1, amount, type};

    RwFrame* frame = RpClumpGetFrame(clone);
    if (!frame) {
        frame = RwFrameCreate();
        RpClumpSetFrame(clone, frame);
    }
    m_rootFrameRef.Set(frame);

    RwMatrix m = m0;
    if (orientFromType) {
        PickupTypeOrientation(t->rotation, &m);
        // PickupTypeOrientation starts from identity and so wipes the position, which is put back
        // here.
        m.pos = m0.pos;
    }
    // kStayPut is applied as an offset too: a resting pickup given y = 50 ends at 49.
    m.pos.y += raise;
    RwFrameTransform(frame, &m, rwCOMBINEREPLACE);
    RwFrameUpdateObjects(frame);

    m_renderClump.Release();
    m_renderClump.Set(clone);
    RpClumpForAllAtomics(clone, SetCollideAndRender, nullptr);
    m_renderClump.SetOwner(this);
    SectionsPlaceClump(clone);
    AddToList(this, eListPickups);

    RwSphere sphere{{0.0f, 0.0f, 0.0f}, 0.0f};
    ClumpGetBoundingSphere(clone, &sphere);
    // Both spheres are scaled from the radius measured before this one is enlarged: a radius of 10
    // gives the model's first atomic 15 and the pick-up atomic 20.
    const RwSphere modelSphere{sphere.center, sphere.radius * kModelSphereFactor};
    RpAtomicSetBoundingSphere(ClumpFirstAtomic(clone), &modelSphere);

    // The pick-up atomic sits at the model's origin and moves with it; it
    // is only tested, never drawn.
    if (RpAtomic* pick = RpAtomicCreate()) {
        RwFrame* at = RwFrameCreate();
        RwMatrix inverse, local;
        RwMatrixInvert(&inverse, RwFrameGetLTM(frame));
        // Expresses m relative to the root frame. The root was just set to m, so with no parent
        // above it the result is identity and the atomic sits at the model's origin.
        RwMatrixMultiply(&local, &m, &inverse);
        *RwFrameGetMatrix(at) = local;
        RwFrameAddChild(frame, at);
        RwFrameUpdateObjects(at);
        RpAtomicSetFrame(pick, at);
        const RwSphere pickSphere{sphere.center, sphere.radius * kPickupSphereFactor};
        RpAtomicSetBoundingSphere(pick, &pickSphere);
        RpAtomicSetFlags(pick, rpATOMICCOLLISIONTEST);
        AtomicSetCollisionFlags(pick, kPickupAtomicCollisionFlags);
        SectionsPlaceAtomic(pick);
        m_collisionAtomic.Release();
        m_collisionAtomic.Set(pick);
        m_collisionAtomic.SetOwner(this);
    }

    ::Trigger* trigger = m_triggerRef.Get();
    if (!(trigger && trigger->HasFlag(Trigger::eFlagNoZoneLighting))) SetState(kZoneLighting);
    return true;
}

void PickupEntity::HandleWorldCollision(float dt) {
    GameEntity::HandleWorldCollision(dt);
    // The base class runs first, as it may be what sets the on-ground bit. Dropping both bits then
    // stops a landed pickup from being moved or tested against the world again.
    if (HasState(eEntityOnGround)) ClearState(eEntityMoving | eEntityWorldCollision);
}

int PickupEntity::UsesAsset(GodID asset) {
    const PickupType* t = GetPickupType(m_info.type);
    return t && asset.first == t->model.first && asset.second == t->model.second ? 1 : 0;
}

// Reports a hit without looking at any triangles, so the enlarged bounding spheres, not the
// model's shape, decide what touches a pickup. The context may be null.
int PickupEntity::IntersectGeometry(RpAtomic*, RpIntersection*, MoveContext* context) {
    if (context) context->entityContact = 1;
    return 1;
}

void PickupEntity::OnHitGroundOrWall(int contact) {
    m_move.m_damping = RwV3d{-1.0f, -1.0f, -1.0f};
    SetPhysicsActive(0);
    // Only a nonzero contact counts as landing. With zero, physics is switched off but the moving
    // and world collision bits stay as they were.
    if (contact) {
        SetState(eEntityOnGround);
        ClearState(eEntityMoving | eEntityWorldCollision);
    }
}

void PickupEntity::Shutdown() {
    // Makes a second call harmless: the destructor calls this again after any earlier shutdown,
    // and a pickup whose SetUp failed has nothing to remove.
    if (!m_modelLive) return;
    m_modelLive = 0;
    // The atomic and the clump each leave the sections before their references are released, so
    // the sections keep no pointer to a freed object.
    if (RpAtomic* pick = m_collisionAtomic.Get()) SectionsRemoveAtomic(pick);
    m_collisionAtomic.Release();
    m_collisionAtomic.Set(nullptr);
    if (RpClump* clump = m_renderClump.Get()) SectionsRemoveClump(clump);
    m_rootFrameRef.Set(nullptr);
    m_renderClump.Release();
}
