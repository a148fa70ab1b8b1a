// The default maneuvers: each frame they drive every member they own with
// a fixed table keyed by the member's current action, which runs the
// action's step and tries other starts in the squads' order of preference.

#include "ai/squads/maneuver_types.h"

#include "ai/controller/ai_actions.h"
#include "ai/cover/ai_cover_services.h"
#include "ai/controller/ai_data.h"
#include "ai/controller/ai_messages.h"
#include "ai/paths/path_graph.h"
#include "ai/squads/squad.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_random.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <initializer_list>

namespace {

constexpr std::uint32_t kFlagDriven = 0x10;
constexpr std::uint32_t kFlagChooseTarget = 0x20;
constexpr std::uint32_t kFlagDefendArea = 0x2000;
constexpr std::uint32_t kKindVehicle = 0x80;
constexpr std::uint32_t kKindTank = 0x40000;
constexpr int kGoGoGoExcludedList = 14;

// The mask drops the sign bit and the product scales the remaining 31 bits by 2^-31. Both 0 and 1
// can come out, because 0x7FFFFFFF rounds up to 2147483648 when it becomes a float.
float Random01() { return static_cast<float>(RpRandom() & 0x7FFFFFFF) * (1.0f / 2147483648.0f); }

// Holds borrowed pointers for the length of one drive call. The tables below read a zero from
// Start or Run as the cue to try the next choice.
struct Driver {
    GameEntity* m;
    AIData* a;
    SquadKnowledge* k;
    int Start(int id, AIActionParam p = {}) const { return StartAIAction(id, m, k, p); }
    int Run() const { return RunAIAction(m, k); }
    void PursueChecks(int on) const { a->SetPursueChecks(on); }
    void CoverSearch(int on) const { a->SetCoverPointSearch(on); }
    // Starts the first of the ids that starts.
    int FirstOf(std::initializer_list<int> ids) const {
        for (int id : ids)
            if (Start(id)) return 1;
        return 0;
    }
};

// The preamble of every driver: false when the member is not driven.
bool Preamble(GameEntity* m, AIData* a, bool goGoGo, void (*choose)(GameEntity*, SquadKnowledge*),
              SquadKnowledge* k) {
    if (goGoGo && m->m_listIndex == kGoGoGoExcludedList) return false;
    if ((m->StateFlags() & 0x1u) || !a->m_enabled) return false;
    if (a->m_actionState == 0) a->SetCurrentAction(0);
    // Target choice comes before the driven test, so a member without kFlagDriven still has a
    // target chosen although no action is run for it.
    if (a->m_aiFlags & kFlagChooseTarget) choose(m, k);
    return (a->m_aiFlags & kFlagDriven) != 0;
}

void SquadChoose(GameEntity* m, SquadKnowledge* k) {
    if (k) k->ChooseTargetFor(m);
}
void VehicleChoose(GameEntity* m, SquadKnowledge*) { ManeuverVehicle::ChooseTarget(m); }

TargetRecord* RecordOfTarget(AIData* a) {
    GameEntity* t = a->GetTarget();
    return t ? a->GetTargetRecord(t) : nullptr;
}

// The squad's member chain is shared by its maneuvers, so each one uses this test to pick out the
// members whose stored handle resolves to itself.
bool IsMine(AIData* a, const Maneuver* self) {
    return ResolveManeuverHandle(static_cast<std::uint32_t>(a->m_maneuverHandle)) == self;
}

}  // namespace

// --- Go-go-go ---

int ManeuverGoGoGo::Attach(Squad* squad) { return Maneuver::Attach(squad); }

int ManeuverGoGoGo::Update(SquadKnowledge* knowledge, float frameStep) {
    for (GameEntity* m = m_squad ? m_squad->m_firstMember : nullptr; m;) {
        // The successor is read before the member is driven, so the walk goes on even if the step
        // changes the member's link.
        GameEntity* next = m->GetNextAIEntity();
        if (AIData* a = m->GetAIController(); a && IsMine(a, this)) DriveMember(m, knowledge);
        m = next;
    }
    // Squad::Update removes a maneuver whose update returns zero, so the base result has to be
    // passed on.
    return Maneuver::Update(knowledge, frameStep);
}

