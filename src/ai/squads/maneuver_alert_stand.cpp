/*
 * Sends one soldier of the squad to an alarm point, has it sound the alarm and hands it back to
 * the go-go-go maneuver. Update is the state machine: in eIdle it waits for a remembered enemy and
 * a point from FindAlarm, then EnsureRunner and CheckRunner watch over the runner each frame until
 * the alarm is done, and eCoolingDown holds off the next round. TakeRunner ties the soldier to the
 * maneuver from both sides, through m_runner here and the maneuver handle in its AI data. Reset
 * leads back to eIdle and can be called with or without a runner.
 */
#include "ai/squads/maneuver_alert_stand.h"

#include "ai/controller/ai_actions.h"
#include "ai/controller/ai_data.h"
#include "ai/controller/ai_messages.h"
#include "ai/paths/path_graph.h"
#include "ai/squads/squad.h"
#include "core/math_routines.h"
#include "platform/rw/rt_quat.h"
#include "world/animation/attach_points.h"
#include "world/banks/model_ext_plugin.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

namespace {

constexpr std::uint32_t kKindSoldier = 0x20;
constexpr std::uint32_t kKindDog = 0x20000;
// Bits 4 to 25 of the kind word. The dog test compares the whole masked field, while the
// animated-background test looks at a single bit.
constexpr std::uint32_t kKindMask = 0x3fffff0;
constexpr std::uint32_t kKindAnimatedBG = 0x100;
constexpr int kAlarmObjectType = 1;
constexpr int kAlarmNodeFilter = 15;
constexpr std::uint32_t kAlarmAttachTag = 0x41543031;  // "AT01"

// Every alarm object of the level: an animated background object of type 1.
template <typename Fn>
void ForEachAlarmObject(Fn&& fn) {
    for (GameEntity* e = GetEntityList(eListAnimatedBG).head; e; e = e->m_next) {
        AnimatedBGEntity* object = e->AsAnimatedBGEntity();
        if (object && (e->KindWord() & kKindAnimatedBG) && object->m_type == kAlarmObjectType) fn(object);
    }
}

// The stand point takes the alarm object's attach point: turned a quarter
// about the vertical and placed at the object.
void MoveOntoAttachPoint(PathGraphNode* node, AnimatedBGEntity* object) {
    const AttachPoint* point = AttachPointFind(object->m_renderClump.Get(), kAlarmAttachTag);
    const RwV3d* at = object->GetPosition();
    if (!point || !at) return;
    RwMatrix m = point->offset;
    const RwV3d up{0.0f, 1.0f, 0.0f};
    // The turn is pre-concatenated, so it changes the axes but leaves the offset's position alone.
    // With an offset of (10, 0, 5) and an object at (100, 0, 200) the node ends up at (110, 0,
    // 205). The node is set and not shifted, so doing this again for the same object does not add
    // up.
    RwMatrixRotate(&m, &up, 90.0f, rwCOMBINEPRECONCAT);
    if (node->Has(NODE_ORIENTED)) {
        RtQuat q;
        RtQuatConvertFromMatrix(&q, &m);
        // The graph's own quaternion, written in place.
        auto* orientation = const_cast<float*>(node->Orientation());
        orientation[0] = q.imag.x;
        orientation[1] = q.imag.y;
        orientation[2] = q.imag.z;
        orientation[3] = q.real;
    }
    RwMatrixTranslate(&m, at, rwCOMBINEPOSTCONCAT);
    node->position = m.pos;
}

struct NearestCandidate {
    const RwV3d* point;
    GameEntity* excluded;
    GameEntity* best = nullptr;
    float bestDist2 = 1e37f;
};

void CompareCandidate(GameEntity* member, void* user) {
    auto* n = static_cast<NearestCandidate*>(user);
    const RwV3d* at = member->GetPosition();
    if (member == n->excluded || !at) return;
    const float d2 = DistanceSquared(at, n->point);
    // Strictly less, so of two members at the same distance the first one visited is kept.
    if (d2 < n->bestDist2) {
        n->bestDist2 = d2;
        n->best = member;
    }
}

// The runner goes back to the go-go-go maneuver with its action cleared.
void ReleaseRunner(GameEntity* runner) {
    AIData* ai = runner->GetAIController();
    if (!ai) return;
    ai->m_actionState = 0;
    ai->SetCurrentAction(0);
    if (ai->m_squad) ai->m_squad->SetManeuverType(runner, eManeuverGoGoGo);
}

}  // namespace

