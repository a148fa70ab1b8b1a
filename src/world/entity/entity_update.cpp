/*
 * Runs one frame of movement for the entities in the game's lists. UpdateEntities walks the lists
 * and RunSteps takes an entity through its steps: Update animates it and places its props, Move
 * turns accelerations into a change of its frame, HandleWorldCollision corrects that change
 * against the world, and PostUpdate applies the animation and bounds the height. MoveState carries
 * data between steps and frames: velocity and acceleration are in the entity's own axes, and
 * ResolveMove uses up the extra displacement and rotation. World collision leaves support states
 * that ApplyGravity reads on the next frame, so the order of steps matters.
 */
#include "world/entity/entity_update.h"
#include "world/entity/entity_variants.h"

#include "framework/game_clock.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "world/animation/anim_object.h"
#include "world/animation/attach_points.h"
#include "world/collision/collision_stats.h"
#include "world/entity/entity_list.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_services.h"
#include "world/banks/entity_uv_anim.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"
#include "world/proximity/proximity.h"
#include "world/collision/world_line_query.h"

#include <algorithm>
#include <cmath>

namespace {

// The entity being updated now: one update at a time.
GameEntity* g_updating = nullptr;

// Longest step, in the frame time's 60 Hz units, that Move and HandleWorldCollision give a
// character: 4 units are 1/15 of a second.
constexpr float kSoldierStepCap = 4.0f;
constexpr float kChangeThreshold = 0.01f;
// PostUpdate reacts to a height beyond this limit but puts the entity back at the smaller clamp,
// well inside the limit.
constexpr float kSanityLimit = 10000000.0f;
constexpr float kSanityClamp = 1000000.0f;
constexpr float kRotationThreshold = 0.001f;
constexpr float kAnimRootLimit = 100000000.0f;
constexpr float kFollowSpacing = 500.0f;
constexpr float kPlayerEyeOffset = 120.0f;
// The blob shadow is cast from this far above the entity's origin, and its size.
constexpr float kShadowRise = 50.0f;
constexpr float kShadowSize = 100.0f;
// A controller whose state word shares no bit with this mask gets its contact record cleared and
// left out of the sweep.
constexpr std::uint32_t kAIContactRecordStates = 0x840001;

bool IsCharacter(const GameEntity* e) { return (e->KindWord() & eKindSoldier) != 0; }

bool IsZero(const RwV3d& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

float LengthSquared(const RwV3d& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// Tests the axes one by one, not the length: (0.009, 0.009, 0.009) does not exceed 0.01 although
// it is about 0.0156 long.
bool Exceeds(const RwV3d& v, float limit) {
    return std::fabs(v.x) > limit || std::fabs(v.y) > limit || std::fabs(v.z) > limit;
}

float Distance(const RwV3d* a, const RwV3d* b) {
    RwV3d d;
    RwV3dSub(&d, a, b);
    return std::sqrt(LengthSquared(d));
}

void Post(GameEntity* e, const char* name, const std::uint32_t* args, int count) {
    if (GetEntityServices().postMessage) GetEntityServices().postMessage(name, e->GetAIObject(), args, count);
}

// A vector of the parent's space in the local axes of a matrix.
RwV3d IntoLocalAxes(const RwV3d& v, const RwMatrix* m) {
    // With the position zeroed only the axes are inverted, so the result does not depend on where
    // the matrix stands.
    RwMatrix rotation = *m;
    rotation.pos = RwV3d{0.0f, 0.0f, 0.0f};
    RwMatrix inverse;
    RwMatrixInvert(&inverse, &rotation);
    RwV3d out;
    RwV3dTransformVector(&out, &v, &inverse);
    return out;
}

// Step c of the walk: the entity's own steps, or its override.
void RunSteps(GameEntity* e, float dt) {
    // An override replaces all the steps below, world collision and PostUpdate included; the
    // passes UpdateEntities runs afterwards still apply.
    if (e->m_updateOverride) {
        e->m_updateOverride(e, dt);
        return;
    }
    // Move must come before the collision step, which corrects the position Move produced. The
    // states are tested again before each step, so a state changed in Update already counts in
    // this frame.
    e->PreUpdate(dt);
    e->Update(dt);
    if (e->HasState(eEntityMoving)) e->Move(dt);
    if (e->HasState(eEntityMoving | eEntityWorldCollision)) e->HandleWorldCollision(dt);
    if (e->HasState(eEntityWorldCollision)) e->KeepClearOfPlayer(dt);
    e->PostUpdate(dt);
}

void RangeCheck(GameEntity* e, GameEntity* player) {
    // The serial spreads the checks over 64 frames: an entity with serial 70 has 70 & 63 = 6 and
    // is checked on frames 6, 70, 134 and so on.
    if (!e->Flag2(eFlag2RangeCheck) || (e->m_creationSerial & 63) != static_cast<std::int32_t>(FrameCount & 63)) return;
    // Without a creating trigger there is no range, without a player no distance.
    Trigger* trigger = e->m_triggerRef.Get();
    const EntityServices& s = GetEntityServices();
    if (!trigger || !player || !s.triggerRange) return;
    const RwV3d* p = player->GetLocalPosition();
    const RwV3d* q = e->GetLocalPosition();
    if (!p || !q) return;
    if (Distance(p, q) > s.triggerRange(trigger)) {
        const std::uint32_t zero = 0;
        Post(e, "HitByBulletAssassination", &zero, 1);
        // Clearing the flag makes the message a single one; it is not posted again until the flag
        // is set anew.
        e->SetFlag2(eFlag2RangeCheck, false);
    }
}

// Rotates both root matrices of the animation object as the entity frame
// turned, keeping the first matrix's translation at the same place relative
// to the second's. A result whose height is out of range keeps the old ones.
void TurnAnimationRoot(AnimObject* anim, const RwV3d& r) {
    RwMatrix& first = anim->m_reference[0];
    RwMatrix& second = anim->m_reference[1];
    // The old matrices serve twice: to measure the offset before the turn, and to undo everything
    // if the result is unusable.
    const RwMatrix oldFirst = first;
    const RwMatrix oldSecond = second;
    const RwV3d axes[3] = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
    const float angles[3] = {r.y, r.z, r.x};
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(angles[i]) <= kRotationThreshold) continue;
        RwMatrixRotate(&first, &axes[i], angles[i], rwCOMBINEPRECONCAT);
        RwMatrixRotate(&second, &axes[i], angles[i], rwCOMBINEPRECONCAT);
    }
    // The offset between the two positions is expressed in the old axes of the second matrix and
    // then carried out through its turned axes, so the first position swings around the second.
    RwV3d offset;
    RwV3dSub(&offset, &oldFirst.pos, &oldSecond.pos);
    const RwV3d local = IntoLocalAxes(offset, &oldSecond);
    RwMatrix turned = second;
    turned.pos = RwV3d{0.0f, 0.0f, 0.0f};
    RwV3d moved;
    RwV3dTransformVector(&moved, &local, &turned);
    RwV3dAdd(&first.pos, &second.pos, &moved);
    // The finite test is needed for NaN, which compares false against the limit. Both matrices are
    // restored together so that they stay consistent with each other.
    if (std::fabs(first.pos.y) > kAnimRootLimit || !std::isfinite(first.pos.y)) {
        first = oldFirst;
        second = oldSecond;
    }
}

}  // namespace