// A 1 ends the squad's search for a maneuver, a 0 passes the entity to the next one in the chain.
// Vehicles and tanks are refused here, while AddMember makes no kind test.
int ManeuverGoGoGo::TryAddMember(GameEntity* entity) {
    if (!entity || (entity->KindWord() & (kKindVehicle | kKindTank))) return 0;
    TakeMember(entity);
    return 1;
}

int ManeuverGoGoGo::AddMember(GameEntity* entity) {
    TakeMember(entity);
    return 1;
}

// Moves the entity over from its current maneuver, if it has one, and then decides whether its
// running action may go on. An entity this maneuver already owns is left untouched, so a repeated
// call does not reset its action.
void ManeuverGoGoGo::TakeMember(GameEntity* entity) {
    AIData* a = entity ? entity->GetAIController() : nullptr;
    if (!a) return;
    Maneuver* current = ResolveManeuverHandle(static_cast<std::uint32_t>(a->m_maneuverHandle));
    if (current == this) return;
    if (current) current->RemoveMember(entity);
    a->m_coverPathSearch = 1;
    a->m_maneuverHandle = static_cast<std::int32_t>(m_handle);
    switch (a->m_currentAction) {
        case 1: case 2: case 3: case 4: case 21: case 24: case 32: return;
        // A member in cover or on its way there goes straight to attacking from it, provided the
        // cover is good against its present target. Otherwise its action is reset like the rest.
        case eActionAdvanceToCover: {
            GameEntity* target = a->GetTarget();
            if ((AICover::IsInCover(a) || AICover::IsMovingToCover(a)) && target && a->m_currentCover &&
                AICover::IsGoodAgainst(a, a->m_currentCover, target, 0)) {
                a->SetCurrentAction(eActionAttackCover);
                return;
            }
            break;
        }
        default: break;
    }
    a->SetCurrentAction(0);
}

