/*
 * Runs one AI controller: its target memory, timers, contact reports and current mode. SetAIMode
 * resets the shared movement state, sets up the new mode (often by copying a path record into play
 * through StartFollowingPath) and commits the number last. Update then advances the clocks each
 * frame and calls the handler that kModeHandlers holds for that number. Attach must give the
 * controller an owner and a table slot before it does useful work, and Detach must undo both,
 * since other controllers index their memory of this one by that slot.
 */
#include "ai/ai_data.h"

#include "ai/ai_actor_services.h"
#include "ai/ai_entity_table.h"
#include "ai/ai_spline_services.h"
#include "ai/ai_vision.h"
#include "ai/astar_requests.h"
#include "ai/squad.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_random.h"
#include "script/tavimessman.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>

std::int32_t AIData::sm_serialCounter = 0;

namespace {

// Without this bit the action clock stays at zero and TakeContactType reports nothing, whatever
// contact bits are set.
constexpr std::uint32_t kFlagTimedActions = 0x10;
constexpr std::uint32_t kFlagStrafe = 0x8000;
constexpr std::uint32_t kFlagTankReverse = 0x10000;
constexpr std::uint32_t kEntityDead = 0x200;
constexpr std::uint32_t kKindSoldier = 0x20;
// The grenade escape's path: a few steps, not the usual 500 units.
constexpr int kGrenadeEscapeEntries = 5;
constexpr float kGrenadeEscapeLength = 5.0f;
// Mode timers, in frames: how long a tank or gun pauses between attacks,
// and how long a tank looks out.
constexpr float kAttackPauseTime = 30.0f;
constexpr float kTankLookOutTime = 60.0f;

// Does nothing for an owner that has no script AI object, so callers need not check for one.
void PostToOwner(GameEntity* owner, const char* name) {
    if (!owner) return;
    if (AIObject* ai = owner->GetAIObject())
        tavimessman::PostMessage(name, ai, nullptr, nullptr, nullptr, 0, true, false);
}

// The unit horizontal direction from a to b; left as it was when too short.
void FlatDirection(const RwV3d* from, const RwV3d* to, RwV3d* out) {
    RwV3d d{to->x - from->x, 0.0f, to->z - from->z};
    const float l2 = d.x * d.x + d.z * d.z;
    // A squared length below 1e-8 is a distance under 0.0001. Returning here avoids dividing by
    // almost zero and lets the caller keep its earlier direction.
    if (l2 < 1e-8f) return;
    const float inv = 1.0f / std::sqrt(l2);
    *out = RwV3d{d.x * inv, 0.0f, d.z * inv};
}

bool IsCoverApproach(int mode) {
    return mode == AIMODE_GO_TO_COVER || mode == AIMODE_GO_TO_DEFEND_COVER || mode == AIMODE_GO_TO_COVER_FOLLOWING;
}

}  // namespace

// --- Module hooks ---

void AIData::Start() {
    sm_serialCounter = 0;
    // Only Start empties the slot table. Restart and Shutdown reset the serial counter and leave
    // the slots as they are.
    AIEntityTable::Clear();
}

void AIData::Restart() { sm_serialCounter = 0; }
void AIData::Shutdown() { sm_serialCounter = 0; }
void AIData::Tick(float) {}


// --- Lifecycle ---

AIData::AIData() {
    MatrixIdentity(&m_driveSplineMatrix, nullptr);
    // The queries point at arrays inside this same object, so a memberwise copy of a controller
    // would have its queries writing into the original's arrays.
    m_coverQuery.results = m_coverResults;
    m_coverQuery.resultCapacity = 25;
    m_attackCandidateQuery.results = m_attackCandidates;
    m_attackCandidateQuery.resultCapacity = 10;
    SetPathBlocked(0);
    m_currentVehicleCover.Clear();
    m_previousVehicleCover.Clear();
    m_chosenVehicleCover.Clear();
    m_selectedVehicleCover.vehicle = 0;
    m_candidateVehicleCover.vehicle = 0;
    SetCoverPointSearchType(0, 0);
}

// Cancels no searches and gives back no cover or slot. That is the work of Detach, which therefore
// has to come first.
AIData::~AIData() { m_releasedHandle = 0; }

void AIData::Attach(GameEntity* owner) {
    m_owner = owner;
    m_ridingVehicle = 0;
    m_aiSlot = AllocSlot(owner);
    const int side = owner ? owner->Side() : 0;
    // Sides 1 and 2 are each other's enemy; any other side, or no owner, gives 0.
    m_enemySide = side == 2 ? 1u : (side == 1 ? 2u : 0u);
}