GameEntity* EntityBeingUpdated() { return g_updating; }

void UpdateEntities() {
    if (!EntitySystemStarted()) return;
    GameEntity* player = LevelGlobalGet(0);
    const float dt = FrameTime;
    for (int i = 0; i < kEntityListCount; ++i) {
        for (GameEntity* e = GetEntityList(i).head; e; e = e->m_next) {
            // An entity waiting for destruction runs no steps, but its frame is still marked for
            // update so that attached objects stay in place.
            if (e->HasState(eEntityDestroyPending)) {
                if (RwFrame* frame = e->GetRootFrame()) RwFrameUpdateObjects(frame);
                continue;
            }
            g_updating = e;
            RangeCheck(e, player);
            RunSteps(e, dt);
            if (e->HasState(eEntityEntityPass)) EntityAgainstEntityPass(e);
            if (e->HasState(eEntityTriggerCollision)) e->UpdateProximity(dt);
            e->UpdateDebris();
            g_updating = nullptr;
            // The successor is read only now: the steps may have released it.
        }
    }
    GameEntity::ProcessDeferredDeletes(0);
    // This second walk also reaches entities the first one skipped, provided they are still listed
    // after the deferred deletes.
    for (int i = 0; i < kEntityListCount; ++i) {
        for (GameEntity* e = GetEntityList(i).head; e; e = e->m_next) e->ClearState(eEntityDrawn);
    }
}