namespace {

// In cover with its attack running: when to leave it for another cover or
// the pursuit.
void StayInCover(const Driver& d, GameEntity* target) {
    AIData* a = d.a;
    PathGraphNode* cover = a->m_currentCover;
    if (!target || !AICover::IsInCover(a) || !cover) return;
    // Type 14 is left after 360 units of mode time even when no other cover is selected, by
    // pursuit in that case. The other types are left only when the selected cover differs from the
    // current one.
    if (cover->type == 14) {
        if (a->m_aiModeTime > 360.0f) {
            if (cover == a->m_selectedCover || !d.Start(eActionAttackCover)) d.Start(eActionPursueTarget);
        }
    } else if (cover != a->m_selectedCover) {
        if (cover->type == 11 || cover->type == 19) {
            // The limit is drawn again on each call, between 300 and 900. At a mode time of 600 a
            // draw below 0.5 gives a limit under 600, so about every second call tries to leave;
            // past 900 each call does.
            if (a->m_aiModeTime > (5.0f + 10.0f * Random01()) * 60.0f) d.Start(eActionAttackCover);
        } else {
            // Here the limit is drawn once, between 1800 and 7200, and kept in the controller
            // while it is positive, so the stay has one length rather than a new chance on each
            // call.
            if (a->m_attackCoverTime <= 0.0f) a->m_attackCoverTime = (30.0f + 90.0f * Random01()) * 60.0f;
            if (a->m_aiModeTime > a->m_attackCoverTime) d.Start(eActionAttackCover);
        }
    }
}

void DriveAttackCover(const Driver& d, GameEntity* target) {
    AIData* a = d.a;
    d.PursueChecks(1);
    if (d.Run()) {
        StayInCover(d, target);
        return;
    }
    bool lostContact = false;
    if (target && AICover::IsInCover(a)) {
        TargetRecord* r = a->GetTargetRecord(target);
        if (r && !a->RecordCanPotentiallySee(r, true) && r->timeUnseen > 2700.0f) {
            lostContact = true;
            // Zeroing the clock makes a loss of contact count once: it has to climb past 2700
            // again before the same record can send the member down this path.
            r->timeUnseen = 0.0f;
        }
    }
    if (!lostContact && a->m_currentCover != a->m_selectedCover && d.Start(eActionAttackCover)) return;
    if (d.Start(eActionGotoDefendAreaPoint)) return;
    if (lostContact)
        d.FirstOf({eActionPursueTarget, eActionAttackStand, eActionIdle});
    else
        d.FirstOf({eActionAttackStand, eActionPursueTarget, eActionIdle});
}

void DriveAttackStand(const Driver& d) {
    AIData* a = d.a;
    d.CoverSearch(1);
    d.PursueChecks(1);
    if (d.FirstOf({eActionResumeAttackCover, eActionAttackCover, eActionGotoVehicleCoverPoint})) return;
    if (a->GetActionTime() > 30.0f && d.Start(eActionGotoDefendAreaPoint)) return;
    if (d.Start(eActionRetreatFromTarget)) return;
    const int r = d.Run();
    // Read after Run, so a request raised by the step itself still counts in this frame, and
    // cleared at once so that it counts only once.
    const int request = a->m_pursueRequest;
    a->m_pursueRequest = 0;
    TargetRecord* rec = RecordOfTarget(a);
    // The 200 margin keeps a member from switching back and forth. With a preferred range of 1000
    // and a target at 1100, DriveOtherAction puts pursuit first, but a standing member stays while
    // its step runs and no pursuit is requested. At 1201 it tries to pursue in any case.
    if (rec && rec->distance > d.m->GetPreferredAttackRange() + 200.0f) {
        if (d.Start(eActionPursueTarget) || r) return;
        d.Start(eActionIdle);
    } else {
        if (r && !request) return;
        if (d.Start(eActionPursueTarget) || r) return;
        d.Start(eActionIdle);
    }
}

// Any other action, idle among them: riding, resuming cover, or the
// squad's order of attacks by the target's distance.
void DriveOtherAction(const Driver& d, GameEntity* target) {
    AIData* a = d.a;
    d.PursueChecks(1);
    // A rider can only attack from the vehicle or ride idle, and it loses its defend-area flag.
    // Nothing below applies until it is off the vehicle.
    if (a->m_ridingVehicle) {
        d.FirstOf({eActionAttackFromVehicleMMG, eActionRideIdle});
        if (a->m_aiFlags & kFlagDefendArea) a->m_aiFlags &= ~kFlagDefendArea;
        return;
    }
    if (d.FirstOf({eActionResumeAttackCover, eActionResumeVehicleCover})) return;
    TargetRecord* rec = RecordOfTarget(a);
    const bool far = rec && rec->distance > d.m->GetPreferredAttackRange();
    if (far ? d.FirstOf({eActionPursueTarget, eActionAttackCover, eActionGotoVehicleCoverPoint, eActionAttackStand})
            : d.FirstOf({eActionAttackCover, eActionGotoVehicleCoverPoint, eActionAttackStand, eActionPursueTarget}))
        return;
    if (target && d.Start(eActionGotoDefendAreaPoint)) return;
    if (a->m_currentAction == eActionIdle) {
        // An idle step that succeeds returns here, so idle is not restarted each frame. The action
        // is tested again because the step or the reset may have changed it.
        if (!d.Run()) a->SetCurrentAction(0);
        if (a->m_currentAction == eActionIdle) return;
    }
    d.Start(eActionIdle);
}

// The member's current action: its step, and the starts tried after it.
void DriveGoGoGoAction(const Driver& d, GameEntity* target) {
    // Starts placed before Run can cut a working action short, while those placed after a failed
    // Run only replace it. Moving a start across the Run call therefore changes when the member
    // may switch, not just its preference.
    AIData* a = d.a;
    switch (a->m_currentAction) {
        case eActionAttackCover:
            DriveAttackCover(d, target);
            break;
        case eActionAttackStand:
            DriveAttackStand(d);
            break;
        case eActionPursueTarget:
            d.CoverSearch(1);
            d.PursueChecks(0);
            if (d.FirstOf({eActionResumeAttackCover, eActionAttackFromCover, eActionAttackCover,
                           eActionAttackStand}))
                break;
            if (!d.Run()) d.Start(eActionIdle);
            break;
        case eActionRideIdle:
            if (!d.Start(eActionAttackFromVehicleMMG) && !a->m_ridingVehicle) d.Start(eActionIdle);
            break;
        case eActionRetreatFromTarget:
            d.CoverSearch(1);
            d.PursueChecks(1);
            if (d.FirstOf({eActionResumeAttackCover, eActionAttackCover})) break;
            if (!d.Run()) d.FirstOf({eActionPursueTarget, eActionIdle});
            break;
        case eActionAttackFromCover:
            d.PursueChecks(1);
            if (!d.Run()) d.FirstOf({eActionAttackStand, eActionPursueTarget, eActionIdle});
            break;
        case eActionAdvanceToCoverGoGoGo:
        case eActionAdvanceToPointGoGoGo:
            if (a->m_currentAction == eActionAdvanceToCoverGoGoGo) d.CoverSearch(0);
            d.PursueChecks(0);
            // A state of -1 is how UpdateGoGoGo calls the advance off. As that runs after this
            // table, the cancel is seen here the next time the member is driven. A failed step
            // ends the advance the same way.
            if (a->m_goGoGoState == -1 || !d.Run()) {
                a->m_goGoGoState = -1;
                a->SetCurrentAction(0);
            }
            break;
        case eActionGotoVehicleCoverPoint:
            d.PursueChecks(1);
            d.CoverSearch(1);
            a->m_vehicleCoverSearchEnabled = 0;
            if (d.Run()) {
                if (a->m_aiMode == AIMODE_AT_VEHICLE_COVER && a->m_aiModeTime > 180.0f) d.Start(eActionAttackCover);
            } else {
                d.FirstOf({eActionAttackCover, eActionAttackStand, eActionPursueTarget, eActionIdle});
            }
            break;
        case eActionAttackFromVehicleMMG:
            if (!d.Run()) {
                if (!d.FirstOf({eActionAttackFromVehicleMMG, eActionRideIdle}) && !a->m_ridingVehicle)
                    d.Start(eActionIdle);
            }
            break;
        case eActionGotoDefendAreaPoint:
            d.PursueChecks(1);
            d.CoverSearch(1);
            if (d.Start(eActionResumeAttackCover)) break;
            if (a->GetActionTime() > 30.0f &&
                d.FirstOf({eActionAttackCover, eActionGotoVehicleCoverPoint, eActionPursueTarget}))
                break;
            if (!d.Run())
                d.FirstOf({eActionAttackCover, eActionGotoVehicleCoverPoint, eActionAttackStand,
                           eActionPursueTarget, eActionIdle});
            break;
        default:
            DriveOtherAction(d, target);
            break;
    }
}

}  // namespace