// The one list of every path record that Detach has to cancel. A new record must be added here and
// counted in kPathRecords, or its search would outlive the controller. An index out of range gives
// null.
PathRequest* AIData::PathRecords(int i) {
    PathRequest* records[kPathRecords] = {&m_goalPath,  &m_secondGoalPath, &m_activePath,      &m_pursuePath,
                                          &m_wanderPath, &m_coverPath,      &m_vehicleCoverPath};
    return i >= 0 && i < kPathRecords ? records[i] : nullptr;
}

// Gives back everything the controller holds in shared structures. m_owner is cleared last because
// LeaveSquad still hands it to Squad::RemoveMember.
void AIData::Detach() {
    UnRegisterEntityFollowed();
    ReleaseChosenCoverPoint();
    ReleaseVehicleCoverPoint(&m_currentVehicleCover);
    ReleaseVehicleCoverPoint(&m_previousVehicleCover);
    ReleaseVehicleCoverPoint(&m_selectedVehicleCover);
    ReleaseVehicleCoverPoint(&m_chosenVehicleCover);
    ReleaseVehicleCoverPoint(&m_candidateVehicleCover);
    LeaveSquad();
    if (m_aiSlot != -1) AIEntityTable::ClearSlot(m_aiSlot);
    DisableGrenadeHints();
    EnableCanShootChecks(0);
    // A search still running for one of our records would write into this
    // controller after the entity is gone.
    for (int i = 0; i < kPathRecords; ++i) {
        PathRequest* record = PathRecords(i);
        // A serial of -1 means no search to cancel. The request embedded in the record is
        // cancelled separately and without a condition.
        if (record->serial != -1) AStarRequests::CancelSearch(record->serial);
        AStarRequests::CancelRequest(&record->astar);
    }
    m_owner = nullptr;
}

int AIData::AllocSlot(GameEntity* entity) { return AIEntityTable::AllocSlot(entity); }

// --- Flags, squad, action ---

void AIData::SetAIFlags(std::uint32_t bits) {
    // Strafing faces the target while moving elsewhere, so the turn target switches at once. With
    // no target the bit is still set and the facing stays as it was.
    if ((bits & kFlagStrafe) && GetTarget()) {
        SetTurnLocation(GetTarget());
        UpdateTurnDirection();
    }
    m_aiFlags |= bits;
}

void AIData::ClearAIFlags(std::uint32_t bits) {
    // Facing goes back to the point being walked to, but only while the mode distance is active;
    // otherwise the old turn target remains.
    if ((bits & kFlagStrafe) && m_modeDistanceActive) SetTurnLocation(&AIData::m_movePoint);
    m_aiFlags &= ~bits;
}

void AIData::SetSquad(Squad* squad) {
    m_squad = squad;
    m_squadId = squad ? squad->m_id : 0;
}

int AIData::LeaveSquad() {
    if (!m_squad) return 0;
    // m_squad must still be set here, and is cleared only after the squad has dropped the owner.
    // The answer is the squad's own, or 0 when there was no squad to leave.
    const int result = Squad::RemoveMember(m_squad, m_owner);
    m_squad = nullptr;
    return result;
}

GameEntity* AIData::GetSquadLeader() const { return m_squad ? EntityFromHandle(&m_squad->m_leader) : nullptr; }

void AIData::SetCurrentAction(int action) {
    // Setting the same action again keeps its clock running; only a different action restarts it.
    if (action != m_timedAction) {
        m_timedAction = action;
        m_actionTime = 0.0f;
    }
    m_currentAction = action;
    if (action == 1) {
        // The mask drops the sign bit, so r lies between 0 and 1. The time is then 30 to 120 units
        // of 60: r = 0.5 gives (30 + 45) * 60 = 4500, and the full range is 1800 to 7200.
        const float r = static_cast<float>(RpRandom() & 0x7FFFFFFF) * (1.0f / 2147483648.0f);
        m_attackCoverTime = (30.0f + r * 90.0f) * 60.0f;
    }
}

// Reading can also write: if the timed action no longer matches the current one, or timing is off,
// the clock is restarted at zero before the answer is given.
float AIData::GetActionTime() {
    if ((m_aiFlags & kFlagTimedActions) && m_currentAction == m_timedAction) return m_actionTime;
    m_timedAction = m_currentAction;
    m_actionTime = 0.0f;
    return 0.0f;
}

void AIData::AdvanceActionTime(float dt) {
    if ((m_aiFlags & kFlagTimedActions) && m_currentAction == m_timedAction) {
        m_actionTime += dt;
        return;
    }
    // On the first frame of a new action the clock is set to zero and dt is not added; counting
    // begins with the next frame.
    m_timedAction = m_currentAction;
    m_actionTime = 0.0f;
}