// --- The base update steps ---

void GameEntity::Update(float dt) {
    if (m_anim && Flag2(eFlag2Animate)) {
        if (PObject* object = GetPObject()) {
            if (GetEntityServices().updatePerformance) GetEntityServices().updatePerformance(object, dt);
        }
        UpdateAnimation(dt);
    }
    // Bounds and voices use the position from before this frame's Move, since Update runs first.
    if (HasState(eEntityMoving | eEntityWorldCollision)) UpdateBounds();
    if (GetEntityServices().moveVoices) GetEntityServices().moveVoices(this, GetPosition());
    if (HasState(eEntityFading)) UpdateFade(dt);
    if (HasState(eEntityThrobbing)) UpdateThrob(dt);
    // Takes the global frame time and not dt, so a caller passing another dt does not change the
    // texture speed.
    if (Flag2(eFlag2AnimTextures)) UVAnimClumpUpdate(m_renderClump.Get(), FrameTime * kEntityUVAnimRate);
    if (m_frameCallback) m_frameCallback(this, m_frameCallbackArg1, m_frameCallbackArg2);
    for (int i = 0; i < 2; ++i) {
        GameEntity* prop = EntityFromHandle(&m_propHandles[i]);
        // A handle that no longer resolves and an attach point of -1 both mean that there is
        // nothing to place in this slot.
        if (!prop || m_propAttachPoints[i] == -1) continue;
        RwMatrix m;
        RwFrame* propFrame = prop->GetRootFrame();
        const auto tag = static_cast<std::uint32_t>(m_propAttachPoints[i]);
        if (propFrame && AttachPointGetMatrix(m_renderClump.Get(), &m, tag, 0)) {
            *RwFrameGetMatrix(propFrame) = m;
            RwFrameUpdateObjects(propFrame);
        }
    }
    UpdateFollowTimer();
}

void GameEntity::Move(float dt) {
    // A long frame would otherwise carry a character far in one step. HandleWorldCollision applies
    // the same cap, so both work with the same time.
    if (IsCharacter(this)) dt = std::min(dt, kSoldierStepCap);
    PrepareMove(&m_move, &m_move.m_damping, &m_move.m_angularDamping);
    ApplyGravity(&m_move);
    if (RwFrame* frame = GetRootFrame()) ResolveMove(&m_move, frame, dt);
}

int GameEntity::PrepareMove(MoveState* rec, const RwV3d* damping, const RwV3d* angularDamping) {
    // Damping is added as a multiple of velocity, so a negative factor slows the entity. Limited
    // movement skips the linear part because ResolveMove applies friction to it instead; angular
    // damping applies in both modes.
    if (rec->m_limited == 0) {
        rec->m_acceleration.x += damping->x * rec->m_velocity.x;
        rec->m_acceleration.y += damping->y * rec->m_velocity.y;
        rec->m_acceleration.z += damping->z * rec->m_velocity.z;
    }
    rec->m_angularAcceleration.x += angularDamping->x * rec->m_angularVelocity.x;
    rec->m_angularAcceleration.y += angularDamping->y * rec->m_angularVelocity.y;
    rec->m_angularAcceleration.z += angularDamping->z * rec->m_angularVelocity.z;
    return 1;
}

int GameEntity::ApplyGravity(MoveState* rec) {
    // No gravity is added while the entity is without support, which keeps it from gathering speed
    // over a place where no floor was found.
    if (!HasState(eEntityGravity | eEntityWorldCollision) || HasState(eEntityNoSupport)) return 0;
    RwFrame* frame = GetRootFrame();
    const RwMatrix* m = frame ? RwFrameGetMatrix(frame) : nullptr;
    // With up.y at exactly 1 the local and parent y axes agree, so the conversion can be skipped.
    if (!m || m->up.y == 1.0f) {
        rec->m_acceleration.y += rec->m_gravity;
    } else {
        // Acceleration is held in local axes, so for a tilted entity the downward pull is spread
        // over them.
        const RwV3d local = IntoLocalAxes(RwV3d{0.0f, rec->m_gravity, 0.0f}, m);
        RwV3dAdd(&rec->m_acceleration, &rec->m_acceleration, &local);
    }
    return 1;
}

