/*
 * Runs a scripted mechanism from creation to shutdown. CreateFromTrigger allocates it and
 * InitFromTrigger gives it a model, an AI object and, if the trigger names one, a spline path.
 * Update then moves it along the path and posts arrival messages, while the hit handlers take
 * points off. Hit rules and the particle id stay in the trigger and are fetched through
 * OwnerTrigger when needed, so without its trigger a mechanism takes no damage. Running out of
 * points removes nothing here; Shutdown only checks the count to decide on particles.
 */
#include "levelobjects/simple_mechanic_entity.h"

#include "framework/game_clock.h"
#include "god/god_database.h"
#include "levelobjects/simple_mechanic_trigger.h"
#include "levelobjects/spline_path.h"
#include "render/particle_systems.h"
#include "world/banks/god_clump.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"
#include "world/collision/shot_record.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace {

// Registered during static initialisation: pairs the size CreateFromTrigger passes to Allocate
// with the class's real size in this build.
const EntityClassSizeRegistrar g_size("SimpleMechanicEntity", SimpleMechanicEntity::kConsoleSize,
                                      sizeof(SimpleMechanicEntity));

constexpr float kNoLimit = 1e37f;

// Damage as whole points: a value beyond the range of a point count counts
// as the most there is, NaN as none.
std::int32_t Truncated(float damage) {
    // Casting a float outside the integer range is undefined, so the limits are tested first.
    // 2147483647.0f is rounded to 2 to the power 31, the first value that does not fit, hence the
    // >=. In range the fraction is dropped: 12.9 gives 12.
    if (std::isnan(damage)) return 0;
    if (damage >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (damage <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(damage);
}

std::int32_t Saturated(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

SimpleMechanicEntity* SimpleMechanicEntity::CreateFromTrigger(SimpleMechanicTrigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = Allocate(kConsoleSize, trigger->HasFlag(Trigger::eFlagMayEvict) ? 1 : 0, trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* mechanism = new (memory) SimpleMechanicEntity();
    // The return value is not needed, since a failed set-up is marked in the entity's state for
    // the check below.
    mechanism->InitFromTrigger(trigger);
    return DroppedIfCreationFailed(mechanism) ? nullptr : mechanism;
}

SimpleMechanicEntity::~SimpleMechanicEntity() { Shutdown(); }

int SimpleMechanicEntity::InitFromTrigger(SimpleMechanicTrigger* trigger) {
    if (trigger->m_objectId.first != 0) BindNamedObject(trigger->m_objectId, this, kNamedObjectKind);
    // Set before anything can fail, so that Shutdown, called by the destructor, also cleans up
    // after a half-finished set-up. The trigger is bound early too, as Shutdown needs it to clear
    // the named object.
    m_alive = 1;
    BindToTrigger(trigger);
    m_flags = eEntityCollision | (std::uint64_t{eKindSimpleMechanic} << 32);
    m_queryMask = 0xFFFFFFFFu;
    m_move.m_friction = RwV3d{0.0f, 0.0f, 0.0f};
    m_move.m_maxSpeed = RwV3d{kNoLimit, kNoLimit, kNoLimit};
    m_move.m_limited = 1;
    m_hitPoints = m_maxHitPoints = trigger->m_hitPoints;
    m_splineEnd = 1.0f;
    RwMatrixSetIdentity(&m_splineMatrix);

    GodAsset* asset = trigger->m_modelId.IsNone() ? nullptr : GodAssetFind(trigger->m_modelId);
    if (!asset || asset->GetType() != GodClump::kType ||
        !CreateModel(static_cast<GodClump*>(asset), 0, nullptr)) {
        SetState(eEntityCreationFailed);
        m_splineSpeed = 0.0f;
        m_aiObject = 0;
        m_spline = nullptr;
        m_splinePos = 0.0f;
        return 0;
    }
    m_aiObject = CreateEntityAIObject(this, trigger->m_scriptClass, trigger->m_task);
    AddToList(this, eListSimpleMechanic);
    m_splinePos = 0.0f;
    m_spline = trigger->m_splinePath.IsNone() ? nullptr : SplinePath::FromNamedObject(trigger->m_splinePath);
    m_splineSpeed = 0.0f;
    // Going through the setter means a speed that is not finite leaves the 0 set above.
    if (m_spline) SetSplineSpeed(trigger->m_splineSpeed);
    return 1;
}

SimpleMechanicTrigger* SimpleMechanicEntity::OwnerTrigger() const {
    Trigger* t = m_triggerRef.Get();
    // The type is checked before the cast; callers must expect null.
    return t && t->GetTriggerType() == SimpleMechanicTrigger::kType ? static_cast<SimpleMechanicTrigger*>(t) : nullptr;
}

// --- Frame ---

void SimpleMechanicEntity::Update(float dt) {
    GameEntity::Update(dt);
    if (!m_spline || HasState(eEntityDead)) return;
    // The speed is added once per update and dt plays no part: at 0.01 the path from 0 to 1 takes
    // about 100 updates.
    m_splinePos = std::clamp(m_splinePos + m_splineSpeed, 0.0f, m_splineEnd);
    bool arrived = false, released = false;
    // A mechanism at rest on an end has speed 0 and does not arrive again and again. Setting off
    // from 0 is no arrival either, because the position has already moved on. When reversing at
    // speed 0.05, 0.98 is clamped to 1, the speed becomes -0.05 and the next position is 0.95.
    if (m_splineSpeed != 0.0f && (m_splinePos >= m_splineEnd || m_splinePos <= 0.0f)) {
        arrived = true;
        const std::uint32_t mode = m_spline->EndModeOf();
        if (mode == SplinePath::eEndReverse)
            m_splineSpeed = -m_splineSpeed;
        else if (mode == SplinePath::eEndRestart)
            m_splinePos = 0.0f;
        else
            released = true;
    }
    RwV3d here, ahead;
    if (m_spline->GetPointAt(&here, &m_splineMatrix, m_splinePos)) {
        SetPosition(&here);
        // Looks one step ahead with the speed as it is after any reversal, so the model faces its
        // new direction. Where both points coincide, as at the end of a path being released, there
        // is no direction to take and the facing is kept.
        if (m_spline->GetPointAt(&ahead, &m_splineMatrix, std::clamp(m_splinePos + m_splineSpeed, 0.0f, 1.0f)) &&
            (ahead.x != here.x || ahead.y != here.y || ahead.z != here.z))
            LookAt(&ahead);
    }
    // Posted after the mechanism has been placed and before the path is let go.
    if (arrived) {
        const std::uint32_t now = FloatArgument(FrameTime);
        PostToEntity(this, "IHaveArrived", &now, 1);
        PostToEntity(this, "SplinePath_ArrivedATDestination", nullptr, 0);
    }
    if (released) {
        // Without a path the next Update returns before the spline step, so the arrival messages
        // do not repeat.
        m_spline = nullptr;
        m_splineEnd = 1.0f;
        m_splinePos = 0.0f;
    }
}

void SimpleMechanicEntity::SetSplinePosition(float t) {
    // NaN would pass through the clamp, since both of its comparisons are false, so it is turned
    // into 0 first.
    m_splinePos = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    RwV3d p;
    if (m_spline && m_spline->GetPointAt(&p, &m_splineMatrix, m_splinePos)) SetPosition(&p);
}

int SimpleMechanicEntity::SetSplineSpeed(float speed) {
    if (std::isfinite(speed)) m_splineSpeed = speed;
    return 1;
}

int SimpleMechanicEntity::UsesAsset(GodID asset) {
    const SimpleMechanicTrigger* trigger = OwnerTrigger();
    return trigger && !asset.IsNone() && asset == trigger->m_modelId ? 1 : 0;
}

// --- Hits ---

void SimpleMechanicEntity::TakeDamage(float damage) {
    // Subtracts in 64 bits and clamps, so huge damage cannot wrap round to a positive count. The
    // result may go below 0, and damage under 1 takes nothing off.
    m_hitPoints = Saturated(std::int64_t{m_hitPoints} - Truncated(damage));
}

int SimpleMechanicEntity::OnHitByBullet(const HitRecord* hit) {
    const SimpleMechanicTrigger* trigger = OwnerTrigger();
    // Written as a negated test so that NaN damage is refused along with 0 and less.
    if (!hit || !(hit->damage > 0.0f) || !trigger || !trigger->m_bulletsHurt) return 0;
    // Without a shooter entity the hit's team word is tested for the same two bits. A shooter with
    // both bits set must be allowed by both settings.
    const std::uint32_t shooter = hit->shooter ? hit->shooter->KindWord() : hit->shooterTeam;
    if ((shooter & 0x1) && !trigger->m_shooterBit32Hurts) return 0;
    if ((shooter & 0x2) && !trigger->m_shooterBit33Hurts) return 0;
    PostBulletHit(this);
    TakeDamage(hit->damage);
    NotifyTargetHit(this, hit->shooter, hit);
    return 0;
}

int SimpleMechanicEntity::OnHitByExplosion(const ExplosionRecord* x) {
    const SimpleMechanicTrigger* trigger = OwnerTrigger();
    if (!x || !(x->damage > 0.0f) || !trigger) return 0;
    GameEntity* shooter = EntityFromHandle(&x->shooterHandle);
    const ShotRecord shot{x->projectile, x->radiusX};
    // The shot test runs even when explosions do no harm, as the setting is looked at after it.
    if (!TestHitFrom(&shot, shooter, nullptr) || !trigger->m_explosionsHurt) return 0;
    // Points come off before the message is posted, the reverse of the bullet order.
    TakeDamage(x->damage);
    PostExplosionHit(this, x->Centre(), FloatArgument(x->radiusY));
    NotifyTargetHit(this, shooter, nullptr);
    return 0;
}

// --- Script queries ---

AIObject* SimpleMechanicEntity::GetAIObject() { return EntityAIObjectOf(m_aiObject); }

// No hit points to begin with is no health, not a division by 0.
float SimpleMechanicEntity::GetHealthFraction() {
    return m_maxHitPoints > 0 ? static_cast<float>(m_hitPoints) / static_cast<float>(m_maxHitPoints) : 0.0f;
}

void SimpleMechanicEntity::AddHitPoints(int points) {
    // The sum is capped at the starting points: with a maximum of 100, adding 25 to 90 gives 100.
    // Negative points take away.
    m_hitPoints = Saturated(std::min<std::int64_t>(std::int64_t{m_hitPoints} + points, m_maxHitPoints));
}

void SimpleMechanicEntity::Shutdown() {
    // Makes a second call harmless, such as the destructor's after an explicit shutdown.
    if (!m_alive) return;
    const SimpleMechanicTrigger* trigger = OwnerTrigger();
    // Particles appear only if the points have run out; a mechanism removed with points left goes
    // without them. This comes before DestroyModel because the effect is placed by the root
    // matrix.
    if (m_hitPoints <= 0 && trigger && trigger->m_destroyParticles != 0) {
        if (const RwMatrix* at = GetRootLTM()) SpawnParticleSystem(trigger->m_destroyParticles, at, 0, 0, 0, 0);
    }
    m_alive = 0;
    DestroyModel();
    DestroyEntityAIObject(&m_aiObject);
    if (trigger) ClearNamedObject(trigger->m_objectId);
}