// --- Turning ---

void AIData::SetTurnLocation(std::nullptr_t) {
    m_turnTarget = AITurnTarget{};
    m_turnTargetVelocity = RwV3d{0.0f, 0.0f, 0.0f};
}

void AIData::SetTurnLocation(RwV3d AIData::* point) {
    // Stores which member to look at, not its coordinates, so later changes to that member move
    // the turn target without another call.
    m_turnTarget = AITurnTarget{point, 0};
    m_turnTargetVelocity = RwV3d{0.0f, 0.0f, 0.0f};
}

void AIData::SetTurnLocation(GameEntity* entity) {
    m_turnTarget = AITurnTarget{};
    // The entity is kept as a handle, and GetTurnLocation resolves it on each call, so the facing
    // follows a moving entity.
    StoreEntityHandle(&m_turnTarget.entity, entity);
    m_turnTargetVelocity = RwV3d{0.0f, 0.0f, 0.0f};
}

const RwV3d* AIData::GetTurnLocation() const {
    // A member point wins over an entity. Null comes back when neither is set or the handle no
    // longer resolves.
    if (m_turnTarget.point) return &(this->*m_turnTarget.point);
    if (GameEntity* e = EntityFromHandleValue(m_turnTarget.entity)) return e->GetPosition();
    return nullptr;
}

// --- Targets ---

GameEntity* AIData::GetTarget() const { return EntityFromHandleValue(m_target); }

// Finds the memory this controller keeps of another one, at the index of the other's slot. It
// creates the record on first contact, and existed tells the caller which case it was. Null means
// no entity, no controller or no valid slot.
TargetRecord* AIData::GetTargetRecord(GameEntity* other, bool* existed) {
    if (existed) *existed = false;
    if (!other) return nullptr;
    AIData* theirs = other->GetAIController();
    // An AI without a slot has no record here.
    if (!theirs || theirs->m_aiSlot < 0 || theirs->m_aiSlot >= AIEntityTable::kSlots) return nullptr;
    TargetRecord* r = &m_targetMemory[theirs->m_aiSlot];
    // A record that resolves to another entity than the one asked for
    // belonged to the slot's earlier holder.
    if (EntityFromHandle(&r->entity) != other) {
        StoreEntityHandle(&r->entity, other);
        r->sightBits = 0;
        r->toggle = 1;
        r->timeUnseen = 0.0f;
        // The huge distance stands for not yet measured, so a fresh record never looks near in a
        // comparison.
        r->distance = 1e37f;
        r->lastKnownPos = RwV3d{0.0f, 0.0f, 0.0f};
        return r;
    }
    if (existed) *existed = true;
    return r;
}

// Only players qualify: an AI entity always fails here, however close it is to the remembered
// spot.
bool AIData::IsNearLastKnownPosition(GameEntity* e, const TargetRecord* r) {
    if (!e || !r || !e->AsPlayerEntity()) return false;
    const RwV3d* at = e->GetPosition();
    // 90000 is 300 squared, which saves a square root: 299 units away passes, exactly 300 does
    // not.
    return at && DistanceSquared(at, &r->lastKnownPos) < 90000.0f;
}

bool AIData::RecordCanSee(const TargetRecord* r, bool allowLastKnown) const {
    if (!r) return false;
    if (r->sightBits & eSightVisible) return true;
    // The remembered position counts as sight only if the caller allows it and m_useLastKnown is
    // set, which SetTarget clears for every new target.
    return allowLastKnown && m_useLastKnown && IsNearLastKnownPosition(EntityFromHandle(&r->entity), r);
}

bool AIData::RecordCanPotentiallySee(const TargetRecord* r, bool allowLastKnown) const {
    if (!r) return false;
    if (r->sightBits & (eSightVisible | eSightPotential)) return true;
    return allowLastKnown && m_useLastKnown && IsNearLastKnownPosition(EntityFromHandle(&r->entity), r);
}

bool AIData::CanSeeTarget(GameEntity* e, bool allowLastKnown) {
    if (!e) return false;
    // An entity without a controller can have no record, so it is taken as visible. One with a
    // controller but no slot gets a null record and counts as unseen.
    if (!e->GetAIController()) return true;
    return RecordCanSee(GetTargetRecord(e), allowLastKnown);
}

bool AIData::CanPotentiallySeeTarget(GameEntity* e, bool allowLastKnown) {
    if (!e) return false;
    if (!e->GetAIController()) return true;
    return RecordCanPotentiallySee(GetTargetRecord(e), allowLastKnown);
}

