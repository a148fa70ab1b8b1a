/*
 * Runs a scenery object that animates, follows a spline path, takes damage and carries a weapon or
 * a player. Create copies the trigger data and hands it to Setup, which leaves either a working
 * entity or one marked as failed. Each frame Update notes whether the object moved, runs the base
 * update and the collision sweep, then takes the spline step, while PostUpdate puts the mounted
 * weapon back on its attach point. Hits lower the shared hit points until SwapToDestroyed is
 * tried. The engine side is reached through the EntityServices function pointers, which are tested
 * before use because they may be unset.
 */
#include "world/classes/animated_bg_entity.h"

#include "framework/game_clock.h"
#include "platform/rw/rw_frame.h"
#include "world/collision/hit_record.h"
#include "world/animation/attach_points.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_services.h"
#include "world/collision/explosion_record.h"
#include "world/collision/shot_record.h"
#include "world/banks/god_clump.h"
#include "world/banks/render_parts.h"
#include "world/entity/topple_records.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

const EntityClassSizeRegistrar g_size("AnimatedBGEntity", AnimatedBGEntity::kConsoleSize, sizeof(AnimatedBGEntity));

constexpr std::uint32_t kNamedObjectFlags = 258;
// Tolerance for each axis, inclusive: a move from 5.0 to 5.005 counts as still.
constexpr float kStill = 0.01f;
// Multiplied by the path fraction covered per second: at speed 10 on a path of length 1000 the
// bank looks 30 * 0.01 = 0.3 of the path ahead.
constexpr float kBankLookAhead = 30.0f;

// Compared with the low two bits of the path's end mode; the other two values, 0 and 3, end the
// travel.
enum SplineEndMode { eSplineLoop = 1, eSplineBackAndForth = 2 };

bool Near(float a, float b) { return std::fabs(a - b) <= kStill; }

}  // namespace

// The data must be stored before Setup, which reads everything from m_data. Setup's return value
// is not used here; failure travels through the entity's state.
AnimatedBGEntity* AnimatedBGEntity::Create(Trigger* trigger, const AnimatedBGTriggerData& data) {
    void* memory = AllocateTriggerEntity(trigger, kConsoleSize);
    if (!memory) return nullptr;
    auto* e = new (memory) AnimatedBGEntity();
    e->m_data = data;
    e->Setup(trigger);
    return DroppedIfCreationFailed(e) ? nullptr : e;
}

// Harmless after an explicit Shutdown, since m_initialised is 0 by then.
AnimatedBGEntity::~AnimatedBGEntity() { Shutdown(); }

int AnimatedBGEntity::Setup(Trigger* trigger) {
    BindToTrigger(trigger);
    // Set before the model is looked up, so Shutdown does its full cleanup even for an entity
    // whose creation fails.
    m_initialised = 1;
    m_type = -1;
    SetFlag2(eFlag2Secondary21, false);
    m_destroyed = 0;
    m_banking = 0;
    // The fraction is cut off: 99.9 gives 99 points.
    m_hitPoints = m_maxHitPoints = static_cast<std::int32_t>(m_data.hitPoints);
    RwMatrixSetIdentity(&m_splineBase);
    BindNamedObject(m_data.namedObject, this, kNamedObjectFlags);

    ClearState(0xFFFFFFFFu);
    SetState(eEntityCollision | eEntityMoving);
    SetKindWord(eKindAnimatedBG);
    m_queryMask = 0xFFFFFFFFu;
    if (m_data.side == 1) SetKindWord(eKindAnimatedBG | 2);
    if (m_data.side == 2) SetKindWord(eKindAnimatedBG | 1);

    m_move.m_damping = RwV3d{-1.0f, 0.0f, -1.0f};
    m_move.m_friction = RwV3d{0.0f, 0.0f, 0.0f};
    m_move.m_maxSpeed = RwV3d{1e37f, 1e37f, 1e37f};
    m_move.m_limited = 0;
    m_move.m_angularDamping = RwV3d{-1.0f, -1.0f, -1.0f};
    m_splinePosition = 0.0f;
    m_splineEnd = 1.0f;

    // Without its model the entity gets no script objects and joins no list. The handles and path
    // are cleared and eEntityCreationFailed is set, so that Create can drop it.
    GodClump* model = LoadedModel(m_data.model);
    if (!model) {
        EmptyInitHook();
        m_aiObjectHandle = m_pObjectHandle = 0;
        m_splinePath = nullptr;
        m_splinePosition = m_splineSpeed = 0.0f;
        SetState(eEntityCreationFailed);
        return 0;
    }
    m_surfaceId = static_cast<std::int32_t>(model->value5);
    CreateModel(model, 0, nullptr);
    // Has to follow CreateModel, because the mask is applied to the clump made there.
    ClumpSetRenderPartState(m_renderClump.Get(), m_data.renderPartMask);
    TakePrimaryAnimObject(this, 2, true);

    m_aiObjectHandle = CreateEntityAIObject(this, m_data.stateMachine, m_data.taskList);
    m_pObjectHandle = CreateEntityPObject(this, 4);
    for (int k = 0; k < 3; ++k) m_sceneValues[k] = m_data.sceneValues[k];
    AddToList(this, eListAnimatedBG);

    if (m_data.spline) {
        m_splinePath = m_data.spline;
        m_splineSpeed = m_data.secondSpeed ? m_data.splineSpeeds[1] : m_data.splineSpeeds[0];
    }
    m_mountedWeapon = 0;
    if (m_data.mountedWeapon && GetEntityServices().createAttachedWeapon)
        StoreEntityHandle(&m_mountedWeapon, GetEntityServices().createAttachedWeapon(trigger, this));
    if (m_data.collisionMessages) SetState(eEntityCollisionNotify);
    return 1;
}

