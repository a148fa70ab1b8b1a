/*
 * Decides whether an AI member may start an action and, step by step, whether the current one goes
 * on. StartAIAction and RunAIAction look the id up in one table that pairs a start with a step. A
 * start checks its conditions, usually posts a message to the entity, then sets the action state
 * and the current action. The steps read that shared state: 2 and 4 mean ended, and many test
 * their conditions only at 3. A step's 0 tells the caller to choose again. RunInCoverCycle sits on
 * top and alternates between attacking and idling in cover.
 */
#include "ai/ai_actions.h"

#include "ai/ai_actor_services.h"
#include "ai/ai_cover_services.h"
#include "ai/ai_data.h"
#include "ai/ai_messages.h"
#include "ai/path_graph.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_random.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

constexpr std::uint32_t kKindDog = 0x20000;
constexpr std::uint32_t kKindTank = 0x40000;
constexpr std::uint32_t kKindVehicle = 0x80;
constexpr std::uint32_t kFlagDefendArea = 0x2000;
// 45 seconds at 60 frames a second.
constexpr float kLostContactFrames = 2700.0f;

using StartFn = int (*)(GameEntity*, AIData*, AIActionParam);
using RunFn = int (*)(GameEntity*, AIData*, SquadKnowledge*);

// start returns 1 when the action was accepted and 0 when refused; run returns 1 while the action
// goes on and 0 when it is over.
struct ActionEntry {
    int id;
    StartFn start;
    RunFn run;
};

// Indexed by action id, in step with kActions. Some ids share a text: 4 and 26 both post
// AIAction_Idle, 22 and 28 both AIAction_AdvanceToPoint. Id 20 has none because its start posts
// nothing.
const char* const kMessages[kAIActionCount] = {
    nullptr,
    "AIAction_AttackCover",
    "AIAction_AttackStand",
    "AIAction_PursueTarget",
    "AIAction_Idle",
    "AIAction_GotoPathNode",
    "AIAction_KickDoorIn",
    "AIAction_EnterRoom",
    "AIAction_AlertAtDoor",
    "AIAction_VehicleIdle",
    "AIAction_VehicleGotoPathNode",
    "AIAction_VehiclePursue",
    "AIAction_VehicleAttack",
    "AIAction_TankIdle",
    "AIAction_TankLookAround",
    "AIAction_TankGotoPathNode",
    "AIAction_TankPursue",
    "AIAction_TankAttack",
    "AIAction_TankAttackCover",
    "AIAction_TankRunDown",
    nullptr,
    "AIAction_RetreatFromTarget",
    "AIAction_AdvanceToPoint",
    "AIAction_AdvanceToCover",
    "AIAction_AttackFromCover",
    "AIAction_AttackFromCover",
    "AIAction_Idle",
    "AIAction_AdvanceToCover",
    "AIAction_AdvanceToPoint",
    "AIAction_ThrowGrenadeAtDoor",
    "AIAction_SoundTheAlarm",
    "AIAction_GotoVehicleCoverPoint",
    "AIAction_AttackFromVehicleMMG",
    "AIAction_GotoDefendAreaPoint",
    "StopTask",
    "StopTask",
};

// --- Guards and conditions ---

bool IsDog(GameEntity* e) { return (e->KindWord() & kKindDog) != 0; }
// Guard A: a soldier riding or attached to a live entity does nothing.
bool Attached(GameEntity* e) { return e->AsSoldierEntity() && AIActors::Ridden(e) != nullptr; }
// While this holds, CoverCondition passes without looking at the cover, and StartAttackCover
// refuses.
bool Group8(GameEntity* e) { return AIActors::HoldsGroup8(e); }
// The starts and steps here write only 0, 1 and 3 to the state; 2 and 4 are only read, as the sign
// that the action has finished.
bool Ended(const AIData* ai) { return ai->m_actionState == 2 || ai->m_actionState == 4; }
bool DefendActive(const AIData* ai) { return (ai->m_aiFlags & kFlagDefendArea) != 0; }
bool InCoverMode(int mode) { return mode == AIMODE_IN_COVER || mode == AIMODE_IN_DEFEND_COVER || mode == AIMODE_IN_COVER_FOLLOWING; }
bool CoverApproachMode(int mode) {
    return mode == AIMODE_GO_TO_COVER || mode == AIMODE_GO_TO_DEFEND_COVER || mode == AIMODE_GO_TO_COVER_FOLLOWING;
}
bool VehicleCoverMode(int mode) {
    return mode == AIMODE_GO_TO_VEHICLE_COVER || mode == AIMODE_PATH_TO_VEHICLE_COVER || mode == AIMODE_AT_VEHICLE_COVER;
}