void ManeuverGoGoGo::DriveMember(GameEntity* m, SquadKnowledge* k) {
    AIData* a = m->GetAIController();
    if (!Preamble(m, a, true, SquadChoose, k)) return;
    const Driver d{m, a, k};
    if (a->m_attackFromCoverRequest) {
        a->m_attackFromCoverRequest = 0;
        a->m_actionState = 2;
    }
    // A cover cycle that returns non-zero takes the place of the action table for this frame. The
    // go-go-go state is advanced either way.
    if (!RunInCoverCycle(m, k)) DriveGoGoGoAction(d, a->GetTarget());
    UpdateGoGoGo(m, k);
    // Drops a request that no case has read, so it cannot carry over into a later frame.
    a->m_pursueRequest = 0;
}

// Steps m_goGoGoState once per drive. State 0 is a fresh order and becomes 1 if a point is found
// and the move starts, otherwise -1. States 1 and 2 look for cover and end in 3 on success; 1 can
// also end in -1. Other values leave the member alone.
void ManeuverGoGoGo::UpdateGoGoGo(GameEntity* m, SquadKnowledge* k) {
    AIData* a = m->GetAIController();
    if (!a) return;
    const Driver d{m, a, k};
    switch (a->m_goGoGoState) {
        case 0: {
            d.CoverSearch(1);
            GameEntity* commander = LevelGlobalGet(0);
            const RwV3d* forward = commander ? commander->GetForward() : nullptr;
            RwV3d point{0.0f, 0.0f, 0.0f};
            // Without the commanding player there is no direction to go.
            if (forward && AICover::FindDirectionalPoint(a, forward, &point) &&
                d.Start(eActionAdvanceToPointGoGoGo, AIActionParam{0, &point}))
                a->m_goGoGoState = 1;
            else
                a->m_goGoGoState = -1;
            break;
        }
        case 1:
        case 2:
            if (d.Start(eActionAdvanceToCoverGoGoGo)) {
                a->m_goGoGoState = 3;
            } else if (GameTime > a->m_goGoGoDone + 60.0f) {
                // With m_goGoGoDone at 1000 the wait for cover ends above 1060. State 2 then
                // accepts the point without cover and announces it, while state 1 gives up,
                // forgets the last cover and resets the action.
                if (a->m_goGoGoState == 2) {
                    d.CoverSearch(0);
                    a->m_goGoGoState = 3;
                    PostAIMessage(m, "AIAction_GoGoGoToPoint");
                } else {
                    a->m_lastCover = nullptr;
                    a->SetCurrentAction(0);
                    a->m_goGoGoState = -1;
                }
            }
            break;
        default: break;
    }
}