// --- Frame ---

void AnimatedBGEntity::Update(float dt) {
    // Moved since the last frame's update, by its path, its own movement
    // or anything that carries it.
    if (const RwV3d* p = GetPosition()) {
        // The first update has no known last place and reports no movement. The test comes before
        // this update's own movement, so a spline step taken now shows at the next update. The
        // last place is refreshed every time, so a drift of under 0.01 per update never adds up to
        // a move.
        m_moved = m_lastPlace.known && !(Near(p->x, m_lastPlace.at.x) && Near(p->y, m_lastPlace.at.y) &&
                                         Near(p->z, m_lastPlace.at.z))
                      ? 1
                      : 0;
        m_lastPlace = {*p, true};
    }
    GameEntity::Update(dt);
    SweepWhileStill();
    if (m_splinePath && !HasState(eEntityDead)) FollowSpline(dt);
}

// Serves entities that want collision messages but lack eEntityWorldCollision.
void AnimatedBGEntity::SweepWhileStill() {
    if (HasState(eEntityWorldCollision) || !m_data.collisionMessages) return;
    RwFrame* frame = GetRootFrame();
    const RwV3d* p = GetPosition();
    if (!frame || !p) return;
    const RwV3d& a = m_move.m_acceleration;
    const bool still = Near(p->x, m_prevPosition.x) && Near(p->y, m_prevPosition.y) && Near(p->z, m_prevPosition.z) &&
                       Near(a.x, 0.0f) && Near(a.y, 0.0f) && Near(a.z, 0.0f) && Flag2(eFlag2PositionChanged);
    if (still) return;
    // The ellipsoid is m_radius wide on both horizontal axes and m_halfHeight tall. The ground and
    // contact results go to locals that are not read afterwards.
    const RwV3d radii{m_radius, m_halfHeight, m_radius};
    int stepFlag = 0, groundFound = 0, contact = 0, ground = 0;
    float groundHeight = 0.0f;
    MoveEllipsoidRiding(this, frame, &m_centreOffset, &stepFlag, &radii, &groundHeight, &groundFound, &contact,
                        m_stepHeight, &ground, nullptr);
}