int GameEntity::ResolveMove(MoveState* rec, RwFrame* frame, float dt) {
    if (!frame) return 0;
    RwV3d d;
    rec->m_prevAcceleration = rec->m_acceleration;
    // Ordinary movement adds the acceleration whole and scales only the displacement by dt;
    // limited movement scales both.
    if (rec->m_limited == 0) {
        RwV3dAdd(&rec->m_velocity, &rec->m_velocity, &rec->m_acceleration);
        RwV3dScale(&d, &rec->m_velocity, dt);
        RwV3dAdd(&d, &d, &rec->m_extraDisplacement);
    } else {
        const RwV3d old = rec->m_velocity;
        RwV3d now;
        RwV3dScale(&now, &rec->m_acceleration, dt);
        RwV3dAdd(&now, &now, &old);
        const RwV3d unclamped = now;
        now.x = std::clamp(now.x, -rec->m_maxSpeed.x, rec->m_maxSpeed.x);
        now.y = std::clamp(now.y, -rec->m_maxSpeed.y, rec->m_maxSpeed.y);
        now.z = std::clamp(now.z, -rec->m_maxSpeed.z, rec->m_maxSpeed.z);
        // The distance uses the mean of the old and new speed: from 2 to 4 with dt 1 gives 3.
        d = RwV3d{((now.x - old.x) * 0.5f + old.x) * dt, ((now.y - old.y) * 0.5f + old.y) * dt,
                  ((now.z - old.z) * 0.5f + old.z) * dt};
        if (LengthSquared(d) > 0.0001f) {
            RwV3d n;
            RwV3dNormalize(&n, &d);
            // Friction acts along the direction of movement, and opposes it when gravity is
            // negative.
            const float decel = rec->m_gravity * dt;
            RwV3d f{n.x * decel * rec->m_friction.x, n.y * decel * rec->m_friction.y, n.z * decel * rec->m_friction.z};
            // An axis held at its limit gets no friction.
            if (now.x != unclamped.x) f.x = 0.0f;
            if (now.y != unclamped.y) f.y = 0.0f;
            if (now.z != unclamped.z) f.z = 0.0f;
            RwV3d e;
            RwV3dScale(&e, &f, dt * 0.5f);
            // Friction that would outweigh the movement stops the entity instead of reversing it.
            // With gravity -1, friction 0.5, dt 1 and d.x 0.2, e.x is -0.25, which is longer than
            // d, so both velocity and displacement become zero.
            if (LengthSquared(d) < LengthSquared(e)) {
                rec->m_velocity = RwV3d{0.0f, 0.0f, 0.0f};
                d = RwV3d{0.0f, 0.0f, 0.0f};
            } else {
                RwV3dAdd(&rec->m_velocity, &now, &f);
                RwV3dAdd(&d, &d, &e);
            }
        } else {
            d = RwV3d{0.0f, 0.0f, 0.0f};
            rec->m_velocity = now;
        }
        RwV3dIncrementScaled(&d, &rec->m_extraDisplacement, dt);
    }
    const bool ordinaryWithWorld = rec->m_limited == 0 && HasState(eEntityWorldCollision);
    // The displacement d was already computed with the extra part, so adding it to the velocity
    // here does not move the entity twice in this frame.
    if (ordinaryWithWorld && dt != 0.0f) RwV3dIncrementScaled(&rec->m_velocity, &rec->m_extraDisplacement, 1.0f / dt);
    bool changed = false;
    if (!IsZero(d)) {
        // Combining in front applies d along the frame's own axes, which matches the local
        // velocity.
        RwFrameTranslate(frame, &d, rwCOMBINEPRECONCAT);
        changed = true;
    }
    rec->m_lastDisplacement = d;

    RwV3dAdd(&rec->m_angularVelocity, &rec->m_angularVelocity, &rec->m_angularAcceleration);
    rec->m_prevAngularAcceleration = rec->m_angularAcceleration;
    RwV3d r;
    RwV3dScale(&r, &rec->m_angularVelocity, dt);
    RwV3dAdd(&r, &r, &rec->m_extraRotation);
    rec->m_lastRotation = r;
    if (!IsZero(r)) {
        const RwV3d axes[3] = {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
        const float angles[3] = {r.y, r.z, r.x};
        // The turns are applied in the order y, z, x, and TurnAnimationRoot repeats the same order
        // and threshold so that the animation root follows the frame.
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(angles[i]) <= kRotationThreshold) continue;
            RwFrameRotate(frame, &axes[i], angles[i], rwCOMBINEPRECONCAT);
            changed = true;
        }
        if (m_anim) TurnAnimationRoot(m_anim, r);
    }

    // Takes back on the next frame the vertical speed added above: an extra y of 3 with dt 2 added
    // 1.5 to the velocity, and an acceleration of -1.5 removes it. The extra values must be read
    // before they are cleared below.
    if (ordinaryWithWorld && rec->m_extraDisplacement.y != 0.0f && rec->m_damping.y == 0.0f && dt != 0.0f) {
        rec->m_acceleration = RwV3d{0.0f, -rec->m_extraDisplacement.y / dt, 0.0f};
    } else {
        rec->m_acceleration = RwV3d{0.0f, 0.0f, 0.0f};
    }
    rec->m_angularAcceleration = RwV3d{0.0f, 0.0f, 0.0f};
    rec->m_extraDisplacement = RwV3d{0.0f, 0.0f, 0.0f};
    rec->m_extraRotation = RwV3d{0.0f, 0.0f, 0.0f};
    if (changed) RwFrameUpdateObjects(frame);
    return 1;
}