// --- Vehicles ---

int ManeuverVehicle::Attach(Squad* squad) { return Maneuver::Attach(squad); }

int ManeuverVehicle::Update(SquadKnowledge* knowledge, float frameStep) {
    for (GameEntity* m = m_squad ? m_squad->m_firstMember : nullptr; m;) {
        GameEntity* next = m->GetNextAIEntity();
        AIData* a = m->GetAIController();
        if (a && IsMine(a, this) && (m->KindWord() & kKindVehicle)) DriveMember(m, knowledge);
        m = next;
    }
    return Maneuver::Update(knowledge, frameStep);
}

int ManeuverVehicle::TryAddMember(GameEntity* entity) {
    if (!entity || !(entity->KindWord() & kKindVehicle)) return 0;
    AIData* a = entity->GetAIController();
    if (!a) return 0;
    // A vehicle that belongs to a maneuver already stays there.
    if (ResolveManeuverHandle(static_cast<std::uint32_t>(a->m_maneuverHandle))) return 1;
    // Only the handle is written: the vehicle keeps its current action, and the table's default
    // case takes up any that is neither pursuit nor attack.
    a->m_maneuverHandle = static_cast<std::int32_t>(m_handle);
    return 1;
}

void ManeuverVehicle::DriveMember(GameEntity* m, SquadKnowledge* k) {
    AIData* a = m->GetAIController();
    if (!Preamble(m, a, false, VehicleChoose, k)) return;
    const Driver d{m, a, k};
    switch (a->m_currentAction) {
        case eActionVehiclePursue:
            d.CoverSearch(0);
            d.PursueChecks(0);
            // An attack that can start ends the chase. If neither it nor the step works, the path
            // is dropped before idling.
            if (d.Start(eActionVehicleAttack) || d.Run()) break;
            a->ClearPursuePath();
            d.Start(eActionVehicleIdle);
            break;
        case eActionVehicleAttack:
            d.PursueChecks(1);
            if (!d.Run()) d.FirstOf({eActionVehiclePursue, eActionVehicleIdle});
            break;
        default:
            d.CoverSearch(0);
            d.PursueChecks(1);
            // The step's result is not used: attack and pursuit are tried whether it ran or not.
            // Idle is started only if it is not already the current action, so it does not begin
            // again each frame.
            d.Run();
            if (!d.FirstOf({eActionVehicleAttack, eActionVehiclePursue}) && a->m_currentAction != eActionVehicleIdle)
                d.Start(eActionVehicleIdle);
            break;
    }
}

// --- Tanks ---

int ManeuverTank::Update(SquadKnowledge* knowledge, float frameStep) {
    for (GameEntity* m = m_squad ? m_squad->m_firstMember : nullptr; m;) {
        GameEntity* next = m->GetNextAIEntity();
        if (AIData* a = m->GetAIController(); a && IsMine(a, this)) DriveMember(m, knowledge);
        m = next;
    }
    // Calls Maneuver::Update and not ManeuverVehicle::Update, whose own loop would drive members
    // with the vehicle bit a second time in the frame.
    return Maneuver::Update(knowledge, frameStep);
}