// Advances the path fraction, settles what happens at an end, places and turns the entity, and
// posts the arrival last, when the new position is already set.
void AnimatedBGEntity::FollowSpline(float dt) {
    const EntityServices& s = GetEntityServices();
    SplinePath* path = m_splinePath;
    const float length = s.splineLength ? s.splineLength(path) : 0.0f;
    // A path of no length has nowhere to take the entity.
    if (!(length > 0.0f) || !s.splinePointAt) return;

    // A speed above 1 is a distance per second, divided by the length to give a fraction: speed 10
    // on length 200 over 0.1 s steps 0.005. Otherwise it is already a fraction per second, halved:
    // 0.5 over 0.1 s steps 0.025.
    const float step = m_splineSpeed > 1.0f ? m_splineSpeed / length * dt : m_splineSpeed * dt * 0.5f;
    m_splinePosition = std::clamp(m_splinePosition + step, 0.0f, m_splineEnd);
    bool arrived = false, finished = false;
    // Both ends count as arrivals. The speed test keeps an entity halted at an end from announcing
    // its arrival every frame.
    if (m_splineSpeed != 0.0f && (m_splinePosition >= m_splineEnd || m_splinePosition <= 0.0f)) {
        arrived = true;
        // Without the service the mode is 0, so the travel finishes at the end.
        const int mode = (s.splineEndMode ? s.splineEndMode(path) : 0) & 3;
        if (mode == eSplineBackAndForth)
            m_splineSpeed = -m_splineSpeed;
        else if (mode == eSplineLoop)
            m_splinePosition = 0.0f;
        else
            finished = true;
    }

    // Sampled one step further on to get a facing direction. At the end of the path the clamp
    // makes both points equal, and LookAt is then skipped because there is no direction to face.
    const float ahead = std::clamp(m_splinePosition + step, 0.0f, 1.0f);
    RwV3d here, there;
    s.splinePointAt(path, &here, &m_splineBase, m_splinePosition);
    s.splinePointAt(path, &there, &m_splineBase, ahead);
    SetPosition(&here);
    if (there.x != here.x || there.y != here.y || there.z != here.z) LookAt(&there);

    if (m_banking) {
        const float rate = m_splineSpeed > 0.0f ? m_splineSpeed / length : m_splineSpeed;
        RwV3d far;
        // The look-ahead point is clamped to the path, so the bank fades as the end comes near.
        s.splinePointAt(path, &far, &m_splineBase, std::clamp(m_splinePosition + kBankLookAhead * rate, 0.0f, 1.0f));
        RwV3d u{far.x - here.x, 0.0f, far.z - here.z};
        const RwV3d heading{there.x - here.x, 0.0f, there.z - here.z};
        // The heading turned a quarter turn in the ground plane. Its normalised dot product with
        // the direction to the far point is the signed sine of the turn, scaled to at most 90
        // degrees. Heading (0, 1) in x and z with the far point toward (1, 1) gives -0.707 * 90,
        // about -64 degrees; a straight path gives 0.
        RwV3d n{-heading.z, 0.0f, heading.x};
        const float lu = std::sqrt(u.x * u.x + u.z * u.z), ln = std::sqrt(n.x * n.x + n.z * n.z);
        const float angle = lu > 0.0f && ln > 0.0f ? 90.0f * (n.x * u.x + n.z * u.z) / (lu * ln) : 0.0f;
        if (RwFrame* frame = GetRootFrame(); frame && angle != 0.0f) {
            const RwV3d z{0.0f, 0.0f, 1.0f};
            // Preconcatenation applies the roll before the existing matrix, so it turns about the
            // entity's own z axis and not the world's.
            RwFrameRotate(frame, &z, angle, rwCOMBINEPRECONCAT);
        }
    }

    if (arrived) {
        const std::uint32_t frameTime = FloatArgument(FrameTime);
        PostToEntity(this, "IHaveArrived", &frameTime, 1);
        PostToEntity(this, "SplinePath_ArrivedATDestination", nullptr, 0);
        // Dropping the path stops Update from calling this again, so the arrival is posted once.
        // The speed is kept, but without a path it no longer counts in GetLethalState.
        if (finished) {
            m_splinePath = nullptr;
            m_splineEnd = 1.0f;
            m_splinePosition = 0.0f;
        }
    }
}

int AnimatedBGEntity::GetLethalState() const {
    if (HasState(eEntityDead)) return 0;
    // m_moved sees a spline step only at the next update, so a path with a speed counts at once.
    return m_moved || (m_splinePath && m_splineSpeed != 0.0f) ? 1 : 0;
}