void GameEntity::HandleWorldCollision(float dt) {
    RwFrame* frame = GetRootFrame();
    if (!frame) return;
    const bool character = IsCharacter(this);
    if (character) dt = std::min(dt, kSoldierStepCap);
    // Height after the move and before any correction, kept as the starting point for the
    // smoothing after the sweep.
    const float y0 = RwFrameGetMatrix(frame)->pos.y;
    RwV3d start = RwFrameGetLTM(frame)->pos;
    // After a placement the previous position is set to the present one, so the jump is not taken
    // for a path travelled.
    if (Flag2(eFlag2PositionChanged)) m_prevPosition = start;
    if (const auto stop = GetEntityVariants().stopAtWall) {
        if (stop(this, frame, m_prevPosition, start)) start = RwFrameGetLTM(frame)->pos;
    }
    const RwV3d radii{m_radius, m_halfHeight, m_radius};
    bool settle = character && (Side() & 1) != 0;

    ContactRecord* record = GetContactRecord();
    if (record) {
        const EntityServices& s = GetEntityServices();
        AIData* controller = GetAIController();
        const std::uint32_t state = controller && s.aiStateWord ? s.aiStateWord(controller) : 0;
        // Without a controller or the state service the word is 0, so the old hits are cleared and
        // the sweep records none.
        if ((state & kAIContactRecordStates) == 0) {
            ContactRecordClearHits(record);
            record = nullptr;
        } else if (s.aiSettleWord && s.aiSettleWord(controller) != 0) {
            settle = true;
        }
    }

    RwV3d moved;
    RwV3dSub(&moved, &m_prevPosition, &start);
    // An entity that neither moved nor turned noticeably can skip the costly sweep, unless one of
    // the states asks for it. Missing support forces it, so a floor is found once it is there.
    const bool sweep = Exceeds(moved, kChangeThreshold) || Exceeds(m_move.m_angularVelocity, kChangeThreshold) ||
                       Flag2(eFlag2PositionChanged) || settle || HasState(eEntityNoSupport) ||
                       HasState(eEntityForceSweep);
    int step = 0, groundFound = 0, contact = 0, ground = 0, wall = 0;
    float groundHeight = m_groundHeight;
    if (sweep) {
        if (character) {
            SweepEntityAgainstWorld(this, frame, &m_centreOffset, &step, &radii, &groundHeight, &groundFound, &contact,
                                    m_stepHeight, &ground, &wall, record, Flag2(eFlag2PositionChanged) ? 0 : 1);
        } else {
            MoveEllipsoid(this, frame, &m_centreOffset, &step, &radii, &groundHeight, &groundFound, &contact,
                          m_stepHeight, &ground, &wall, record);
        }
        // The results are stored so that a frame without a sweep can reuse them; otherwise a
        // resting entity would seem to lose its ground.
        SetFlag2(eFlag2SweepStep, step != 0);
        SetFlag2(eFlag2SweepGroundFound, groundFound != 0);
        SetFlag2(eFlag2SweepContact, contact != 0);
        SetFlag2(eFlag2SweepGround, ground != 0);
        SetFlag2(eFlag2SweepWall, wall != 0);
        m_groundHeight = groundHeight;
    } else {
        step = Flag2(eFlag2SweepStep);
        groundFound = Flag2(eFlag2SweepGroundFound);
        contact = Flag2(eFlag2SweepContact);
        ground = Flag2(eFlag2SweepGround);
        wall = Flag2(eFlag2SweepWall);
    }

    // This is the position before the sweep's correction, and the next frame's movement is
    // measured from it.
    m_prevPosition = start;
    if (character && !Flag2(eFlag2PositionChanged)) {
        RwMatrix* m = RwFrameGetMatrix(frame);
        // Softens the height change of stairs and slopes by dt / 8: with dt 2, a lift from 100 to
        // 108 only reaches 102. A newly placed character skips this and takes the swept height at
        // once.
        m->pos.y = y0 + (m->pos.y - y0) * std::min(dt * 0.5f * 0.25f, 1.0f);
        RwFrameUpdateObjects(frame);
    }
    if (character && step) {
        m_move.m_velocity.y = 0.0f;
        m_move.m_extraDisplacement.y = 0.0f;
        m_move.m_acceleration.y = 0.0f;
    }
    // Cleared only here, since the wall check, the sweep and the smoothing above all depend on it.
    SetFlag2(eFlag2PositionChanged, false);

    // Each of the three notifications is sent once: posting clears the state that asked for it.
    if (HasState(eEntityCollisionNotify) && (contact || ground)) {
        const std::uint32_t args[2] = {static_cast<std::uint32_t>(contact), static_cast<std::uint32_t>(ground)};
        Post(this, "CollisionNotification", args, 2);
        ClearState(eEntityCollisionNotify);
    }
    if (HasState(eEntityGroundNotify) && step) {
        Post(this, "GroundCollisionNotification", nullptr, 0);
        ClearState(eEntityGroundNotify);
    }
    if (HasState(eEntityWallNotify) && wall) {
        Post(this, "WallCollisionNotification", nullptr, 0);
        ClearState(eEntityWallNotify);
    }

    if (HasState(eEntityBlobShadow) && GetEntityServices().queueShadow) {
        const RwMatrix* ltm = RwFrameGetLTM(frame);
        const RwV3d at = ltm->pos;
        const RwV3d position{at.x, at.y + kShadowRise, at.z};
        const RwV3d down{0.0f, -1.0f, 0.0f};
        // The last argument is set only when a sweep ran in this frame and met ground, not for
        // remembered results.
        GetEntityServices().queueShadow(&position, &down, &ltm->at, kShadowSize, kShadowSize, ground && sweep ? 1 : 0);
    }

    RwV3d end = RwFrameGetLTM(frame)->pos;
    if (step || groundFound) {
        if (!character) WorldContactResponse(this, &start, &end, dt);
        // Remembers the last supported place together with its step result, for the hold-position
        // case below.
        m_move.m_contactPosition = end;
        m_move.m_hasContactPosition = 1;
        m_move.m_contactStep = step;
        ClearState(eEntityNoSupport);
    } else if (HasState(eEntityHoldPosition)) {
        // Goes back to the last supported place, or to the position before the sweep if there was
        // none. The saved step replaces the current one so that the on-ground state set below fits
        // the restored place.
        RwV3d target = start;
        if (m_move.m_hasContactPosition) {
            target = m_move.m_contactPosition;
            step = m_move.m_contactStep;
        }
        RwV3d back;
        RwV3dSub(&back, &target, &end);
        RwFrameTranslate(frame, &back, rwCOMBINEPOSTCONCAT);
        SetState(eEntityNoSupport);
        m_move.m_velocity = RwV3d{0.0f, 0.0f, 0.0f};
        m_move.m_acceleration = RwV3d{0.0f, 0.0f, 0.0f};
        m_move.m_prevAcceleration = RwV3d{0.0f, 0.0f, 0.0f};
        m_move.m_extraDisplacement = RwV3d{0.0f, 0.0f, 0.0f};
    } else {
        SetState(eEntityNoSupport);
        if (HasState(eEntityGravity)) {
            // Back up by the whole fall of the frame's time: with no ground
            // loaded below, nothing sinks into where a floor will come.
            const RwV3d up{0.0f, start.y - end.y - m_move.m_velocity.y * dt, 0.0f};
            // Combining behind moves the frame along its parent's axes. With velocity y -3, dt 1
            // and start and end both at 97, up.y is 3 and the entity returns to 100.
            RwFrameTranslate(frame, &up, rwCOMBINEPOSTCONCAT);
            m_move.m_velocity.y = 0.0f;
            m_move.m_prevAcceleration.y = 0.0f;
            m_move.m_acceleration.y = 0.0f;
            m_move.m_extraDisplacement.y = 0.0f;
        }
        if (!character) {
            // Levelling the two heights keeps the vertical correction out of the response, so only
            // a sideways push changes the velocity.
            end.y = start.y;
            WorldContactResponse(this, &start, &end, dt);
        }
    }
    if (step) {
        m_move.m_velocity.y = 0.0f;
        m_move.m_extraDisplacement.y = 0.0f;
        m_move.m_acceleration.y = 0.0f;
        SetState(eEntityOnGround);
    } else {
        ClearState(eEntityOnGround);
    }
    if (contact) OnHitGroundOrWall(ground);
    // A forced sweep lasts for one pass and must be requested again.
    ClearState(eEntityForceSweep);
    RwFrameUpdateObjects(frame);
}

