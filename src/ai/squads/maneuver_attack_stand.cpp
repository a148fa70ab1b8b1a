/*
 * Lets two soldiers of a player-led squad take the sides of a door, wait for the player's order,
 * kick the door in, throw grenades if they can, enter and hold the room for a while. Update first
 * searches with FindStand; from then on each frame passes through CheckStand, EnsureGunner for
 * both slots and the gunners' own actions before the state switch moves the pair on together. A
 * failed check at any of these steps leads to Reset, which withdraws the player's breach action
 * and gives the gunners back to the go-go-go maneuver. Several tests compare states with < or <=,
 * so the order of the state values matters.
 */
#include "ai/squads/maneuver_attack_stand.h"

#include "ai/controller/ai_actions.h"
#include "ai/services/ai_actor_services.h"
#include "ai/controller/ai_data.h"
#include "ai/squads/ai_maneuver_services.h"
#include "ai/controller/ai_messages.h"
#include "ai/paths/path_graph.h"
#include "ai/squads/squad.h"
#include "ai/squads/squad_target_choice.h"
#include "core/math_routines.h"
#include "world/entity/game_entity.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr std::uint32_t kKindSoldier = 0x20;
constexpr std::uint32_t kKindDog = 0x20000;
constexpr std::uint32_t kKindMask = 0x3fffff0;
constexpr std::uint32_t kFlagDriven = 0x10;
// Two separate bits, 0x200 and 0x1; either one is enough to rule an entity out.
constexpr std::uint32_t kUntargetable = 0x201;
constexpr int kDoorFilter = 14;
constexpr int kDoorResults = 5;
constexpr float kStandSearchRadius = 800.0f;
// Least cosine between the head's forward axis and the direction to the door: 0.5 admits doors up
// to 60 degrees off.
constexpr float kStandSearchDot = 0.5f;
constexpr float kCheckRadius = 500.0f;
// A far narrower cone than the search uses, about 26 degrees to either side.
constexpr float kCheckDot = 0.9f;
constexpr float kLookingDot = 0.5f;
// Squared distances: 810000 is 900 and 250000 is 500.
constexpr float kLookingRange2 = 810000.0f;
constexpr float kNearRange2 = 250000.0f;
constexpr float kRecentAttack = 180.0f;
constexpr float kContactHold = 600.0f;