// A missing knowledge, squad or leader also gives the high score. The attack stand's evaluator
// tests the same leader the other way round, so for a given squad one of the two scores -1 and the
// other the maximum.
int ManeuverAlertStand::StaticEvaluate(int, SquadKnowledge* knowledge) {
    Squad* squad = knowledge ? knowledge->m_squad : nullptr;
    GameEntity* leader = squad ? EntityFromHandle(&squad->m_leader) : nullptr;
    return leader && leader->AsPlayerEntity() ? -1 : 0x7fffffff;
}

int ManeuverAlertStand::Attach(Squad* squad) {
    m_alarmNode = nullptr;
    m_state = eIdle;
    return Maneuver::Attach(squad);
}

void ManeuverAlertStand::RemoveMember(GameEntity* entity) {
    // Only the slot is emptied here. The state stays as it is, and the next Update looks for a new
    // runner if one is still needed.
    if (entity && entity == Runner()) m_runner = 0;
    Maneuver::RemoveMember(entity);
}

int ManeuverAlertStand::Update(SquadKnowledge* knowledge, float frameStep) {
    if (m_state == eIdle) {
        if (!knowledge || knowledge->m_rememberedSquadEnemyCount < 1) return 1;
        // The countdown runs only in eIdle with an enemy remembered. It starts at 0, so the first
        // such frame searches at once; after that each search, found or not, costs a full period.
        m_searchCountdown -= frameStep;
        if (m_searchCountdown > 0.0f) return 1;
        m_searchCountdown = kSearchPeriod;
        if (!FindAlarm(knowledge)) return 1;
        m_state = eOnTheWay;
    }
    if (m_state == eOnTheWay || m_state == eSounding) {
        // Both checks come before the action runs, so a runner lost since the last frame is
        // replaced, or the round given up, before anything is driven.
        if (!EnsureRunner(knowledge) || !CheckRunner(knowledge)) {
            Reset();
            return 1;
        }
        GameEntity* runner = Runner();
        if (runner && runner->GetAIController()) RunAIAction(runner, knowledge);
    }
    // Looked up again after the action has run, so that a runner lost during that step is seen as
    // null here.
    GameEntity* runner = Runner();
    AIData* ai = runner ? runner->GetAIController() : nullptr;
    switch (m_state) {
        case eOnTheWay:
            if (!runner) {
                Reset();
            } else if (ai && ai->m_currentAction == eActionGotoPathNode && ai->m_actionState == 4) {
                m_state = eSounding;
                StartAIAction(eActionSoundTheAlarm, runner, knowledge, AIActionParam{1, nullptr});
                PostAIMessage(runner, "LTA_StartAlertStand");
            }
            break;
        case eSounding:
            // The alarm counts as over on action state 4 or 2 alike, and also when there is no
            // controller left to ask.
            if (!ai || (ai->m_currentAction == eActionSoundTheAlarm &&
                        (ai->m_actionState == 4 || ai->m_actionState == 2))) {
                m_state = eCoolingDown;
                m_coolDown = kCoolDown;
                if (runner) {
                    // Cleared first: leaving through the squad comes back here.
                    m_runner = 0;
                    ReleaseRunner(runner);
                }
            }
            break;
        case eCoolingDown:
            m_coolDown -= frameStep;
            if (m_coolDown <= 0.0f) {
                // The search countdown still holds the 60 set when this round's point was found,
                // so the next search comes at least 300 + 60 of frame time after the alarm ended.
                Reset();
                return 1;
            }
            break;
        default: break;
    }
    return Maneuver::Update(knowledge, frameStep);
}