TargetRecord* RecordOf(AIData* ai, GameEntity* target) { return target ? ai->GetTargetRecord(target) : nullptr; }
// False for a null target or one without a record, so a caller that tests this first may use the
// target after it.
bool Visible(AIData* ai, GameEntity* target) {
    TargetRecord* r = RecordOf(ai, target);
    return r && ai->RecordCanSee(r, true);
}
// Potentially visible; true also for a target without an AI controller.
bool PotentiallyVisible(AIData* ai, GameEntity* target) {
    if (!target) return false;
    if (!target->GetAIController()) return true;
    TargetRecord* r = RecordOf(ai, target);
    return r && ai->RecordCanPotentiallySee(r, true);
}
// Without a record the distance is 1e37, so every "within range" test fails instead of taking the
// target for a near one.
float DistanceTo(AIData* ai, GameEntity* target) {
    TargetRecord* r = RecordOf(ai, target);
    return r ? r->distance : 1e37f;
}
bool InsideDefend(AIData* ai, const RwV3d* point, float margin) { return AICover::InsideDefendArea(ai, point, margin); }

// The current cover point keeps the member attacking from it.
bool CoverCondition(GameEntity* e, AIData* ai) {
    // This must come first: such a member passes even when it has no current cover.
    if (Group8(e)) return true;
    PathGraphNode* cover = ai->m_currentCover;
    if (!cover) return false;
    // A mounted-weapon point counts only while the member has a mounted weapon.
    if (cover->type == ePathNodeMountedWeapon && !AIActors::MountedWeapon(e)) return false;
    // With a defend area active, a cover point outside it no longer holds the member, however good
    // it is against the target.
    if (DefendActive(ai) && !InsideDefend(ai, &cover->position, 0.0f)) return false;
    return AICover::IsGoodAgainst(ai, cover, ai->GetTarget(), 0);
}

// The common end of a successful start. It always returns 1, so a start can hand the result
// straight back. The text comes from kMessages[id], so an id with a null text must not come
// through here.
int Accept(GameEntity* e, AIData* ai, int id, int state = 1, const ScriptCell* args = nullptr, int count = 0) {
    PostAIMessage(e, kMessages[id], args, count);
    ai->m_actionState = state;
    ai->SetCurrentAction(id);
    return 1;
}

// The common per-frame skeleton with the row's condition for state 3.
template <typename Cond>
int Skeleton(GameEntity* e, AIData* ai, Cond condition) {
    // An ended action resets the state to 0 and stops. Riding stops the action but leaves the
    // state alone. In any state but 3 the action goes on unasked, so one just started in state 1
    // cannot be cancelled by its condition before the state reaches 3.
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (Attached(e)) return 0;
    if (ai->m_actionState != 3) return 1;
    if (condition()) return 1;
    ai->m_actionState = 0;
    return 0;
}

// With clears set, the end is reported once: state 2 returns 0 and becomes 0, and the next call
// returns 1. The caller must therefore act on the first 0. Without it the state stays 2 or 4 and
// each call returns 0.
int Plain(AIData* ai, bool clears) {
    if (!Ended(ai)) return 1;
    if (clears) ai->m_actionState = 0;
    return 0;
}
// Like Plain without clearing, but riding stops the action as well.
int PlainA(GameEntity* e, AIData* ai) {
    if (Ended(ai)) return 0;
    return Attached(e) ? 0 : 1;
}

// Occupies the cover point and makes it the chosen one.
void TakeCover(AIData* ai, PathGraphNode* node) {
    // The node may be the selected point or, from the starts that attack out of cover, the current
    // one; the two are chosen through different calls.
    PathGraph::SetNodeOccupant(ai, node, 1);
    if (node == ai->m_selectedCover)
        ai->ChooseSelectedCoverPoint();
    else
        ai->ChooseCoverPoint(node);
    ai->SetCoverPointSearch(0);
}

// --- Starts ---

int StartAttackCover(GameEntity* e, AIData* ai, AIActionParam) {
    // These tests come before the cover lookup because TakeCover below changes the occupancy;
    // nothing may refuse the start after it.
    if (IsDog(e) || Attached(e) || Group8(e) || ai->m_attackBlockTime > 0.0f) return 0;
    GameEntity* target = ai->GetTarget();
    if (!target) return 0;
    PathGraphNode* node = AICover::UsableSelected(ai, target);
    // A point can be usable and still be held by someone, so occupancy is tested separately.
    if (!node || node->Has(NODE_OCCUPIED)) return 0;
    TakeCover(ai, node);
    return Accept(e, ai, eActionAttackCover);
}

// Leaving a pursuit to stand and attack takes more than starting from another action: the target
// must be visible, not just potentially visible, and within the preferred attack range. The limits
// match those by which RunPursueTarget ends, so the attack can begin when the pursuit stops.
int StartAttackStand(GameEntity* e, AIData* ai, AIActionParam) {
    if (Attached(e)) return 0;
    GameEntity* target = ai->GetTarget();
    TargetRecord* r = RecordOf(ai, target);
    if (!r) return 0;
    const bool pursuing = ai->m_currentAction == eActionPursueTarget;
    if (pursuing && !(r->sightBits & eSightVisible)) return 0;
    if (!(r->sightBits & (eSightVisible | eSightPotential))) return 0;
    if (pursuing && r->distance > e->GetPreferredAttackRange()) return 0;
    const float tooClose = e->GetWeaponTooCloseRange();
    // With line of fire 1, or 0 during a pursuit, only a target at or inside the too-close range
    // lets the member stand.
    if ((ai->m_lineOfFire == 1 || (ai->m_lineOfFire == 0 && pursuing)) && r->distance > tooClose) return 0;
    // With line of fire 2 a pursuer keeps moving until RunPursueTarget has counted 90 frames. At
    // distance 500 with a too-close range of 200 and the potential bit set, a timer of 60 refuses
    // and one of 90 accepts.
    if (ai->m_lineOfFire == 2 && pursuing && r->distance > tooClose && (r->sightBits & eSightPotential) &&
        ai->m_holdTimer < 90.0f)
        return 0;
    return Accept(e, ai, eActionAttackStand);
}