float AIData::GetCurrentTargetDistance() {
    GameEntity* target = GetTarget();
    const TargetRecord* r = target ? GetTargetRecord(target) : nullptr;
    // -1 means no target or no record, so test for a negative value before comparing. A record
    // made just now gives 1e37 instead.
    return r ? r->distance : -1.0f;
}

void AIData::SetTarget(GameEntity* e) {
    GameEntity* current = GetTarget();
    // Setting the same target again is a no-op, so the timers below survive repeated calls and no
    // second message is posted.
    if (e == current) return;
    m_targetTime = 0.0f;
    m_contactBits &= ~eContactTargetUnseen;
    m_useLastKnown = 0;
    m_outsideDefendTimer = 0.0f;
    m_playerBlockFraction = 0.0f;
    // Stored only when there was a target, so going through a spell without one keeps the last
    // real target as the previous one.
    if (current) StoreEntityHandle(&m_previousTarget, current);
    if (e) {
        StoreEntityHandle(&m_target, e);
        m_lineOfFire = 0;
        const TargetRecord* r = GetTargetRecord(e);
        // A target not already marked as potentially visible gets its sight test now, before
        // FoundTarget reaches the script.
        if (!r || !(r->sightBits & eSightPotential)) AIVision::TestNow(m_owner, e);
        m_hadTarget = 1;
        PostToOwner(m_owner, "FoundTarget");
        return;
    }
    m_target = 0;
    if (current) PostToOwner(m_owner, "LostTarget");
}

void AIData::SetLastAttacker(GameEntity* attacker) {
    if (!attacker || !attacker->GetAIController()) return;
    m_timeSinceAttacked = 0.0f;
    StoreEntityHandle(&m_lastAttacker, attacker);
}

void AIData::LatchTarget() {
    // Modes 14 and 15 lie between the two ranges and are left out, as are 30 and above.
    const bool vehicleModes = (m_aiMode >= 8 && m_aiMode <= 13) || (m_aiMode >= 16 && m_aiMode <= 29);
    if (!vehicleModes) return;
    if (GameEntity* target = GetTarget()) StoreEntityHandle(&m_previousTarget, target);
}

GameEntity* AIData::FindNearestRememberedEnemy(bool flagA, bool flagB) {
    GameEntity* best = nullptr;
    float bestDistance = 0.0f;
    const int mySide = m_owner ? m_owner->Side() : 0;
    for (TargetRecord& r : m_targetMemory) {
        GameEntity* e = EntityFromHandle(&r.entity);
        if (!e) continue;
        // The first entity to pass the checks below is taken at any distance. After that, one must
        // be potentially visible and nearer: with 500 held, a potentially visible one at 300
        // replaces it, while one at 200 without that bit does not.
        const bool candidate = ((r.sightBits & eSightPotential) && r.distance < bestDistance) || !best;
        if (!candidate) continue;
        // Kept as it stands: either flag rejects every candidate.
        if (flagA || flagB) continue;
        if ((e->StateFlags() & 0x40080) || e->Side() == mySide || (e->StateFlags() & kEntityDead)) continue;
        best = e;
        bestDistance = r.distance;
    }
    return best;
}

// Hands out a pending contact once and clears it. 0 means nothing to report; 1 means the squad's
// contact clock had passed 900, which zeroes it, so the next member to ask gets 2 until the clock
// is past 900 again. A controller without a squad gets 2.
int AIData::TakeContactType() {
    if (m_contactBits == 0 || !(m_aiFlags & kFlagTimedActions) || m_contactHold > 0.0f) return 0;
    int result = 2;
    if (m_squad && m_squad->m_knowledge.m_contactClock > 900.0f) {
        result = 1;
        m_squad->m_knowledge.m_contactClock = 0.0f;
    }
    m_busyTime = 0.0f;
    m_contactBits = 0;
    return result;
}

// --- Modes ---

void AIData::SetUpSplineDrive(float step, bool walk) {
    m_driveSplineStep = step;
    const AISplineServices& splines = GetAISplineServices();
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    // Without a spline, a position or the two needed services, the point set-up is skipped, but
    // the step and the flags at the end are still set.
    if (m_driveSpline && at && splines.findClosestParameter && splines.getPointAt) {
        float t = splines.findClosestParameter(m_driveSpline, at, 100, 1);
        if (walk) {
            const float length = splines.length ? splines.length(m_driveSpline) : 0.0f;
            // A walker aims 200 units ahead of its nearest point, turned into a share of the
            // length: on a spline of 1000 units t grows by 0.2, so 0.5 becomes 0.7 and 0.9 is held
            // at 1.
            if (length > 0.0f) t += 200.0f / length;
            t = std::min(t, 1.0f);
        }
        m_driveSplineT = t;
        splines.getPointAt(m_driveSpline, t, &m_movePoint, &m_driveSplineMatrix);
        FlatDirection(at, &m_movePoint, &m_moveDir);
        SetTurnLocation(&AIData::m_movePoint);
        UpdateTurnDirection();
        UpdateSplineLookDirection();
        splines.getPointAt(m_driveSpline, 1.0f, &m_moveGoal, &m_driveSplineMatrix);
    }
    if (!walk) m_splineDriveDone = 0;
    m_modeDistanceActive = 1;
    if (!walk) m_aiFlags &= ~kFlagTankReverse;
}