void WorldContactResponse(GameEntity* entity, const RwV3d* start, const RwV3d* end, float dt) {
    RwV3d& v = entity->m_move.m_velocity;
    RwV3d d;
    RwV3dSub(&d, end, start);
    const RwMatrix* ltm = entity->GetRootLTM();
    // A very short dt is left out because dividing by it would turn a small correction into a huge
    // speed. A push of -2 along a local axis over dt 2 changes that velocity by -1.
    if (!IsZero(d) && dt >= 0.1f && ltm) {
        const RwV3d local = IntoLocalAxes(d, ltm);
        RwV3dIncrementScaled(&v, &local, 1.0f / dt);
    }
    // Small remainders are cut to zero even without a correction, so an entity comes to rest
    // instead of creeping.
    if (std::fabs(v.x) < 0.1f) v.x = 0.0f;
    if (std::fabs(v.y) < 0.1f) v.y = 0.0f;
    if (std::fabs(v.z) < 0.1f) v.z = 0.0f;
}

void GameEntity::KeepClearOfPlayer(float dt) {
    // A clearance of zero switches this step off.
    if (m_clearance == 0.0f) return;
    GameEntity* player = LevelGlobalGet(0);
    if (!player || player == this) return;
    const RwV3d* own = GetLocalPosition();
    const RwV3d* theirs = player->GetLocalPosition();
    if (!own || !theirs) return;
    RwV3d k;
    RwV3dAdd(&k, own, &m_centreOffset);
    const RwV3d q = *theirs;
    RwV3d d;
    RwV3dSub(&d, &q, &k);
    const float distance = std::sqrt(LengthSquared(d));
    // A player standing exactly on the centre has no way out to push along.
    if (distance >= m_clearance || distance == 0.0f) return;
    RwV3d target;
    // Lengthens the line from the centre to the player up to the clearance: at distance 80 with
    // clearance 100 the factor is 0.25, which adds the missing 20.
    RwV3dScale(&d, &d, (m_clearance - distance) / distance);
    RwV3dAdd(&target, &q, &d);
    player->SetPosition(&target);
    // The push may have put the player into a wall, so the player's own world collision runs again
    // at once.
    player->HandleWorldCollision(dt);
}