int StartPursueTarget(GameEntity* e, AIData* ai, AIActionParam) {
    if (Attached(e)) return 0;
    GameEntity* target = ai->GetTarget();
    if (!target || ai->m_attackBlockTime > 0.0f || !ai->HasPursuePathToTarget()) return 0;
    if (DefendActive(ai)) {
        // Set below and by RunPursueTarget; while it is positive, a member with a defend area
        // starts no pursuit at all.
        if (ai->m_outsideDefendTimer > 0.0f) return 0;
        const RwV3d* targetAt = target->GetPosition();
        if (targetAt && !InsideDefend(ai, targetAt, 0.0f)) {
            const RwV3d* at = e->GetPosition();
            // A target outside the area is pursued only by a member well inside it. With a radius
            // of 1000 the reach is 825, and a member farther than that from the centre is refused.
            // Both sides are squared, which saves a square root.
            const float reach = ai->m_defendRadius - 175.0f;
            if (at && DistanceSquared(at, &ai->m_defendCentre) > reach * reach) return 0;
            if (!AICover::CanSeeFromDefendEdge(ai, target)) {
                // The wait before the next try is random, from 60 to 300 frames, or 1 to 5
                // seconds: u = 0.5 gives (1 + 2) * 60 = 180. Members refused together thus don't
                // all retry together.
                const float u = static_cast<float>(RpRandom() & 0x7FFFFFFF) * (1.0f / 2147483648.0f);
                ai->m_outsideDefendTimer = (1.0f + 4.0f * u) * 60.0f;
                return 0;
            }
        }
    }
    // A member already bound for, or at, vehicle cover that still works goes on with that instead
    // of pursuing. The result is 1 although the current action is now
    // eActionGotoVehicleCoverPoint, so a caller must read the action, not assume it. State 3 makes
    // the next step test the cover's condition at once.
    if (VehicleCoverMode(ai->m_aiMode) && AICover::VehicleCoverGoodAgainst(ai, target) &&
        AICover::VehicleCoverApproachable(ai, target) && RecordOf(ai, target) &&
        EntityFromHandleValue(ai->m_currentVehicleCover.vehicle)) {
        PostAIMessage(e, "StopTask");
        ai->m_actionState = 3;
        ai->SetCurrentAction(eActionGotoVehicleCoverPoint);
        return 1;
    }
    ai->m_pursueChecks = 0;
    Accept(e, ai, eActionPursueTarget);
    // The 90-frame hold is counted afresh in each pursuit.
    ai->m_holdTimer = 0.0f;
    return 1;
}