// A mode change: the common reset, then the set-up of the mode's family
// (each mode belongs to at most one), then the number and its clock.
int AIData::SetAIMode(int mode) {
    // The order matters. The reset clears the turn target, m_modeDistanceActive and m_keepPath,
    // which the set-up may then fill again. The number is committed last because
    // EnterCoverApproach still needs to see the old mode, and because EnterVehicleMode may replace
    // the number through its pointer.
    ResetForModeChange();
    int result = 0;
    if (!EnterPathMode(mode, &result) && !EnterFacingMode(mode)) EnterVehicleMode(&mode);
    CommitMode(mode);
    return result;
}

void AIData::ResetForModeChange() {
    m_turnTargetVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    if (m_owner) {
        if (const RwV3d* at = m_owner->GetPosition()) m_modeStartPos = *at;
    }
    SetPathBlocked(0);
    m_blockedNotice = 0;
    m_modeDistanceActive = 0;
    SetTurnLocation(nullptr);
    m_keepPath = 0;
}

void AIData::FollowPathRecord(PathRequest* record, int flag) {
    StartFollowingPath(record, flag);
    // Read from the active path rather than from the record, so this has to follow the call that
    // starts it.
    m_moveGoal = m_activePath.endPoint;
}

// The modes on foot (and the soft-skinned vehicles' ones) that follow a
// path record; a few run their handler at once, whose answer some return.
bool AIData::EnterPathMode(int mode, int* result) {
    switch (mode) {
        case AIMODE_FOLLOW_ENTITY_PATH:
            m_pathCheckTimer = 0.0f;
            FollowPathRecord(&m_goalPath, 1);
            // The handler runs while m_aiMode still holds the old number, so it is told the new
            // mode through the argument. Its answer is dropped here, whereas the go-to-point modes
            // return theirs.
            RunModeHandler(mode, FrameTime);
            return true;
        case AIMODE_GO_TO_POINT:
        case AIMODE_GO_TO_DEFEND_AREA:
            m_orientToCover = 0;
            m_pathCheckTimer = 0.0f;
            FollowPathRecord(&m_goalPath, mode == AIMODE_GO_TO_DEFEND_AREA ? 1 : 0);
            *result = RunModeHandler(mode, FrameTime);
            return true;
        case AIMODE_GO_TO_COVER:
        case AIMODE_GO_TO_DEFEND_COVER:
        case AIMODE_GO_TO_COVER_FOLLOWING: EnterCoverApproach(mode); return true;
        case AIMODE_PURSUE:
        case AIMODE_VEHICLE_PURSUE:
            m_pathCheckTimer = 0.0f;
            FollowPathRecord(&m_pursuePath, 0);
            return true;
        case AIMODE_VEHICLE_GO_TO_POINT:
            m_orientToCover = 0;
            FollowPathRecord(&m_goalPath, 0);
            return true;
        case AIMODE_VEHICLE_FOLLOW_ENTITY:
            m_pathCheckTimer = 0.0f;
            FollowPathRecord(&m_goalPath, 0);
            return true;
        case AIMODE_WALK_PATH:
        case AIMODE_GO_TO_POINT_2:
            m_orientToCover = 0;
            FollowPathRecord(mode == AIMODE_WALK_PATH ? &m_goalPath : &m_secondGoalPath, 0);
            return true;
        case AIMODE_PATH_TO_VEHICLE_COVER:
            m_pathCheckTimer = 0.0f;
            // Started directly and not through FollowPathRecord, so m_moveGoal keeps its earlier
            // value.
            StartFollowingPath(&m_vehicleCoverPath, 1);
            return true;
        case AIMODE_GO_TO_FOUND_POINT:
            m_orientToCover = 0;
            FollowPathRecord(&m_wanderPath, 0);
            *result = RunModeHandler(mode, FrameTime);
            return true;
        case AIMODE_ESCAPE_GRENADE: return EnterGrenadeEscape(result);
        default: return false;
    }
}