bool ManeuverAlertStand::FindAlarm(SquadKnowledge*) {
    GameEntity* reference = m_squad ? EntityFromHandle(&m_squad->m_leader) : nullptr;
    if (!reference && m_squad) reference = m_squad->m_firstMember;
    const RwV3d* from = reference ? reference->GetPosition() : nullptr;
    if (!from) return false;
    NodeQuery q;
    q.position = *from;
    q.radius = kStandRadius;
    q.filter = PathGraph::GetNodeFilter(kAlarmNodeFilter);
    PathGraphNode* stand = PathGraph::FindNearestNode(&q, 1);
    if (!stand) return false;
    AnimatedBGEntity* nearest = nullptr;
    float nearestDist2 = 1e37f;
    ForEachAlarmObject([&](AnimatedBGEntity* object) {
        const RwV3d* at = object->GetPosition();
        if (!at) return;
        const float d2 = DistanceSquared(at, &stand->position);
        if (d2 < nearestDist2) {
            nearestDist2 = d2;
            nearest = object;
        }
    });
    // The range is compared squared: 90000 is a distance of 300. With no object that close the
    // point is still used, at its own place in the graph.
    if (nearest && nearestDist2 < kAlarmObjectRange2) {
        StoreEntityHandle(&m_alarmObject, nearest);
        MoveOntoAttachPoint(stand, nearest);
    }
    m_alarmNode = stand;
    return true;
}

bool ManeuverAlertStand::EnsureRunner(SquadKnowledge* knowledge) {
    if (Runner()) return true;
    // Set before the search, so losing the runner while the alarm sounds sends a replacement
    // through the whole walk again.
    m_state = eOnTheWay;
    // These early returns report success without a runner; Update then finds the slot empty in
    // eOnTheWay and resets. A squad of one thus never gives up its only member.
    if (!m_squad || Squad::MemberCount(m_squad) < 2 || !m_alarmNode) return true;
    NearestCandidate n{&m_alarmNode->position, Runner()};
    m_squad->ForEachCandidateMember(this, CompareCandidate, kKindSoldier, &n);
    if (!n.best) return true;
    AIData* ai = n.best->GetAIController();
    ai->SetCoverPointSearch(0);
    ai->SetPursueChecks(0);
    // The start call below carries no destination, so the goal has to be in the AI data first.
    ai->m_goalNode = m_alarmNode;
    ai->m_goalNodeIndex = PathGraph::GetNodeIndex(m_alarmNode);
    ai->m_chosenCover = m_alarmNode;
    if (!StartAIAction(eActionGotoPathNode, n.best, knowledge)) return false;
    // Kept as it stands: a refused runner still counts as a success, and
    // the next step finds no runner and starts over.
    TakeRunner(n.best);
    return true;
}

bool ManeuverAlertStand::TakeRunner(GameEntity* entity) {
    AIData* ai = entity ? entity->GetAIController() : nullptr;
    if (!ai || !ai->m_enabled || (entity->KindWord() & kKindMask) == kKindDog || !(entity->Side() & 2) || Runner())
        return false;
    // The old maneuver has to be resolved and told before the handle is overwritten, since
    // afterwards the AI data would name this one.
    if (Maneuver* current = ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle)))
        current->RemoveMember(entity);
    ai->m_maneuverHandle = static_cast<std::int32_t>(m_handle);
    StoreEntityHandle(&m_runner, entity);
    return true;
}

bool ManeuverAlertStand::CheckRunner(SquadKnowledge* knowledge) {
    // A runner on its way is dropped only if the squad remembers no enemy and its action state is
    // 2. Once the alarm is sounding it is left to finish.
    if ((knowledge && knowledge->m_rememberedSquadEnemyCount > 0) || m_state >= eSounding) return true;
    GameEntity* runner = Runner();
    AIData* ai = runner ? runner->GetAIController() : nullptr;
    return !ai || ai->m_actionState != 2;
}

void ManeuverAlertStand::Reset() {
    m_state = eIdle;
    m_alarmNode = nullptr;
    m_alarmObject = 0;
    if (GameEntity* runner = Runner()) {
        // Emptied before the release, because that leads back into RemoveMember; the local pointer
        // keeps the soldier at hand.
        m_runner = 0;
        ReleaseRunner(runner);
    }
}