// The fraction is stored even without a path and is not clamped here; FollowSpline clamps it at
// its next step. Only the position changes, not the facing.
void AnimatedBGEntity::SetSplinePosition(float t) {
    m_splinePosition = t;
    const EntityServices& s = GetEntityServices();
    if (!m_splinePath || !s.splinePointAt) return;
    RwV3d p;
    s.splinePointAt(m_splinePath, &p, &m_splineBase, t);
    SetPosition(&p);
}

int AnimatedBGEntity::SetSplineSpeed(float speed) {
    m_splineSpeed = speed;
    return 1;
}

// --- Hits ---

int AnimatedBGEntity::OnHitByBullet(const HitRecord* hit) {
    if (!hit || !m_data.bulletDamage) return 0;
    // The side comes from the shooter while there is one, else from the team noted in the record.
    if (RefusesSide(hit->shooter ? hit->shooter->KindWord() : hit->shooterTeam, m_data.side1Hits, m_data.side2Hits))
        return 0;
    // Damage is cut to whole points: a hit of 0.9 takes none, yet the hit messages below are still
    // posted.
    m_hitPoints -= static_cast<std::int32_t>(hit->damage);
    PostBulletHit(this);
    NotifyTargetHit(this, hit->shooter, hit);
    // m_destroyed keeps further hits on the wreck from swapping again.
    if (GetHitPoints() <= 0 && !m_destroyed) {
        PostToEntity(this, "Destroyed", nullptr, 0);
        SwapToDestroyed();
    }
    return 0;
}

int AnimatedBGEntity::OnHitByExplosion(const ExplosionRecord* x) {
    if (!x || x->damage <= 0.0f) return 0;
    GameEntity* owner = EntityFromHandle(&x->shooterHandle);
    const ShotRecord shot{x->projectile, x->radiusX};
    // The side test runs first, so TestHitFrom is called even when explosions do no damage to this
    // object.
    if (!TestHitFrom(&shot, owner, nullptr) || !m_data.explosionDamage) return 0;
    m_hitPoints -= static_cast<std::int32_t>(x->damage);
    PostExplosionHit(this, x->Centre(), FloatArgument(x->radiusX));
    NotifyTargetHit(this, owner, nullptr);
    if (GetHitPoints() <= 0 && !m_destroyed) SwapToDestroyed();
    return 0;
}

int AnimatedBGEntity::OnCollisionByEntity(GameEntity* other) {
    if (!other) return 0;
    const RwV3d* f1 = GetForward();
    const RwV3d* f2 = other->GetForward();
    const RwMatrix* m1 = GetRootLTM();
    const RwMatrix* m2 = other->GetRootLTM();
    // Dot products of the two forward and right axes tell the script how the entities face each
    // other: for unit axes 1 is the same way, 0 square on and -1 opposite. A missing frame or
    // matrix gives 0.
    const float forward = f1 && f2 ? f1->x * f2->x + f1->y * f2->y + f1->z * f2->z : 0.0f;
    const float right = m1 && m2 ? m1->right.x * m2->right.x + m1->right.y * m2->right.y + m1->right.z * m2->right.z
                                 : 0.0f;
    const std::uint32_t args[3] = {other->GetAIObjectHandle(), FloatArgument(forward), FloatArgument(right)};
    PostToEntity(this, "CollisionByEntityNotification", args, 3);
    // A player causes both messages, the general one first.
    if (other->AsPlayerEntity()) PostToEntity(this, "CollisionByPlayerNotification", args, 3);
    const EntityServices& s = GetEntityServices();
    if (m_data.collisionMessages && s.sendMessageList)
        if (Trigger* t = m_triggerRef.Get()) s.sendMessageList(t, kCollisionMessageList, other);
    return 0;
}

// With the same model for both states only the flag is set and the clump stays. When the swap is
// not allowed or the model is not loaded, m_destroyed stays 0.
void AnimatedBGEntity::SwapToDestroyed() {
    if (m_data.destroyedModel == m_data.model) {
        m_destroyed = 1;
        return;
    }
    GodClump* destroyed = LoadedModel(m_data.destroyedModel);
    if (!m_data.destroyedSwap || !destroyed) return;
    // Reached only once the replacement is known to be loaded, so a missing one leaves the current
    // model in place.
    DestroyModel();
    CreateModel(destroyed, 0, nullptr);
    m_destroyed = 1;
}