void AIData::EnterCoverApproach(int mode) {
    // m_aiMode is still the old mode here. Changing between the three cover approaches therefore
    // continues the walk and does not start m_coverPath again; the two values set below were just
    // cleared by the reset.
    if (IsCoverApproach(m_aiMode)) {
        // The approach in progress keeps its path.
        m_modeDistanceActive = 1;
        m_keepPath = 1;
        return;
    }
    m_orientToCover = 0;
    FollowPathRecord(&m_coverPath, mode == AIMODE_GO_TO_COVER ? 0 : 1);
    m_activePath.skipEarlyEnd = 1;
}

// The modes that turn toward something or walk straight at a point,
// without a path record.
bool AIData::EnterFacingMode(int mode) {
    switch (mode) {
        case AIMODE_FACE_TARGET:
            // The mode is accepted even without a target; it then starts with the turn target that
            // the reset emptied.
            if (GameEntity* target = GetTarget()) {
                SetTurnLocation(target);
                UpdateTurnDirection();
            }
            return true;
        case AIMODE_FACE_ENTITY:
            if (GameEntity* faced = EntityFromHandleValue(m_faceEntity)) SetTurnLocation(faced);
            return true;
        case AIMODE_GO_TO_VEHICLE_COVER:
            if (GameEntity* vehicle = EntityFromHandleValue(m_currentVehicleCover.vehicle)) {
                AIVehicleCoverRecord record;
                // Filled with the vehicle's own position before the call, so the point is defined
                // even if CoverPoint leaves it untouched.
                record.position = vehicle->GetPosition() ? *vehicle->GetPosition() : RwV3d{0.0f, 0.0f, 0.0f};
                AIActors::CoverPoint(vehicle, &m_currentVehicleCover, &record);
                m_turnPoint = record.position;
                m_movePoint = record.position;
                SetTurnLocation(&AIData::m_turnPoint);
                m_modeDistanceActive = 1;
                UpdateTurnDirection();
            }
            return true;
        case AIMODE_WALK_TO_GOAL:
            m_movePoint = m_goalPoint;
            if (m_owner) {
                if (const RwV3d* at = m_owner->GetPosition()) {
                    FlatDirection(at, &m_goalPoint, &m_moveDir);
                    m_moveGoal = *at;
                }
            }
            UpdateTurnDirection();
            return true;
        case AIMODE_CHASE_TARGET: m_modeDistanceActive = 0; return true;
        default: return false;
    }
}

// Mode 47: a soldier runs from the grenade that alerted it along a short
// directional path (5 entries over 5 units) and then walks it as mode 46
// does; without a grenade, or without a path, only the mode is set.
bool AIData::EnterGrenadeEscape(int* result) {
    GameEntity* me = m_owner;
    const RwV3d* at = me ? me->GetPosition() : nullptr;
    const RwV3d* grenade = me && (me->KindWord() & kKindSoldier) ? AIActors::ThreateningGrenade(me) : nullptr;
    if (!at || !grenade) return true;
    // Points from the grenade to the soldier: standing at x = 10 with the grenade at x = 7 gives
    // +3, which leads further away. It is not scaled to unit length here.
    const RwV3d away{at->x - grenade->x, at->y - grenade->y, at->z - grenade->z};
    if (!BuildDirectionalPath(&m_wanderPath, &away, kGrenadeEscapeEntries, kGrenadeEscapeLength)) return true;
    m_orientToCover = 0;
    FollowPathRecord(&m_wanderPath, 0);
    *result = RunModeHandler(AIMODE_ESCAPE_GRENADE, FrameTime);
    return true;
}