int StartAny(GameEntity* e, AIData* ai, int id) { return Accept(e, ai, id); }
// Has no condition of its own, which is why RunInCoverCycle can use it as the last resort.
int StartIdle(GameEntity* e, AIData* ai, AIActionParam) { return StartAny(e, ai, eActionIdle); }
int StartGotoPathNode(GameEntity* e, AIData* ai, AIActionParam) {
    return Attached(e) ? 0 : StartAny(e, ai, eActionGotoPathNode);
}
int StartKickDoorIn(GameEntity* e, AIData* ai, AIActionParam) {
    return IsDog(e) || Attached(e) ? 0 : StartAny(e, ai, eActionKickDoorIn);
}
// Shared by the room and door-alert starts; the caller's word goes out as the message's only
// argument.
int StartWithWord(GameEntity* e, AIData* ai, int id, AIActionParam p) {
    if (IsDog(e) || Attached(e)) return 0;
    const ScriptCell arg = IntToCell(p.word);
    return Accept(e, ai, id, 1, &arg, 1);
}
int StartEnterRoom(GameEntity* e, AIData* ai, AIActionParam p) { return StartWithWord(e, ai, eActionEnterRoom, p); }
int StartAlertAtDoor(GameEntity* e, AIData* ai, AIActionParam p) { return StartWithWord(e, ai, eActionAlertAtDoor, p); }
int StartVehicleIdle(GameEntity* e, AIData* ai, AIActionParam) { return StartAny(e, ai, eActionVehicleIdle); }
// A stationary vehicle refuses to move, here as in the pursue and tank movement starts.
int StartVehicleGotoPathNode(GameEntity* e, AIData* ai, AIActionParam) {
    return AIActors::IsStationary(e) ? 0 : StartAny(e, ai, eActionVehicleGotoPathNode);
}
int StartVehiclePursue(GameEntity* e, AIData* ai, AIActionParam) {
    if (AIActors::IsStationary(e) || !ai->GetTarget() || !ai->HasPursuePathToTarget()) return 0;
    ai->m_pursueChecks = 0;
    return StartAny(e, ai, eActionVehiclePursue);
}
// A distance equal to the preferred range still counts as in range. A missing target fails in
// Visible, so it needs no test of its own.
int StartVehicleOrTankAttack(GameEntity* e, AIData* ai, int id) {
    GameEntity* target = ai->GetTarget();
    if (!Visible(ai, target) || DistanceTo(ai, target) > e->GetPreferredAttackRange()) return 0;
    return StartAny(e, ai, id);
}
int StartVehicleAttack(GameEntity* e, AIData* ai, AIActionParam) {
    return StartVehicleOrTankAttack(e, ai, eActionVehicleAttack);
}
int StartTankIdle(GameEntity* e, AIData* ai, AIActionParam) { return StartAny(e, ai, eActionTankIdle); }
int StartTankLookAround(GameEntity* e, AIData* ai, AIActionParam) { return StartAny(e, ai, eActionTankLookAround); }
int StartTankGotoPathNode(GameEntity* e, AIData* ai, AIActionParam) {
    return AIActors::IsStationary(e) ? 0 : StartAny(e, ai, eActionTankGotoPathNode);
}
// Asks for a visible target where StartVehiclePursue asks for a path to it.
int StartTankPursue(GameEntity* e, AIData* ai, AIActionParam) {
    if (AIActors::IsStationary(e) || !Visible(ai, ai->GetTarget())) return 0;
    ai->m_pursueChecks = 0;
    return StartAny(e, ai, eActionTankPursue);
}
int StartTankAttack(GameEntity* e, AIData* ai, AIActionParam) { return StartVehicleOrTankAttack(e, ai, eActionTankAttack); }
int StartTankAttackCover(GameEntity* e, AIData* ai, AIActionParam) {
    GameEntity* target = ai->GetTarget();
    // The tank bit is required here, so an ordinary vehicle cannot start this even if it asks for
    // it.
    if (!(e->KindWord() & kKindTank) || !target || AIActors::IsStationary(e)) return 0;
    PathGraphNode* node = AICover::UsableSelected(ai, target);
    if (!node) return 0;
    TakeCover(ai, node);
    return StartAny(e, ai, eActionTankAttackCover);
}
// True for a target that is itself a vehicle or tank and for a player sitting in one. Other riders
// don't count. The target must not be null.
bool InVehicle(GameEntity* target) {
    return (target->KindWord() & (kKindVehicle | kKindTank)) || (target->AsPlayerEntity() && target->GetVehicle());
}
int StartTankRunDown(GameEntity* e, AIData* ai, AIActionParam) {
    GameEntity* target = ai->GetTarget();
    // The order matters: Visible rejects a null target before InVehicle reads it.
    if (AIActors::IsStationary(e) || !AIActors::AttackAllowed(e) || !Visible(ai, target) || InVehicle(target) ||
        DistanceTo(ai, target) > AIActors::RunDownRange(e))
        return 0;
    return StartAny(e, ai, eActionTankRunDown);
}
// Sets the state and action directly instead of through Accept, because id 20 has no message to
// post.
int StartRideIdle(GameEntity*, AIData* ai, AIActionParam) {
    ai->m_actionState = 1;
    ai->SetCurrentAction(eActionRideIdle);
    return 1;
}
int StartRetreat(GameEntity* e, AIData* ai, AIActionParam) {
    if (Attached(e)) return 0;
    const int requested = ai->m_retreatOnce;
    // The request is used up here even if a test below refuses the start, so it has to be made
    // again. A riding member returned earlier and keeps its request.
    ai->m_retreatOnce = 0;
    GameEntity* target = ai->GetTarget();
    // Needs a second goal path of at least one node, and the attack candidate must still be the
    // current target; otherwise the path may belong to another one.
    if (!requested || !target || ai->m_secondGoalPath.astar.pathLength < 1 ||
        EntityFromHandleValue(ai->m_attackCandidateTarget) != target)
        return 0;
    return StartAny(e, ai, eActionRetreatFromTarget);
}
int StartAdvance(GameEntity* e, AIData* ai, int id, AIActionParam p) {
    // The goal point is taken also when the start is refused.
    if (p.point) ai->m_goalPoint = *p.point;
    if (Attached(e)) return 0;
    // Both advances post the same text, so this argument, 1 for the go-go-go form and 0 for the
    // plain one, is what tells them apart.
    const ScriptCell arg = IntToCell(id == eActionAdvanceToPointGoGoGo ? 1 : 0);
    return Accept(e, ai, id, 1, &arg, 1);
}
int StartAdvanceToPoint(GameEntity* e, AIData* ai, AIActionParam p) { return StartAdvance(e, ai, eActionAdvanceToPoint, p); }
int StartAdvanceToCover(GameEntity* e, AIData* ai, AIActionParam) {
    return IsDog(e) || Attached(e) ? 0 : StartAny(e, ai, eActionAdvanceToCover);
}
// Works from the cover the member already has, not from the selected point, and needs a target
// that is visible now.
int StartAttackFromCover(GameEntity* e, AIData* ai, AIActionParam) {
    if (IsDog(e) || Attached(e) || ai->m_attackBlockTime > 0.0f) return 0;
    GameEntity* target = ai->GetTarget();
    PathGraphNode* cover = ai->m_currentCover;
    if (!Visible(ai, target) || !cover) return 0;
    if (DefendActive(ai) && !InsideDefend(ai, &cover->position, 0.0f)) return 0;
    if (!AICover::IsGoodAgainst(ai, cover, target, 0)) return 0;
    TakeCover(ai, cover);
    return StartAny(e, ai, eActionAttackFromCover);
}
// Differs from StartAttackFromCover in that the member must be in one of the in-cover modes, while
// the attack block time and the defend area are not asked about.
int StartAttackFromCoverInCover(GameEntity* e, AIData* ai, AIActionParam) {
    if (IsDog(e) || Attached(e)) return 0;
    GameEntity* target = ai->GetTarget();
    PathGraphNode* cover = ai->m_currentCover;
    if (!Visible(ai, target) || !cover || !InCoverMode(ai->m_aiMode) || !AICover::IsGoodAgainst(ai, cover, target, 0))
        return 0;
    TakeCover(ai, cover);
    return StartAny(e, ai, eActionAttackFromCoverInCover);
}
// Needs cover and an in-cover mode but no target, so it can follow an attack whose target was
// lost.
int StartIdleInCover(GameEntity* e, AIData* ai, AIActionParam) {
    if (IsDog(e) || Attached(e) || !ai->m_currentCover || !InCoverMode(ai->m_aiMode)) return 0;
    return StartAny(e, ai, eActionIdleInCover);
}
// Unlike the plain advance, this one picks the selected point itself and occupies it before the
// message goes out.
int StartAdvanceToCoverGoGoGo(GameEntity* e, AIData* ai, AIActionParam) {
    if (IsDog(e) || Attached(e)) return 0;
    PathGraphNode* node = AICover::UsableSelected(ai, ai->GetTarget());
    if (!node || node->Has(NODE_OCCUPIED)) return 0;
    TakeCover(ai, node);
    return StartAny(e, ai, eActionAdvanceToCoverGoGoGo);
}
int StartAdvanceToPointGoGoGo(GameEntity* e, AIData* ai, AIActionParam p) {
    return StartAdvance(e, ai, eActionAdvanceToPointGoGoGo, p);
}
int StartThrowGrenadeAtDoor(GameEntity* e, AIData* ai, AIActionParam) {
    return IsDog(e) || Attached(e) ? 0 : StartAny(e, ai, eActionThrowGrenadeAtDoor);
}
int StartSoundTheAlarm(GameEntity* e, AIData* ai, AIActionParam) {
    return IsDog(e) || Attached(e) ? 0 : StartAny(e, ai, eActionSoundTheAlarm);
}
int StartGotoVehicleCoverPoint(GameEntity* e, AIData* ai, AIActionParam) {
    if (IsDog(e) || Attached(e) || ai->m_attackBlockTime > 0.0f) return 0;
    GameEntity* target = ai->GetTarget();
    // Occupying comes last because it has an effect: it is tried only once everything else has
    // passed, and its failure still refuses the start.
    if (!target || !AICover::UsableSelectedVehicleCover(ai, target) ||
        !ai->OccupyVehicleCoverPoint(&ai->m_selectedVehicleCover))
        return 0;
    ai->ChooseSelectedVehicleCoverPoint();
    // Once the point is taken, the search for ordinary cover stays on while that for vehicle cover
    // stops.
    ai->m_coverSearchEnabled = 1;
    ai->m_vehicleCoverSearchEnabled = 0;
    return StartAny(e, ai, eActionGotoVehicleCoverPoint);
}
// The reverse of the other soldier starts: here riding is required, on a vehicle with a mounted
// weapon and in crew position 18.
int StartAttackFromVehicleMMG(GameEntity* e, AIData* ai, AIActionParam) {
    if (!e->AsSoldierEntity()) return 0;
    GameEntity* vehicle = AIActors::Ridden(e);
    if (!vehicle || !AIActors::VehicleMountedWeapon(vehicle) || AIActors::CrewPosition(e) != 18) return 0;
    if (!Visible(ai, ai->GetTarget())) return 0;
    return StartAny(e, ai, eActionAttackFromVehicleMMG);
}
int StartGotoDefendAreaPoint(GameEntity* e, AIData* ai, AIActionParam) {
    if (Attached(e) || !DefendActive(ai)) return 0;
    const RwV3d* at = e->GetPosition();
    if (!at || InsideDefend(ai, at, 0.0f)) return 0;
    return StartAny(e, ai, eActionGotoDefendAreaPoint);
}
// Ids 34 and 35 never become the current action: their starts return the member to an earlier one.
// This one needs the cover still to be good and the target at least potentially visible, then sets
// eActionAttackCover in state 3, so RunAttackCover tests its condition on the very next step.
int StartResumeAttackCover(GameEntity* e, AIData* ai, AIActionParam) {
    if (IsDog(e) || Attached(e)) return 0;
    GameEntity* target = ai->GetTarget();
    PathGraphNode* cover = ai->m_currentCover;
    if (!target || !cover || !(InCoverMode(ai->m_aiMode) || CoverApproachMode(ai->m_aiMode))) return 0;
    if (!PotentiallyVisible(ai, target) || !AICover::IsGoodAgainst(ai, cover, target, 0)) return 0;
    PostAIMessage(e, "StopTask");
    ai->m_actionState = 3;
    ai->SetCurrentAction(eActionAttackCover);
    return 1;
}
int StartResumeVehicleCover(GameEntity* e, AIData* ai, AIActionParam) {
    if (IsDog(e) || Attached(e)) return 0;
    GameEntity* target = ai->GetTarget();
    // The vehicle is looked up through its handle, so cover on a vehicle that no longer exists is
    // not resumed.
    if (!target || !VehicleCoverMode(ai->m_aiMode) || !EntityFromHandleValue(ai->m_currentVehicleCover.vehicle) ||
        !AICover::VehicleCoverGoodAgainst(ai, target))
        return 0;
    PostAIMessage(e, "StopTask");
    ai->m_actionState = 3;
    ai->SetCurrentAction(eActionGotoVehicleCoverPoint);
    return 1;
}