void GameEntity::PostUpdate(float) {
    ApplyAnimation();
    if (RwFrame* frame = GetRootFrame()) {
        const RwV3d p = RwFrameGetMatrix(frame)->pos;
        // A height of -20000000 is brought back to -1000000; x and z are kept.
        if (p.y < -kSanityLimit || p.y > kSanityLimit) {
            const RwV3d back{p.x, p.y < -kSanityClamp ? -kSanityClamp : kSanityClamp, p.z};
            SetPosition(&back);
        }
    }
    if (m_move.m_velocity.y < -kSanityClamp || m_move.m_velocity.y > kSanityClamp) m_move.m_velocity.y = 0.0f;
}

void GameEntity::UpdateProximity(float) { ProximityUpdateEntity(this, &m_proximity); }

void GameEntity::UpdateBounds() {
    const RwV3d* p = GetPosition();
    if (!p) return;
    RwV3d centre;
    RwV3dAdd(&centre, p, &m_centreOffset);
    // The box is a cube around the centre: the radius is used for the height as well.
    const RwV3d boxMin{centre.x - m_radius, centre.y - m_radius, centre.z - m_radius};
    const RwV3d boxMax{centre.x + m_radius, centre.y + m_radius, centre.z + m_radius};
    CollisionBoundsHook(&boxMin, &boxMax);
}