RwV3d Minus(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
float DotOf(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The facing of the point against the vector from the point to the
// position: negative behind, positive in front.
float FrontOf(const PathGraphNode* point, const RwV3d& position) {
    return DotOf(CoverNodeFacing(point), Minus(position, point->position));
}

bool IsPlayer(GameEntity* e) { return e && e->AsPlayerEntity(); }

// Sides 0 and 4 are hostile to nobody here, and equal sides are not hostile to each other. Side 1
// against 2 passes, 1 against 4 does not.
bool HostileToPlayer(GameEntity* player, GameEntity* e) {
    const int a = player->Side(), b = e->Side();
    return a != 0 && b != 0 && a != b && a != 4 && b != 4;
}

// (action state, current action) of a gunner.
bool Pair(const AIData* ai, int state, int action) {
    return ai && ai->m_actionState == state && ai->m_currentAction == action;
}

// The entities of the gunner's records it may take as targets and could see.
template <typename Fn>
void ForEachVisibleEnemy(GameEntity* gunner, Fn&& fn) {
    AIData* ai = gunner ? gunner->GetAIController() : nullptr;
    if (!ai) return;
    for (TargetRecord& r : ai->m_targetMemory) {
        GameEntity* e = EntityFromHandle(&r.entity);
        // A record counts only if its handle still resolves, its potential-sight bit is set and
        // the gunner may target the entity.
        if (!e || !(r.sightBits & eSightPotential) || !IsTargetCandidate(gunner, e)) continue;
        const RwV3d* at = e->GetPosition();
        // The callback returns false to end the walk early.
        if (at && !fn(e, *at)) return;
    }
}

struct NearestCandidate {
    const RwV3d* point;
    GameEntity* excludedA;
    GameEntity* excludedB;
    GameEntity* best = nullptr;
    float bestDist2 = 1e37f;
};

void CompareCandidate(GameEntity* member, void* user) {
    auto* n = static_cast<NearestCandidate*>(user);
    const RwV3d* at = member->GetPosition();
    // The leader of such a squad is a player and may be among the members walked, so players are
    // passed over, as are the soldiers already in a slot.
    if (IsPlayer(member) || member == n->excludedA || member == n->excludedB || !at) return;
    const float d2 = DistanceSquared(at, n->point);
    if (d2 < n->bestDist2) {
        n->bestDist2 = d2;
        n->best = member;
    }
}

}  // namespace

// The mirror of the alert stand's evaluator: the maximum for a player leader, -1 for any other
// leader or none.
int ManeuverAttackStand::StaticEvaluate(int, SquadKnowledge* knowledge) {
    Squad* squad = knowledge ? knowledge->m_squad : nullptr;
    return IsPlayer(squad ? EntityFromHandle(&squad->m_leader) : nullptr) ? 0x7fffffff : -1;
}

int ManeuverAttackStand::Attach(Squad* squad) {
    m_doorNode = m_pointA = m_pointB = nullptr;
    m_pointAIndex = m_pointBIndex = 0;
    m_state = eSearching;
    // Zero makes the first Update search at once, as 0 less the frame step is no longer above
    // zero.
    m_searchCountdown = 0.0f;
    m_doneA = m_doneB = 0;
    return Maneuver::Attach(squad);
}

void ManeuverAttackStand::RemoveMember(GameEntity* entity) {
    // The state is left alone; the next EnsureGunner sees the empty slot, sends a replacement and
    // goes back to eMoving.
    if (entity && entity == GunnerA())
        m_gunnerA = 0;
    else if (entity && entity == GunnerB())
        m_gunnerB = 0;
    Maneuver::RemoveMember(entity);
}

// Collects up to five door nodes within the radius and keeps the nearest one inside the leader's
// view cone. Null if the leader has no position or no node fits.
PathGraphNode* ManeuverAttackStand::FindDoor(GameEntity* leader, float radius, float minDot) {
    const RwV3d* from = leader ? leader->GetPosition() : nullptr;
    if (!from) return nullptr;
    NodeHit hits[kDoorResults] = {};
    NodeQuery q;
    q.requester = leader;
    q.position = *from;
    q.radius = radius;
    q.filter = PathGraph::GetNodeFilter(kDoorFilter);
    q.exhaustive = 1;
    q.results = hits;
    // Has to match the size of the local array the query writes to.
    q.resultCapacity = kDoorResults;
    PathGraph::FindNearestNode(&q, 1);
    RwMatrix head;
    leader->GetHeadMatrix(&head);
    PathGraphNode* best = nullptr;
    float bestDist2 = 1e37f;
    for (int i = 0; i < q.resultCount; ++i) {
        PathGraphNode* node = PathGraph::GetNode(hits[i].index);
        if (!node) continue;
        RwV3d toNode = Minus(node->position, *from);
        Vec3Normalize(&toNode);
        // The direction is normalized above, so the dot product is a plain cosine and can be held
        // against minDot.
        if (DotOf(toNode, head.at) > minDot && hits[i].dist2 < bestDist2) {
            bestDist2 = hits[i].dist2;
            best = node;
        }
    }
    return best;
}

bool ManeuverAttackStand::FindStand(SquadKnowledge*) {
    GameEntity* leader = m_squad ? EntityFromHandle(&m_squad->m_leader) : nullptr;
    if (!IsPlayer(leader)) return false;
    PathGraphNode* door = FindDoor(leader, kStandSearchRadius, kStandSearchDot);
    // The door's node must be disabled for a stand to start, and CheckStand asks for the same
    // until the order is given.
    if (!door || !door->Has(NODE_DISABLED)) return false;
    // No null test is needed: FindDoor returns a door only for a leader with a position.
    const RwV3d leaderAt = *leader->GetPosition();
    PathGraphNode* found[2] = {nullptr, nullptr};
    int indices[2] = {-1, -1};
    float best[2] = {1e37f, 1e37f};
    ForEachPathNodeLink(door->Links(), [&](const PathNodeLink& link) {
        PathGraphNode* node = PathGraph::GetNode(link.index);
        if (!node) return true;
        // Index 0 becomes point A and takes the ClosedB type, index 1 becomes point B and takes
        // ClosedA. The letters cross, so check this line before relying on them.
        const int which = node->type == ePathNodeDoorSideClosedB ? 0 : node->type == ePathNodeDoorSideClosedA ? 1 : -1;
        if (which < 0) return true;
        const float d2 = DistanceSquared(&node->position, &door->position);
        // The leader stands behind the point: the point faces away from it.
        if (d2 < best[which] && DotOf(CoverNodeFacing(node), Minus(node->position, leaderAt)) >= 0.0f) {
            best[which] = d2;
            found[which] = node;
            indices[which] = link.index;
        }
        return true;
    });
    // The members are written only once both sides are found, so a failed search leaves them as
    // they were.
    if (!found[0] || !found[1]) return false;
    m_doorNode = door;
    m_pointA = found[0];
    m_pointAIndex = indices[0];
    m_pointB = found[1];
    m_pointBIndex = indices[1];
    return true;
}

// Decides each frame whether the stand may go on; false makes Update reset it. It covers the door,
// where the leader stands and looks, threats on the near side and the gunners themselves.
bool ManeuverAttackStand::CheckStand(SquadKnowledge*) {
    if (!m_doorNode || !m_pointA || !m_pointB) return false;
    if (m_state <= eWaitingForOrder && !m_doorNode->Has(NODE_DISABLED)) return false;
    GameEntity* leader = m_squad ? EntityFromHandle(&m_squad->m_leader) : nullptr;
    if (!IsPlayer(leader)) return false;
    const RwV3d* leaderAt = leader->GetPosition();
    if (!leaderAt) return false;
    // A different door in the narrow cone means the player has turned to that one, which ends this
    // stand. If it is the same door the distance test below is not made.
    if (PathGraphNode* door2 = FindDoor(leader, kCheckRadius, kCheckDot)) {
        if (door2 != m_doorNode) return false;
    } else {
        RwMatrix head;
        leader->GetHeadMatrix(&head);
        RwV3d toDoor = Minus(m_doorNode->position, *leaderAt);
        Vec3Normalize(&toDoor);
        // A leader looking within 60 degrees of the door may be 900 away, otherwise only 500. At a
        // distance of 700 the squared value is 490000: kept while looking at the door, dropped
        // after turning away.
        const float limit = DotOf(head.at, toDoor) > kLookingDot ? kLookingRange2 : kNearRange2;
        if (DistanceSquared(leaderAt, &m_doorNode->position) > limit) return false;
    }
    // Until the grenades, an enemy behind point A, on the side the squad came from, calls the
    // stand off. The first test takes what the player aims at, the second whoever attacked the
    // player in the last 180 of time.
    if (m_state < eGrenades) {
        GameEntity* aimed = AIActors::PlayerTarget(leader);
        if (aimed && aimed->GetAIController() && HostileToPlayer(leader, aimed) &&
            !(aimed->StateFlags() & kUntargetable)) {
            const RwV3d* at = aimed->GetPosition();
            if (at && FrontOf(m_pointA, *at) < 0.0f) return false;
        }
        AIData* player = leader->GetAIController();
        GameEntity* attacker = player ? EntityFromHandleValue(player->m_lastAttacker) : nullptr;
        // The player's AI data cannot be null past the first operand, since the attacker was read
        // from it.
        if (attacker && !(attacker->StateFlags() & kUntargetable) && player->m_timeSinceAttacked < kRecentAttack) {
            const RwV3d* at = attacker->GetPosition();
            if (at && FrontOf(m_pointA, *at) < 0.0f) return false;
        }
    }
    const struct {
        GameEntity* gunner;
        const PathGraphNode* point;
    } gunners[2] = {{GunnerA(), m_pointA}, {GunnerB(), m_pointB}};
    for (const auto& g : gunners) {
        // An empty slot is no failure here; EnsureGunner fills it right after this check.
        if (!g.gunner) continue;
        AIData* ai = g.gunner->GetAIController();
        if (m_state < eGrenades && ai && ai->m_actionState == 2) return false;
        if (!CanHoldPoint(g.gunner, g.point)) return false;
    }
    return true;
}

// True unless an enemy the gunner could see stands behind the point. One exactly level with it
// gives 0 and does not count, and with no enemies the point holds.
bool ManeuverAttackStand::CanHoldPoint(GameEntity* gunner, const PathGraphNode* point) {
    if (!point) return false;
    bool holds = true;
    ForEachVisibleEnemy(gunner, [&](GameEntity*, const RwV3d& at) {
        if (FrontOf(point, at) < 0.0f) holds = false;
        return holds;
    });
    return holds;
}

bool ManeuverAttackStand::ChooseTargetInFront(GameEntity* gunner, const PathGraphNode* point) {
    if (!point) return false;
    GameEntity* best = nullptr;
    float bestDist2 = 1e37f;
    ForEachVisibleEnemy(gunner, [&](GameEntity* e, const RwV3d& at) {
        // Measured from the point and not from the gunner, who may not be standing on it.
        const float d2 = DistanceSquared(&at, &point->position);
        if (FrontOf(point, at) > 0.0f && d2 < bestDist2) {
            bestDist2 = d2;
            best = e;
        }
        return true;
    });
    if (!best) return false;
    // The controller exists: without one the walk above visits nothing and best stays null.
    gunner->GetAIController()->SetTarget(best);
    return true;
}

// Returns true if the slot's gunner is still driven or a new one was sent off. False makes Update
// give up the stand and ask for its own removal.
bool ManeuverAttackStand::EnsureGunner(EntityHandle* slot, PathGraphNode* point, int index, SquadKnowledge* knowledge) {
    if (GameEntity* gunner = EntityFromHandle(slot)) {
        AIData* ai = gunner->GetAIController();
        return ai && (ai->m_aiFlags & kFlagDriven);
    }
    // A new gunner has to walk to its point, so the sequence starts over from here; the other may
    // already be waiting at the door, which eMoving accepts.
    m_state = eMoving;
    if (!m_squad || !point) return false;
    NearestCandidate n{&point->position, GunnerA(), GunnerB()};
    m_squad->ForEachCandidateMember(this, CompareCandidate, kKindSoldier, &n);
    // Only the nearest candidate is considered. If it cannot hold the point, no second one is
    // tried.
    if (!n.best || !CanHoldPoint(n.best, point)) return false;
    AIData* ai = n.best->GetAIController();
    ai->SetCoverPointSearch(0);
    ai->SetPursueChecks(0);
    // The goal is stored before the action starts, as the start call names no destination.
    ai->m_goalNodeIndex = index;
    ai->m_chosenCover = point;
    ai->m_goalNode = point;
    ai->ChooseCoverPoint(point);
    StartAIAction(eActionGotoPathNode, n.best, knowledge);
    TakeGunner(n.best);
    return true;
}

bool ManeuverAttackStand::TakeGunner(GameEntity* entity) {
    AIData* ai = entity ? entity->GetAIController() : nullptr;
    if (!ai || !ai->m_enabled || (entity->KindWord() & kKindMask) == kKindDog || (GunnerA() && GunnerB()))
        return false;
    // Has to come before the handle is overwritten, while it still leads to the maneuver the
    // soldier is leaving.
    if (Maneuver* current = ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle)))
        current->RemoveMember(entity);
    ai->m_maneuverHandle = static_cast<std::int32_t>(m_handle);
    // The slot is chosen here and not by the caller: A while it is empty, otherwise B.
    StoreEntityHandle(GunnerA() ? &m_gunnerB : &m_gunnerA, entity);
    return true;
}