// The tank, anti-aircraft gun and spline-driving modes. An anti-aircraft
// gun cannot drive: its pause and flank become the stationary ones.
bool AIData::EnterVehicleMode(int* mode) {
    switch (*mode) {
        case AIMODE_VEHICLE_SPLINE:
        case AIMODE_TANK_SPLINE: SetUpSplineDrive(0.1f, false); return true;
        case AIMODE_FOLLOW_SPLINE: SetUpSplineDrive(0.25f, true); return true;
        case AIMODE_TANK_ATTACK_PAUSE:
        case AIMODE_STATIONARY_ATTACK_PAUSE:
            m_attackPauseSide = 0;
            m_modeTimer = kAttackPauseTime;
            // Writes the replacement back through the pointer, so CommitMode stores the stationary
            // number and Update later picks that mode's handler.
            if (m_owner && m_owner->AsFlakVehicleEntity()) *mode = AIMODE_STATIONARY_ATTACK_PAUSE;
            return true;
        case AIMODE_TANK_LOOK_OUT: m_modeTimer = kTankLookOutTime; return true;
        case AIMODE_TANK_GO_TO_POINT:
            m_orientToCover = 0;
            m_aiFlags &= ~kFlagTankReverse;
            FollowPathRecord(&m_goalPath, 0);
            return true;
        case AIMODE_TANK_PURSUE:
            m_pathCheckTimer = 0.0f;
            m_aiFlags &= ~kFlagTankReverse;
            FollowPathRecord(&m_goalPath, 0);
            return true;
        case AIMODE_TANK_FOLLOW_PATH:
            m_pathCheckTimer = 0.0f;
            m_orientToCover = 0;
            m_aiFlags &= ~kFlagTankReverse;
            FollowPathRecord(&m_goalPath, 0);
            return true;
        case AIMODE_TANK_DRIVE_TO_GOAL:
            m_modeTimer = 0.0f;
            m_aiFlags &= ~kFlagTankReverse;
            return true;
        case AIMODE_TANK_FLANK:
        case AIMODE_STATIONARY_FLANK:
            // Any path still being followed is rewound, and the flank point counts as not found,
            // so the flank starts from nothing.
            m_activePath.cursor = 0;
            m_flankPointFound = 0;
            m_aiFlags &= ~kFlagTankReverse;
            if (m_owner && m_owner->AsFlakVehicleEntity()) *mode = AIMODE_STATIONARY_FLANK;
            return true;
        case AIMODE_TANK_FLANK_PATH: FollowPathRecord(&m_goalPath, 0); return true;
        case AIMODE_TANK_ATTACK_FROM_COVER:
            m_aiFlags &= ~kFlagTankReverse;
            FollowPathRecord(&m_coverPath, 0);
            return true;
        default: return false;
    }
}

// A new number starts its clock; the same number again keeps it.
void AIData::CommitMode(int mode) {
    if (mode == m_aiMode) return;
    m_aiMode = mode;
    m_aiModeTime = 0.0f;
}

// Picks the distance that goes with the current mode and whether it is in force. Some modes only
// store it: mode 4 sets 125 but leaves the flag at 0, while mode 5 sets 125 and turns it on. A
// mode not listed clears the flag and keeps the old distance.
void AIData::SelectModeDistance() {
    m_modeDistanceActive = 0;
    float distance = -1.0f;
    bool active = false;
    switch (m_aiMode) {
        case 32: distance = 75.0f, active = true; break;
        case 1: case 2: case 3: case 5: case 7: case 15: case 31: case 35: case 36: case 39: case 40: case 41:
        case 43: case 44: case 45: case 46: case 47: distance = 125.0f, active = true; break;
        case 4: case 14: case 30: distance = 125.0f; break;
        case 8: case 9: case 11: case 12: case 18: case 19: case 21: case 23: case 28:
            distance = 400.0f, active = true;
            break;
        case 16: case 17: case 20: case 22: case 24: case 25: case 26: case 27: case 29: distance = 400.0f; break;
        case 10: case 13: distance = 600.0f; break;
        default: return;
    }
    m_modeDistance = distance;
    if (active) m_modeDistanceActive = 1;
}

void AIData::Update(float dt) {
    if (!m_owner) return;
    // A dead owner loses two flag bits and nothing else happens: no timer advances and no mode
    // handler runs.
    if (m_owner->StateFlags() & kEntityDead) {
        m_aiFlags &= ~0x60u;
        return;
    }
    m_aiModeTime += dt;
    AdvanceActionTime(dt);
    UpdateBlockingEntity(dt);
    const bool idleAction = m_currentAction == 0 || m_currentAction == 4 || m_currentAction == 26;
    m_idleMarker = idleAction ? 0xFFFFFFFFu : 0u;

    if (m_shortTimer > 0.0f) m_shortTimer -= dt;
    if (GetTarget()) m_targetTime += dt;
    if (m_outsideDefendTimer > 0.0f) m_outsideDefendTimer = std::max(0.0f, m_outsideDefendTimer - dt);
    // 1e37 means the timer is not running. On expiry it returns to that value, and the last cover
    // is forgotten once.
    if (m_coverResetTimer != 1e37f) {
        m_coverResetTimer -= dt;
        if (m_coverResetTimer < 0.0f) {
            m_coverResetTimer = 1e37f;
            m_lastCover = nullptr;
        }
    }

    const bool quietAction = m_currentAction == 3 || m_currentAction == 4 || m_currentAction == 26;
    if (quietAction) {
        // Set only in the frame that crosses 600: from 599.5 a dt of 1 gives 600.5 and raises the
        // bit. Later frames start above 600, so a contact already taken is not raised again during
        // the same quiet spell.
        if (m_idleTime < 600.0f && m_idleTime + dt >= 600.0f) m_contactBits |= eContactIdle;
        m_busyTime = 0.0f;
        m_idleTime += dt;
    } else {
        // A short interruption does not withdraw the idle contact; the busy time must first pass
        // 300. TakeContactType zeroes that time too.
        if (m_busyTime > 300.0f) m_contactBits &= ~eContactIdle;
        m_idleTime = 0.0f;
        m_busyTime += dt;
    }
    if (GameEntity* target = GetTarget()) {
        const TargetRecord* r = GetTargetRecord(target);
        // Unlike the idle bit, this one is raised again every frame while the target stays unseen
        // for more than 600.
        if (r && r->timeUnseen > 600.0f) m_contactBits |= eContactTargetUnseen;
    }
    // Comes after the tests above so that a hold also wipes the bits they raised in this frame.
    if (m_contactHold > 0.0f) {
        m_contactBits = 0;
        m_contactHold -= dt;
    }
    m_attackBlockTime -= dt;
    m_timeSinceAttacked += dt;
    if (const RwV3d* v = m_owner->GetVelocity())
        m_maxSpeedSeen = std::max(m_maxSpeedSeen, std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z));

    // The handler runs after the timers have moved, so it sees this frame's values; following and
    // the defend area are updated after the movement it decided.
    RunModeHandler(m_aiMode, dt);
    UpdateFollow();
    UpdateDefendArea();
}