void GameEntity::UpdateFade(float dt) {
    // The level changes by its rate whether or not time is left: 0.9 with rate 0.05 and dt 4 would
    // give 1.1 and is held at 1.
    m_fadeTime = std::max(m_fadeTime - dt, 0.0f);
    m_fadeLevel = std::clamp(m_fadeLevel + m_fadeRate * dt, 0.0f, 1.0f);
}

namespace {

// Leaves the output untouched and returns false when the entity has no position. A player's point
// is lowered.
bool FollowPosition(GameEntity* e, RwV3d* out) {
    const RwV3d* p = e->GetPosition();
    if (!p) return false;
    *out = *p;
    if (e->AsPlayerEntity()) out->y -= kPlayerEyeOffset;
    return true;
}

}  // namespace

void GameEntity::UpdateFollowTimer() {
    if (m_followCount < 1) return;
    RwV3d p;
    if (!FollowPosition(this, &p)) return;
    // Height is ignored, so climbing alone does not renew the point. A straight walk of 300 leaves
    // it as it is, and 250 more passes 500 and sets a new point and direction.
    RwV3d d{p.x - m_followPosition.x, 0.0f, p.z - m_followPosition.z};
    if (std::sqrt(d.x * d.x + d.z * d.z) > kFollowSpacing) {
        RwV3dNormalize(&m_followDirection, &d);
        m_followPosition = p;
    }
}

void GameEntity::UpdateFollowPoint() {
    // Only the first follower sets the starting point and direction; later ones just raise the
    // count, and UpdateFollowTimer renews the point from then on.
    if (m_followCount <= 0) {
        RwV3d p;
        if (FollowPosition(this, &p)) {
            RwV3d v{m_move.m_velocity.x, 0.0f, m_move.m_velocity.z};
            RwV3d direction;
            if (std::sqrt(LengthSquared(v)) > 2.0f) {
                // Velocity is in local axes and has to be turned into world axes, except for kinds
                // with the vehicle bits. At a speed of 2 or less the facing direction is used
                // instead.
                if ((KindWord() & kVehicleBits) == 0) RwV3dTransformVector(&v, &v, GetRootLTM());
                RwV3dNormalize(&direction, &v);
            } else {
                direction = *GetForward();
            }
            m_followDirection = direction;
            m_followPosition = p;
        }
        m_followCount = 0;
    }
    ++m_followCount;
}

float GroundHeightBelow(const RwV3d* p) {
    // Starting 150 above lets a point slightly under the floor still find it: a point at 0 with a
    // floor at 40 returns 40.
    const RwV3d from{p->x, p->y + 150.0f, p->z};
    const RwV3d to{p->x, p->y - 4000.0f, p->z};
    RwV3d hit;
    if (WorldLineQuery(&from, &to, &hit, nullptr, 0x410000, 0, 1)) return hit.y;
    return p->y;
}