void ManeuverAttackStand::Reset() {
    m_pointBIndex = -1;
    m_state = eSearching;
    m_doneA = m_doneB = 0;
    m_doorNode = m_pointA = m_pointB = nullptr;
    m_pointAIndex = -1;
    GameEntity* leader = m_squad ? EntityFromHandle(&m_squad->m_leader) : nullptr;
    // Withdrawn on each reset, so the player is not left with a breach action that has no stand
    // behind it.
    if (IsPlayer(leader)) AIManeuverActors::SetActionAvailable(leader, kBreachAction, 0);
    // The list copies both pointers before the loop begins, so clearing the slots as the gunners
    // leave does not disturb it.
    for (GameEntity* gunner : {GunnerA(), GunnerB()}) {
        AIData* ai = gunner ? gunner->GetAIController() : nullptr;
        if (!ai) continue;
        ai->m_allowTargetLOSLoss = 0;
        ai->m_actionState = 0;
        ai->SetCurrentAction(0);
        // Its slot is cleared as it leaves.
        if (ai->m_squad) ai->m_squad->SetManeuverType(gunner, eManeuverGoGoGo);
    }
}

void ManeuverAttackStand::EnterRoom(GameEntity* a, GameEntity* b, SquadKnowledge* knowledge) {
    // The parameter tells the two apart, 1 for gunner A and 0 for gunner B, just as in the alert
    // at the door.
    StartAIAction(eActionEnterRoom, a, knowledge, AIActionParam{1, nullptr});
    StartAIAction(eActionEnterRoom, b, knowledge, AIActionParam{0, nullptr});
    m_state = eEntering;
}