int ManeuverTank::TryAddMember(GameEntity* entity) {
    if (!entity || !(entity->KindWord() & kKindTank)) return 0;
    return AddMember(entity);
}

void ManeuverTank::DriveMember(GameEntity* m, SquadKnowledge* k) {
    AIData* a = m->GetAIController();
    if (!Preamble(m, a, false, SquadChoose, k)) return;
    const Driver d{m, a, k};
    // To aim at an entity: its last known position becomes the goal, then
    // the tank drives to it.
    auto aimAt = [&](GameEntity* e) {
        // Without a record the goal is left as it was and the result is 0. With one, the goal is
        // overwritten even if the drive does not start.
        TargetRecord* r = e ? a->GetTargetRecord(e) : nullptr;
        if (!r) return 0;
        a->m_goalPoint = r->lastKnownPos;
        return d.Start(eActionTankGotoPathNode);
    };
    switch (a->m_currentAction) {
        case eActionTankLookAround:
            d.PursueChecks(1);
            if (d.FirstOf({eActionTankAttack, eActionTankPursue}) || d.Run()) break;
            d.Start(eActionTankIdle);
            break;
        case eActionTankGotoPathNode:
            d.CoverSearch(0);
            d.PursueChecks(0);
            if (d.Start(eActionTankAttack) || d.Run()) break;
            if (d.Start(eActionTankPursue)) break;
            a->ClearPursuePath();
            d.Start(eActionTankIdle);
            break;
        case eActionTankPursue:
            d.CoverSearch(0);
            d.PursueChecks(0);
            if (d.Start(eActionTankAttack) || d.Run()) break;
            a->ClearPursuePath();
            if (d.Start(eActionTankLookAround) || aimAt(a->GetTarget())) break;
            d.Start(eActionTankIdle);
            break;
        case eActionTankAttack: {
            d.CoverSearch(1);
            d.PursueChecks(1);
            if (d.FirstOf({eActionTankRunDown, eActionTankAttackCover}) || d.Run()) break;
            GameEntity* previous = EntityFromHandleValue(a->m_previousTarget);
            const int aimed = aimAt(previous);
            // The previous target is dropped once the tank has a record of it, whether or not the
            // drive to it started, so it serves for one attempt. Without a record it is kept for a
            // later frame.
            if (previous && a->GetTargetRecord(previous)) a->m_previousTarget = 0;
            if (aimed || d.Start(eActionTankPursue)) break;
            a->ClearPursuePath();
            if (d.Start(eActionTankLookAround) || aimAt(a->GetTarget())) break;
            d.Start(eActionTankIdle);
            break;
        }
        case eActionTankAttackCover: {
            d.PursueChecks(1);
            // The step comes first here: unlike the plain attack, a cover attack is not
            // interrupted by another start while it runs.
            if (d.Run() || d.Start(eActionTankAttack)) break;
            GameEntity* previous = EntityFromHandleValue(a->m_previousTarget);
            const int aimed = aimAt(previous);
            if (previous && a->GetTargetRecord(previous)) a->m_previousTarget = 0;
            if (aimed || d.Start(eActionTankPursue)) break;
            a->ClearPursuePath();
            if (d.Start(eActionTankLookAround)) break;
            aimAt(a->GetTarget());
            a->ClearPursuePath();
            d.Start(eActionTankIdle);
            break;
        }
        case eActionTankRunDown:
            d.PursueChecks(1);
            if (d.Run() || d.FirstOf({eActionTankAttack, eActionTankPursue})) break;
            aimAt(a->GetTarget());
            d.Start(eActionTankIdle);
            break;
        default:
            d.CoverSearch(0);
            d.PursueChecks(1);
            if (d.FirstOf({eActionTankAttack, eActionTankPursue}) || d.Run()) break;
            a->ClearPursuePath();
            d.FirstOf({eActionTankLookAround, eActionTankIdle});
            break;
    }
}