// --- Accessors ---

int AnimatedBGEntity::UsesAsset(GodID asset) {
    // The first test keeps an empty id from matching a destroyed model that was not given.
    return !asset.IsNone() && (asset == m_data.model || asset == m_data.destroyedModel) ? 1 : 0;
}

PObject* AnimatedBGEntity::GetPObject() { return EntityPObjectOf(m_pObjectHandle); }

AIObject* AnimatedBGEntity::GetAIObject() { return EntityAIObjectOf(m_aiObjectHandle); }

int AnimatedBGEntity::GetSceneActionMessage(int index) {
    if (index < 0 || index >= 5) return -1;
    return m_data.actionMessages[index];
}

// Counts up to the first -1, so entries behind a gap are left out: {7, 9, -1, 4, -1} gives 2.
int AnimatedBGEntity::GetSceneActionCount() {
    int n = 0;
    while (n < 5 && m_data.actionMessages[n] != -1) ++n;
    return n;
}

void AnimatedBGEntity::SetSceneValue(int index, int value) {
    if (index >= 0 && index < 3) m_sceneValues[index] = static_cast<std::int16_t>(value);
}

int AnimatedBGEntity::OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) {
    if (Flag2(eFlag2Secondary21)) return 0;
    return GameEntity::OnAnimationEvent(event, data, key);
}

float AnimatedBGEntity::GetHealthFraction() {
    // Not clamped: 50 of 200 gives 0.25, and points below zero give a negative fraction. A maximum
    // of 0 gives 0 instead of a division by zero.
    return m_maxHitPoints != 0 ? static_cast<float>(m_hitPoints) / static_cast<float>(m_maxHitPoints) : 0.0f;
}

// Capped at the maximum only: 90 + 30 of 100 gives 100. SetHitPoints has no such cap.
void AnimatedBGEntity::AddHitPoints(int points) { m_hitPoints = std::min(m_hitPoints + points, m_maxHitPoints); }

// Runs once per Setup, guarded by m_initialised. The mounted weapon belongs to this entity and is
// destroyed with it, while the topple record is only marked as free for reuse.
void AnimatedBGEntity::Shutdown() {
    if (!m_initialised) return;
    m_initialised = 0;
    DestroyModel();
    ReleasePrimaryAnimObject(this);
    if (GetEntityServices().entityReleased) GetEntityServices().entityReleased(this);
    DestroyEntityPObject(&m_pObjectHandle);
    DestroyEntityAIObject(&m_aiObjectHandle);
    ClearNamedObject(m_data.namedObject);
    if (m_topple) m_topple->inUse = 0;
    m_topple = nullptr;
    if (GameEntity* weapon = GetMountedWeapon()) GameEntity::Destroy(weapon, 0);
    m_mountedWeapon = 0;
}

// --- Mounted weapon and rider ---

GameEntity* AnimatedBGEntity::GetMountedWeapon() { return EntityFromHandle(&m_mountedWeapon); }

void AnimatedBGEntity::PostUpdate(float dt) {
    GameEntity::PostUpdate(dt);
    GameEntity* weapon = GetMountedWeapon();
    RwFrame* weaponFrame = weapon ? weapon->GetRootFrame() : nullptr;
    if (!weaponFrame) return;
    // C++ keeps the sign in %, so 10 is added and the remainder taken again to stay within 0 to 9:
    // 12 gives '2' and -3 gives '7'.
    const auto digit = static_cast<std::uint32_t>('0' + (m_data.attachIndex % 10 + 10) % 10);
    const std::uint32_t tag = ('P' << 24) | ('G' << 16) | ('N' << 8) | digit;
    RwMatrix carrier;
    // A model without that attach point carries the weapon at its root frame.
    if (!AttachPointGetMatrix(m_renderClump.Get(), &carrier, tag, 0)) {
        RwFrame* root = GetRootFrame();
        if (!root) return;
        carrier = *RwFrameGetMatrix(root);
    }
    // The weapon's ATMT point sits on the carrier's point; without one the
    // weapon's own origin does.
    RwMatrix atmt, offset;
    constexpr std::uint32_t kWeaponMount = ('A' << 24) | ('T' << 16) | ('M' << 8) | 'T';
    if (AttachPointGetMatrix(weapon->m_renderClump.Get(), &atmt, kWeaponMount, 1))
        RwMatrixInvert(&offset, &atmt);
    else
        RwMatrixSetIdentity(&offset);
    // The offset acts first, then the carrier. With an unrotated ATMT point at (0, 5, 0) the
    // offset is (0, -5, 0), so the weapon's origin lands 5 below the mount and its ATMT point
    // exactly on it.
    RwMatrixMultiply(RwFrameGetMatrix(weaponFrame), &offset, &carrier);
    // The matrix was written directly, so RenderWare has to be told that the frame changed.
    RwFrameUpdateObjects(weaponFrame);
}