void ManeuverAttackStand::FinishEntry(GameEntity* gunner, const PathGraphNode* point, std::int32_t* done,
                                      SquadKnowledge* knowledge) {
    AIData* ai = gunner->GetAIController();
    // Any other action state means the gunner is still busy entering. Update calls this each frame
    // until both are done, so the first one in may be given a fresh target when its action ends
    // while the other is still on its way.
    if (!ai || (ai->m_actionState != 0 && ai->m_actionState != 2 && ai->m_actionState != 4)) return;
    *done = 1;
    if (!ChooseTargetInFront(gunner, point)) {
        StartAIAction(eActionIdle, gunner, knowledge);
    } else if (!StartAIAction(eActionAttackStand, gunner, knowledge)) {
        // The stand is held without the action: the script is told at once.
        ai->m_allowTargetLOSLoss = 1;
        PostAIMessage(gunner, "AIAction_AttackStand");
    }
}

int ManeuverAttackStand::Update(SquadKnowledge* knowledge, float frameStep) {
    if (m_state == eSearching) {
        m_searchCountdown -= frameStep;
        if (m_searchCountdown > 0.0f) return 1;
        m_searchCountdown = kSearchPeriod;
        // On success the same frame goes straight on to the checks and the choice of gunners.
        if (!FindStand(knowledge)) return 1;
        m_state = eMoving;
    }
    if (!CheckStand(knowledge)) {
        Reset();
        return 1;
    }
    if (!EnsureGunner(&m_gunnerA, m_pointA, m_pointAIndex, knowledge) ||
        !EnsureGunner(&m_gunnerB, m_pointB, m_pointBIndex, knowledge)) {
        Reset();
        // Set after the reset, in place of the full search period loaded when the stand was found.
        m_searchCountdown = kRetryAfterMissingGunner;
        return 0;
    }
    GameEntity* a = GunnerA();
    GameEntity* b = GunnerB();
    if (a) RunAIAction(a, knowledge);
    if (b) RunAIAction(b, knowledge);
    AIData* aa = a ? a->GetAIController() : nullptr;
    AIData* ba = b ? b->GetAIController() : nullptr;
    // Both gunners are there from here on (a refused one left its slot
    // empty, and the next frame looks for another).
    if (!aa || !ba) return Maneuver::Update(knowledge, frameStep);
    switch (m_state) {
        case eMoving: {
            // Both arrivals are read before either action is started. If A arrives first it goes
            // on alert alone; when B arrives later, A passes by its current action and B by its
            // flag, and the wait begins.
            const bool finishedA = Pair(aa, 4, eActionGotoPathNode);
            const bool finishedB = Pair(ba, 4, eActionGotoPathNode);
            if (finishedA) StartAIAction(eActionAlertAtDoor, a, knowledge, AIActionParam{1, nullptr});
            if (finishedB) StartAIAction(eActionAlertAtDoor, b, knowledge, AIActionParam{0, nullptr});
            if ((finishedA || aa->m_currentAction == eActionAlertAtDoor) &&
                (finishedB || ba->m_currentAction == eActionAlertAtDoor)) {
                m_state = eWaitingForOrder;
                m_timer = kOrderWait;
            }
            break;
        }
        case eWaitingForOrder: {
            GameEntity* leader = m_squad ? EntityFromHandle(&m_squad->m_leader) : nullptr;
            if (IsPlayer(leader)) {
                if (AIManeuverActors::TriggeredAction(leader) == kBreachAction) {
                    // The timer does not run down for a player leader; the order itself pushes it
                    // below zero so that the common test further down starts the kick. The trigger
                    // is cleared so the same press is not taken twice.
                    m_timer = -1.0f;
                    AIManeuverActors::ClearActionTrigger(leader);
                    AIManeuverActors::SetActionAvailable(leader, kBreachAction, 0);
                } else {
                    AIManeuverActors::SetActionAvailable(leader, kBreachAction, 1);
                    AIManeuverActors::SetActionIcon(kBreachIcon);
                }
            } else {
                m_timer -= frameStep;
            }
            // Renewed each frame for as long as the two wait.
            aa->m_contactHold = kContactHold;
            ba->m_contactHold = kContactHold;
            if (m_timer <= 0.0f) {
                StartAIAction(eActionKickDoorIn, a, knowledge);
                m_state = eKicking;
            }
            break;
        }
        case eKicking:
            // An action state of 0 on either side means the pair has come apart, so both are sent
            // back through the arrival check.
            if (aa->m_actionState == 0 || ba->m_actionState == 0) {
                m_state = eMoving;
            } else if (Pair(aa, 4, eActionKickDoorIn)) {
                // With grenades at hand both gunners throw before going in; otherwise they enter
                // as soon as the kick is done.
                if (b->AsSoldierEntity() && AIManeuverActors::HasGrenades(b)) {
                    StartAIAction(eActionThrowGrenadeAtDoor, a, knowledge);
                    StartAIAction(eActionThrowGrenadeAtDoor, b, knowledge);
                    m_state = eGrenades;
                } else {
                    EnterRoom(a, b, knowledge);
                }
            }
            break;
        case eGrenades:
            if (aa->m_actionState == 0 || aa->m_actionState == 2 || ba->m_actionState == 0 ||
                ba->m_actionState == 2) {
                Reset();
                return 1;
            }
            // The entry begins as soon as B has moved on from its throw or A's action reaches
            // state 4; it does not wait for both.
            if (ba->m_currentAction != eActionThrowGrenadeAtDoor || aa->m_actionState == 4) EnterRoom(a, b, knowledge);
            break;
        case eEntering:
            FinishEntry(a, m_pointA, &m_doneA, knowledge);
            FinishEntry(b, m_pointB, &m_doneB, knowledge);
            // The holding time starts only once both are in, so the slower gunner sets the moment.
            if (m_doneA && m_doneB) {
                m_state = eHolding;
                m_timer = kHoldTime;
                return 1;
            }
            break;
        case eHolding:
            m_timer -= frameStep;
            // The end of the holding time is the regular way out: the reset frees both soldiers,
            // and the maneuver stays on to search for another door.
            if (m_timer <= 0.0f) {
                Reset();
                return 1;
            }
            break;
        default: break;
    }
    return Maneuver::Update(knowledge, frameStep);
}