// --- Per-frame steps ---

int RunAttackCover(GameEntity* e, AIData* ai, SquadKnowledge*) {
    return Skeleton(e, ai, [&] {
        GameEntity* target = ai->GetTarget();
        // Good cover alone does not hold the member for ever. Once it is in cover, a target that
        // is not even potentially visible and has been unseen for more than 2700 frames ends the
        // attack; after 2000 frames it would still go on.
        if (target && AICover::IsInCover(ai)) {
            TargetRecord* r = RecordOf(ai, target);
            if (r && !(r->sightBits & eSightPotential) && r->timeUnseen > kLostContactFrames) return false;
        }
        return CoverCondition(e, ai);
    });
}
int RunAttackStand(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (Attached(e)) return 0;
    // Unlike Skeleton, this is asked in every state, so losing sight of the target can end the
    // attack even before state 3.
    if (Group8(e) || ai->m_allowTargetLOSLoss || PotentiallyVisible(ai, ai->GetTarget())) return 1;
    ai->m_actionState = 0;
    return 0;
}
int RunPursueTarget(GameEntity* e, AIData* ai, SquadKnowledge* context) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (Attached(e)) return 0;
    GameEntity* target = ai->GetTarget();
    TargetRecord* r = RecordOf(ai, target);
    // The path must still lead to the current target; after a change of target the pursuit ends
    // here and the state is left as it was.
    if (!target || EntityFromHandleValue(ai->m_pursuePath.endEntity) != target || !r) return 0;
    if (DefendActive(ai)) {
        const RwV3d* at = e->GetPosition();
        const RwV3d* targetAt = target->GetPosition();
        // The limit is looser than at the start, which subtracts 175. With a radius of 1000 a
        // pursuit is refused beyond 825 but, once running, stopped only beyond 900, so a member
        // near the limit does not start and stop by turns.
        const float reach = ai->m_defendRadius - 100.0f;
        if (at && targetAt && DistanceSquared(at, &ai->m_defendCentre) > reach * reach &&
            !InsideDefend(ai, targetAt, 0.0f)) {
            // StartPursueTarget refuses while this runs, so the member does not set off again at
            // once; 2700 frames are 45 seconds.
            ai->m_outsideDefendTimer = 2700.0f;
            return 0;
        }
    }
    if (ai->RecordCanSee(r, false)) {
        const float tooClose = e->GetWeaponTooCloseRange();
        // The two empty branches mean "keep pursuing": the target is beyond the preferred range,
        // or line of fire is 0 or 1 and the target is farther than too close. Their order decides
        // the rest, since the later branches rely on both having failed.
        if (r->distance > e->GetPreferredAttackRange()) {
        } else if ((ai->m_lineOfFire == 0 || ai->m_lineOfFire == 1) && r->distance > tooClose) {
        } else if (r->distance <= tooClose) {
            return 0;
        } else if (!(r->sightBits & eSightPotential)) {
            ai->m_holdTimer = 0.0f;
            return 0;
        } else {
            // In range, beyond too close and potentially visible: the pursuit goes on until the
            // timer reaches 90. With a FrameTime of 1 that is 90 steps, and StartAttackStand then
            // accepts by the same figure.
            ai->m_holdTimer += FrameTime;
            if (ai->m_holdTimer >= 90.0f) return 0;
        }
    }
    // Usable vehicle cover takes over from the pursuit. If the start succeeds, the current action
    // has already changed when 1 is returned; if it is refused, the pursuit simply goes on.
    if (AICover::UsableSelectedVehicleCover(ai, target) && AICover::VehicleCoverApproachable(ai, target))
        StartAIAction(eActionGotoVehicleCoverPoint, e, context);
    return 1;
}
int RunPlainClears(GameEntity*, AIData* ai, SquadKnowledge*) { return Plain(ai, true); }
int RunPlainKeeps(GameEntity*, AIData* ai, SquadKnowledge*) { return Plain(ai, false); }
int RunPlainA(GameEntity* e, AIData* ai, SquadKnowledge*) { return PlainA(e, ai); }
// Uses the same range as the start, so an attack in state 3 ends as soon as the target is out of
// sight or beyond the preferred range.
int RunVehicleOrTankAttack(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (ai->m_actionState != 3) return 1;
    GameEntity* target = ai->GetTarget();
    if (target && Visible(ai, target) && DistanceTo(ai, target) <= e->GetPreferredAttackRange()) return 1;
    ai->m_actionState = 0;
    return 0;
}
int RunTankAttackCover(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (ai->m_actionState != 3) return 1;
    GameEntity* target = ai->GetTarget();
    // The cover attack is held out to one and a half times the preferred range: 1500 for a range
    // of 1000.
    if (!AIActors::IsStationary(e) && Visible(ai, target) &&
        DistanceTo(ai, target) <= 1.5f * e->GetPreferredAttackRange() &&
        AICover::IsGoodAgainst(ai, ai->m_currentCover, target, 0))
        return 1;
    ai->m_actionState = 0;
    return 0;
}
int RunTankRunDown(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (ai->m_actionState != 3) return 1;
    GameEntity* target = ai->GetTarget();
    // Starting needs the target within the run-down range, going on only within 1.5 times that.
    // With 1000, a tank starts at 1000 or nearer and gives up beyond 1500, so a target on the edge
    // does not switch it on and off.
    if (!AIActors::IsStationary(e) && AIActors::AttackAllowed(e) && Visible(ai, target) &&
        DistanceTo(ai, target) <= 1.5f * AIActors::RunDownRange(e))
        return 1;
    ai->m_actionState = 0;
    return 0;
}
int RunRetreat(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (Attached(e)) return 0;
    GameEntity* target = ai->GetTarget();
    if (target && EntityFromHandleValue(ai->m_pursuePath.endEntity) == target && RecordOf(ai, target)) {
        const float d = DistanceTo(ai, target);
        // The retreat lasts only while the target is within both ranges. With 1500 and 800 it ends
        // once the distance passes 800.
        if (d <= e->GetPreferredAttackRange() && d <= e->GetWeaponMinMediumRange()) return 1;
    }
    ai->m_actionState = 0;
    return 0;
}
// The plain cover condition, without RunAttackCover's limit on how long the target may stay
// unseen.
int RunCoverSkeleton(GameEntity* e, AIData* ai, SquadKnowledge*) {
    return Skeleton(e, ai, [&] { return CoverCondition(e, ai); });
}
int RunAttackFromCoverInCover(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (Attached(e)) return 0;
    if (ai->m_actionState != 3 || Group8(e)) return 1;
    PathGraphNode* cover = ai->m_currentCover;
    // Returns 0 without touching the state, since RunInCoverCycle follows with a new start that
    // sets it.
    if (!cover || (cover->type == ePathNodeMountedWeapon && !AIActors::MountedWeapon(e))) return 0;
    return AICover::IsGoodAgainst(ai, cover, ai->GetTarget(), 0) ? 1 : 0;
}
// Ignores the action state, so apart from riding only a change made by the caller ends it.
int RunIdleInCover(GameEntity* e, AIData*, SquadKnowledge*) { return Attached(e) ? 0 : 1; }
int RunAdvanceToCoverGoGoGo(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (Attached(e)) return 0;
    if (ai->m_actionState != 3) return 1;
    if (!CoverCondition(e, ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    // At -1 the member turns to the ordinary cover attack. The state stays 3, so RunAttackCover
    // tests the cover on its next step; the 0 ends this action although another is already set.
    if (ai->m_goGoGoState == -1) {
        ai->SetCurrentAction(eActionAttackCover);
        return 0;
    }
    return 1;
}
int RunAdvanceToPointGoGoGo(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai) || Attached(e)) return 0;
    if (ai->m_goGoGoState != -1) return 1;
    ai->SetCurrentAction(eActionAttackStand);
    return 0;
}
int RunGotoVehicleCoverPoint(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (Attached(e)) return 0;
    if (ai->m_actionState != 3) return 1;
    GameEntity* target = ai->GetTarget();
    // Besides good cover, the target needs a record, unless the group test has already passed.
    if (Group8(e) || (AICover::VehicleCoverGoodAgainst(ai, target) && RecordOf(ai, target))) return 1;
    ai->m_actionState = 0;
    return 0;
}
int RunGotoDefendAreaPoint(GameEntity* e, AIData* ai, SquadKnowledge*) {
    if (Ended(ai)) {
        ai->m_actionState = 0;
        return 0;
    }
    if (Attached(e)) return 0;
    const RwV3d* at = e->GetPosition();
    // The margin is 175 here but 0 in StartGotoDefendAreaPoint, so the walk ends by another limit
    // than the one that began it.
    return DefendActive(ai) && at && !InsideDefend(ai, at, 175.0f) ? 1 : 0;
}
int RunEndsAtOnce(GameEntity*, AIData*, SquadKnowledge*) { return 0; }

