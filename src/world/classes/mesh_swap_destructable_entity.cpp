/*
 * Gives a trigger an object that takes damage and can change to a second model. Create stores the
 * data and calls Setup, which needs the first model loaded, then makes the AI object and joins the
 * list. Bullets, explosions and vehicles lower m_hitPoints, subject to the switches in m_data, and
 * send messages on. None of them changes the model: that happens only when SwapToDestroyedVersion
 * is called. Shutdown releases everything once, guarded by m_initialised.
 */
#include "world/classes/mesh_swap_destructable_entity.h"

#include "core/host_log.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/collision/explosion_record.h"
#include "world/collision/shot_record.h"
#include "world/banks/god_clump.h"
#include "world/entity/world_entity_support.h"

#include <new>

namespace {

const EntityClassSizeRegistrar g_size("MeshSwapDestructableEntity", MeshSwapDestructableEntity::kConsoleSize,
                                      sizeof(MeshSwapDestructableEntity));

constexpr std::uint32_t kNamedObjectFlags = 1026;

}  // namespace

MeshSwapDestructableEntity* MeshSwapDestructableEntity::Create(Trigger* trigger,
                                                               const MeshSwapDestructableData& data) {
    void* memory = AllocateTriggerEntity(trigger, kConsoleSize);
    if (!memory) return nullptr;
    auto* e = new (memory) MeshSwapDestructableEntity();
    // Setup reads hit points, names and models from this copy, so it has to be filled first.
    e->m_data = data;
    e->Setup(trigger);
    return DroppedIfCreationFailed(e) ? nullptr : e;
}

MeshSwapDestructableEntity::~MeshSwapDestructableEntity() { Shutdown(); }

int MeshSwapDestructableEntity::Setup(Trigger* trigger) {
    m_initialised = 1;
    BindToTrigger(trigger);
    m_queryMask = 0xFFFFFFFFu;
    ClearState(0xFFFFFFFFu);
    SetState(eEntityCollision);
    // The same kind word as the custom trigger's entity, so a test of that word alone does not
    // tell the two apart.
    SetKindWord(eKindCustomTrigger);
    m_hitPoints = m_data.hitPoints;
    BindNamedObject(m_data.namedObject, this, kNamedObjectFlags);
    GodClump* model = LoadedModel(m_data.model);
    // The object is useless without its first model, so it is marked as failed and Create returns
    // null. The destroyed model is not looked up until the swap.
    if (!model) {
        EmptyInitHook();
        m_aiObjectHandle = 0;
        SetState(eEntityCreationFailed);
        return 0;
    }
    CreateModel(model, 0, nullptr);
    m_aiObjectHandle = CreateEntityAIObject(this, m_data.stateMachine, m_data.taskList);
    AddToList(this, eListMeshSwapDestructable);
    return 1;
}

int MeshSwapDestructableEntity::UsesAsset(GodID asset) {
    // The destroyed model counts even while the intact one is shown, because the swap needs it
    // loaded.
    return !asset.IsNone() && (asset == m_data.model || asset == m_data.destroyedModel) ? 1 : 0;
}

int MeshSwapDestructableEntity::OnHitByBullet(const HitRecord* hit) {
    if (!hit || !m_data.bulletDamage) return 0;
    // The side is judged by the shooter's kind word, or by the team stored in the hit when there
    // is no shooter. A refused hit costs no points and sends no message.
    if (RefusesSide(hit->shooter ? hit->shooter->KindWord() : hit->shooterTeam, m_data.side1Hits, m_data.side2Hits))
        return 0;
    // The fraction is dropped, so 7.8 takes 7 points, and the total may fall below zero.
    m_hitPoints -= static_cast<std::int32_t>(hit->damage);
    PostBulletHit(this);
    NotifyTargetHit(this, hit->shooter, hit);
    return 0;
}

int MeshSwapDestructableEntity::OnHitByExplosion(const ExplosionRecord* x) {
    if (!x || x->damage <= 0.0f) return 0;
    GameEntity* owner = EntityFromHandle(&x->shooterHandle);
    const ShotRecord shot{x->projectile, x->radiusX};
    // The blast must pass the hit test as a shot from its owner, and the data must allow explosion
    // damage.
    if (!TestHitFrom(&shot, owner, nullptr) || !m_data.explosionDamage) return 0;
    m_hitPoints -= static_cast<std::int32_t>(x->damage);
    PostExplosionHit(this, x->Centre(), FloatArgument(x->radiusX));
    NotifyTargetHit(this, owner, nullptr);
    return 0;
}

int MeshSwapDestructableEntity::OnEntityImpact(GameEntity* other) {
    // The explosion switch governs vehicles too. Unlike the dog, this object does not look at the
    // vehicle's speed, so a slow touch also costs the fixed 100.
    if (!other || !(other->KindWord() & kVehicleBits) || !m_data.explosionDamage) return 0;
    m_hitPoints -= 100;
    const RwV3d* p = other->GetPosition();
    // Reported as an explosion of radius 1 at the vehicle's position, or at the origin if it has
    // none.
    PostExplosionHit(this, p ? *p : RwV3d{0.0f, 0.0f, 0.0f}, FloatArgument(1.0f));
    return 0;
}

AIObject* MeshSwapDestructableEntity::GetAIObject() { return EntityAIObjectOf(m_aiObjectHandle); }

void MeshSwapDestructableEntity::SwapToDestroyedVersion() {
    // Without a destroyed model the present one stays, and the particles and the collision change
    // below still follow.
    if (!m_data.destroyedModel.IsNone()) {
        DestroyModel();
        GodClump* destroyed = LoadedModel(m_data.destroyedModel);
        if (!destroyed) return;
        CreateModel(destroyed, 0, nullptr);
    }
    // An id of 0 means no particles. The effect is placed at the entity's position and is left out
    // if there is none.
    if (m_data.destructionParticles && GetEntityServices().spawnParticles)
        if (const RwV3d* p = GetPosition()) GetEntityServices().spawnParticles(m_data.destructionParticles, p);
    // Unless the data keeps it, collision ends here, so the wreck no longer blocks what the intact
    // object did.
    if (!m_data.keepCollision) ClearState(eEntityCollision);
    if (const RwV3d* p = GetPosition())
        HostLog("mesh-swap destructable: destroyed at %.0f,%.0f,%.0f with %d hit points\n", static_cast<double>(p->x),
                static_cast<double>(p->y), static_cast<double>(p->z), m_hitPoints);
}

void MeshSwapDestructableEntity::Shutdown() {
    if (!m_initialised) return;
    // Cleared first, so the destructor's call after an explicit Shutdown does not release the
    // model and the AI object again.
    m_initialised = 0;
    DestroyModel();
    DestroyEntityAIObject(&m_aiObjectHandle);
    ClearNamedObject(m_data.namedObject);
}