// Indexed directly by mode number, so an entry's place is its meaning: inserting one in the middle
// would shift every later mode to the wrong handler. Modes without work hold NoModeHandler and not
// null, since RunModeHandler calls the entry without testing it. Several modes may share a
// handler, as 2, 15, 31, 41, 46 and 47 do.
const AIData::ModeHandler AIData::kModeHandlers[kAIModeCount] = {
    &AIData::NoModeHandler,           &AIData::FollowEntityPathHandler,   // 0, 1
    &AIData::WalkPathHandler,         &AIData::NoModeHandler,             // 2, 3
    &AIData::FaceTargetHandler,       &AIData::WalkToCoverHandler,        // 4, 5
    &AIData::NoModeHandler,           &AIData::FollowEntityPathHandler,   // 6, 7
    &AIData::VehiclePathHandler,      &AIData::VehicleFollowEntityHandler, // 8, 9
    &AIData::NoModeHandler,           &AIData::VehiclePathHandler,        // 10 (empty), 11
    &AIData::VehicleSplineHandler,    &AIData::NoModeHandler,             // 12, 13 (empty)
    &AIData::FaceEntityHandler,       &AIData::WalkPathHandler,           // 14, 15
    &AIData::TankAttackPauseHandler,  &AIData::TankLookOutHandler,        // 16, 17
    &AIData::TankPathHandler,         &AIData::TankPursueHandler,         // 18, 19
    &AIData::TankOrientationHandler,  &AIData::TankPathHandler,           // 20, 21
    &AIData::TankDriveToGoalHandler,  &AIData::TankSplineHandler,         // 22, 23
    &AIData::TankFlankHandler,        &AIData::TankFlankHandler,          // 24, 25
    &AIData::TankAttackFromCoverHandler, &AIData::TankHoldAndFireHandler, // 26, 27
    &AIData::TankFaceTargetHandler,   &AIData::FireWeaponHandler,         // 28, 29
    &AIData::MatchOrientationHandler, &AIData::WalkPathHandler,           // 30, 31
    &AIData::WalkSplineHandler,       &AIData::StationaryFlankHandler,    // 32, 33
    &AIData::TankAttackPauseHandler,  &AIData::GoToVehicleCoverHandler,   // 34, 35
    &AIData::PathToVehicleCoverHandler, &AIData::AtVehicleCoverHandler,   // 36, 37
    &AIData::InCoverHandler,          &AIData::AimMountedWeaponHandler,   // 38, 39
    &AIData::WalkToGoalHandler,       &AIData::WalkPathHandler,           // 40, 41
    &AIData::InCoverHandler,          &AIData::WalkToCoverHandler,        // 42, 43
    &AIData::WalkToCoverHandler,      &AIData::ChaseTargetHandler,        // 44, 45
    &AIData::WalkPathHandler,         &AIData::WalkPathHandler,           // 46, 47
};

std::uint32_t AIData::sm_modeHandlersRun = 0;

int AIData::RunModeHandler(int mode, float dt) {
    // Negative numbers and 48 and above name no mode.
    if (mode < 0 || mode >= kAIModeCount) return 0;
    // Counts calls over all controllers, including modes whose handler does nothing, but not
    // numbers rejected above.
    ++sm_modeHandlersRun;
    return (this->*kModeHandlers[mode])(dt);
}

// Answers 0, the same as a number that names no mode, so a caller cannot tell the two apart.
int AIData::NoModeHandler(float) { return 0; }