// Looked up by position, not by the id field, so each row must stand at the index equal to its id
// and kMessages must keep the same order.
const ActionEntry kActions[kAIActionCount] = {
    {0, nullptr, nullptr},
    {1, StartAttackCover, RunAttackCover},
    {2, StartAttackStand, RunAttackStand},
    {3, StartPursueTarget, RunPursueTarget},
    {4, StartIdle, RunPlainClears},
    {5, StartGotoPathNode, RunPlainA},
    {6, StartKickDoorIn, RunPlainA},
    {7, StartEnterRoom, RunPlainA},
    {8, StartAlertAtDoor, RunPlainA},
    {9, StartVehicleIdle, RunPlainClears},
    {10, StartVehicleGotoPathNode, RunPlainKeeps},
    {11, StartVehiclePursue, RunPlainClears},
    {12, StartVehicleAttack, RunVehicleOrTankAttack},
    {13, StartTankIdle, RunPlainClears},
    {14, StartTankLookAround, RunPlainClears},
    {15, StartTankGotoPathNode, RunPlainKeeps},
    {16, StartTankPursue, RunPlainClears},
    {17, StartTankAttack, RunVehicleOrTankAttack},
    {18, StartTankAttackCover, RunTankAttackCover},
    {19, StartTankRunDown, RunTankRunDown},
    {20, StartRideIdle, RunPlainClears},
    {21, StartRetreat, RunRetreat},
    {22, StartAdvanceToPoint, RunPlainA},
    {23, StartAdvanceToCover, RunCoverSkeleton},
    {24, StartAttackFromCover, RunCoverSkeleton},
    {25, StartAttackFromCoverInCover, RunAttackFromCoverInCover},
    {26, StartIdleInCover, RunIdleInCover},
    {27, StartAdvanceToCoverGoGoGo, RunAdvanceToCoverGoGoGo},
    {28, StartAdvanceToPointGoGoGo, RunAdvanceToPointGoGoGo},
    {29, StartThrowGrenadeAtDoor, RunPlainA},
    {30, StartSoundTheAlarm, RunPlainA},
    {31, StartGotoVehicleCoverPoint, RunGotoVehicleCoverPoint},
    {32, StartAttackFromVehicleMMG, RunPlainClears},
    {33, StartGotoDefendAreaPoint, RunGotoDefendAreaPoint},
    {34, StartResumeAttackCover, RunEndsAtOnce},
    {35, StartResumeVehicleCover, RunEndsAtOnce},
};

}  // namespace