void AnimatedBGEntity::AttachPlayerToMountedWeapon(GameEntity* player) {
    GameEntity* weapon = GetMountedWeapon();
    if (weapon && player && GetEntityServices().mountedWeaponTake) GetEntityServices().mountedWeaponTake(weapon, player);
}

void AnimatedBGEntity::DetachPlayerFromMountedWeapon() {
    const EntityServices& s = GetEntityServices();
    GameEntity* weapon = GetMountedWeapon();
    GameEntity* user = weapon && s.mountedWeaponUser ? s.mountedWeaponUser(weapon) : nullptr;
    // The mask drops the low four bits, where the side bits lie, so a player of either side
    // matches.
    if (!user || (user->KindWord() & 0x3FFFFF0u) != eKindPlayer || !s.mountedWeaponLeave) return;
    s.mountedWeaponLeave(weapon, user);
}

// Only a rigid ride touches the frames; in both cases playerRide is told about the carrier.
void AnimatedBGEntity::AttachPlayer(GameEntity* player, std::uint32_t tag, int value, int rigid) {
    if (!player) return;
    RwFrame* root = GetRootFrame();
    RwFrame* playerFrame = player->GetRootFrame();
    if (rigid && root && playerFrame) {
        // The attach point's world place (the world origin for tag 0) in the
        // carrier's own frame.
        RwMatrix place;
        if (!tag || !AttachPointGetMatrix(m_renderClump.Get(), &place, tag, 0)) RwMatrixSetIdentity(&place);
        RwMatrix inverse, local;
        RwMatrixInvert(&inverse, RwFrameGetLTM(root));
        // Takes the world place into the root's space: a root at (100, 0, 0) without rotation and
        // a point at (100, 20, 0) give (0, 20, 0).
        RwMatrixMultiply(&local, &place, &inverse);
        const EntityServices& s = GetEntityServices();
        local.pos.y += (s.playerTriggerHeight ? s.playerTriggerHeight(player) : 0.0f) + 10.0f;
        *RwFrameGetMatrix(playerFrame) = local;
        RwFrameAddChild(root, playerFrame);
        RwFrameUpdateObjects(playerFrame);
    }
    if (GetEntityServices().playerRide) GetEntityServices().playerRide(player, this, tag, value, rigid);
}

void AnimatedBGEntity::DetachPlayer(GameEntity* player) {
    const EntityServices& s = GetEntityServices();
    // Does nothing unless the player is riding, so a stray call cannot disturb another state.
    if (!player || !s.playerState || s.playerState(player) != kPlayerStateRiding) return;
    RwFrame* root = GetRootFrame();
    RwFrame* playerFrame = player->GetRootFrame();
    if (root && playerFrame && RwFrameGetParent(playerFrame) == root) {
        // Copied by value before the frame is unlinked, since the world matrix depends on the
        // parent. Written back as the local matrix, it keeps the player where the ride ended.
        const RwMatrix world = *RwFrameGetLTM(playerFrame);
        RwFrameRemoveChild(playerFrame);
        *RwFrameGetMatrix(playerFrame) = world;
        RwFrameUpdateObjects(playerFrame);
    }
    // A null carrier tells the player's side that the ride is over, for rigid and other rides
    // alike.
    if (s.playerRide) s.playerRide(player, nullptr, 0, 0, 0);
}