// Null for an id outside the table, and also for 0 and 20.
const char* AIActionMessage(int id) { return id >= 0 && id < kAIActionCount ? kMessages[id] : nullptr; }

int StartAIAction(int id, GameEntity* entity, SquadKnowledge*, AIActionParam param) {
    // Ids outside the table start nothing.
    if (id < 0 || id >= kAIActionCount || !entity) return 0;
    // A refusal can still leave traces: StartAdvance stores the goal point, StartRetreat clears
    // its request and StartPursueTarget may set a wait.
    AIData* ai = entity->GetAIController();
    if (!ai || !kActions[id].start) return 0;
    return kActions[id].start(entity, ai, param);
}

// Returns 0 as well when there is no controller or the current id has no step, so 0 means "nothing
// is running" as much as "just ended".
int RunAIAction(GameEntity* entity, SquadKnowledge* context) {
    AIData* ai = entity ? entity->GetAIController() : nullptr;
    if (!ai) return 0;
    const int id = ai->m_currentAction;
    if (id < 0 || id >= kAIActionCount || !kActions[id].run) return 0;
    return kActions[id].run(entity, ai, context);
}

// Returns 1 when it has dealt with the step itself and 0 when the current action is left for the
// caller to run.
int RunInCoverCycle(GameEntity* entity, SquadKnowledge* context) {
    AIData* ai = entity ? entity->GetAIController() : nullptr;
    if (!ai) return 0;
    const bool cycleFlag = (ai->m_aiFlags & 0x200u) != 0;
    const int action = ai->m_currentAction;
    // Entering the cycle: the flag is set, the member is in cover, and neither of the two cycle
    // actions is current. A successful start falls through to the idle case below, so the attack
    // can be tried in the same call.
    if (cycleFlag && action != eActionAttackFromCoverInCover && action != eActionIdleInCover &&
        InCoverMode(ai->m_aiMode) && ai->m_currentCover) {
        StartAIAction(eActionIdleInCover, entity, context);
    } else if (!cycleFlag && (action == eActionAttackFromCoverInCover || action == eActionIdleInCover)) {
        // The flag has gone, so the member drops back to the ordinary cover attack. No message is
        // posted, and state 3 lets RunAttackCover judge the cover at once.
        ai->m_actionState = 3;
        ai->SetCurrentAction(eActionAttackCover);
    }
    if (ai->m_currentAction == eActionAttackFromCoverInCover) {
        // When the attack ends, idling in cover is tried next, and plain idling if that is refused
        // too, for instance because the member has left its cover mode.
        if (!RunAIAction(entity, context) && !StartAIAction(eActionIdleInCover, entity, context))
            StartAIAction(eActionIdle, entity, context);
        return 1;
    }
    if (ai->m_currentAction == eActionIdleInCover) {
        // Every idle step first tries to attack again; the idle step runs only when that is
        // refused.
        if (!StartAIAction(eActionAttackFromCoverInCover, entity, context)) RunAIAction(entity, context);
        return 1;
    }
    return 0;
}
