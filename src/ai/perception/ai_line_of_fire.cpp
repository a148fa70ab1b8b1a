/*
 * Runs two recurring checks for registered AI characters and writes what they find into each
 * character's AIData. Registration puts the state machine object in a queue; Tick then has the
 * service functions called, which go from that object back to the owner entity and its controller
 * and do nothing when either is gone. The queues are static and shared by all characters, so Start
 * has to run before anyone registers.
 */
#include "ai/perception/ai_line_of_fire.h"

#include "ai/controller/ai_data.h"
#include "ai/paths/path_graph.h"
#include "ai/paths/path_graph_node.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_object.h"
#include "script/objects/state_machine_object.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

namespace {

constexpr int kHints = 3;
constexpr int kHintFilter = 11;

// A hook table installed once, and the checks' schedules: one static system for every AI.
AILineOfFireServices g_services;
tavisched g_canShoot;
tavisched g_grenadeHints;

GameEntity* OwnerOf(ScriptObject* object) {
    AIObject* ai = object ? object->GetAIObject() : nullptr;
    return ai ? ai->GetOwnerEntity() : nullptr;
}

// The third axis of a node's orientation, turned with s = 2 / |q|^2; a
// node without one, or a zero quaternion, faces along z.
RwV3d NodeFacing(const PathGraphNode* node) {
    const float* q = node->Orientation();
    const float n = q ? q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] : 0.0f;
    // Written as a negated test so that a NaN length also takes the z default.
    if (!(n > 0.0f)) return RwV3d{0.0f, 0.0f, 1.0f};
    const float x = q[0], y = q[1], z = q[2], w = q[3], s = 2.0f / n;
    // The division by n in s lets the quaternion have any length: (0, 1, 0, 1) has n = 2 and s =
    // 1, which gives (1, 0, 0), a quarter turn about y.
    return RwV3d{s * (x * z + w * y), s * (y * z - w * x), 1.0f - s * (x * x + y * y)};
}

}  // namespace

void SetAILineOfFireServices(const AILineOfFireServices& services) { g_services = services; }
const AILineOfFireServices& GetAILineOfFireServices() { return g_services; }

void AILineOfFire::Start() {
    g_canShoot.Create(kCanShootCapacity, 1, kCanShootBudget, false, CanShootTest, nullptr);
    g_grenadeHints.Create(kGrenadeHintCapacity, 1, 1, true, GatherGrenadeHints, nullptr);
}

void AILineOfFire::Restart() {
    g_canShoot.Clear();
    g_grenadeHints.Clear();
}

void AILineOfFire::Shutdown() {
    g_canShoot.Destroy();
    g_grenadeHints.Destroy();
}

void AILineOfFire::Tick(float frameTime) {
    g_canShoot.Update(frameTime);
    g_grenadeHints.Update(frameTime);
}

int AILineOfFire::CanShootTest(ScriptObject* target, std::uint32_t, std::uint32_t, std::uint32_t) {
    GameEntity* owner = OwnerOf(target);
    AIData* ai = owner ? owner->GetAIController() : nullptr;
    if (!ai) return 1;
    const RwV3d aim{0.0f, 0.0f, 30.0f};
    GameEntity* enemy = EntityFromHandle(&ai->m_target);
    int flag = 0;
    float distance = 0.0f;
    const int clear = g_services.shootingPathTest
                          ? g_services.shootingPathTest(owner, &aim, enemy, ai->m_canShootState, &flag, &distance, -1)
                          : 0;
    AIObject* object = owner->GetAIObject();
    if (!clear) {
        // Without an installed path test the distance is still 0 here, and that is what the script
        // receives.
        const ScriptCell arg = FloatToCell(distance);
        if (object) tavimessman::PostMessage("ShootingPathBlocked", object, nullptr, nullptr, &arg, 1, true, false);
        ai->m_lineOfFire = 1;
        return 1;
    }
    // Reached only with a clear shot: the path test must also have set flag, and the grenade count
    // is asked for soldiers alone.
    if (flag && owner->AsSoldierEntity() && g_services.grenadeCount && g_services.grenadeCount(owner) != 0 && object)
        tavimessman::PostMessage("MaybeThrowAGrenade", object, nullptr, nullptr, nullptr, 0, true, false);
    ai->m_lineOfFire = 2;
    return 1;
}

int AILineOfFire::GatherGrenadeHints(ScriptObject* target, std::uint32_t, std::uint32_t, std::uint32_t) {
    GameEntity* owner = OwnerOf(target);
    AIData* ai = owner ? owner->GetAIController() : nullptr;
    const RwV3d* at = owner ? owner->GetPosition() : nullptr;
    // Leaving here keeps the hints of the last gathering; past this point they are replaced, by
    // none if no node is near.
    if (!ai || !at) return 1;
    NodeHit hits[kHints] = {};
    NodeQuery q;
    q.requester = owner;
    q.position = *at;
    q.radius = kHintRadius;
    q.filter = PathGraph::GetNodeFilter(kHintFilter);
    q.results = hits;
    q.resultCapacity = kHints;
    PathGraph::FindNearestNode(&q, 0);
    ai->m_grenadeHintMask = 0;
    ai->m_grenadeHintCount = 0;
    for (int i = 0; i < q.resultCount && i < kHints; ++i) {
        const PathGraphNode* node = PathGraph::GetNode(hits[i].index);
        if (!node) continue;
        // n counts stored hints, not hits, so the arrays and the mask have no gaps: if the second
        // of three hits has no node, the third goes to slot 1, and its mask bit is 1 << 1 = 2 when
        // it is of type A.
        const int n = ai->m_grenadeHintCount++;
        if (node->type == ePathNodeGrenadeA) ai->m_grenadeHintMask |= 1u << n;
        ai->m_grenadeHintPos[n] = node->position;
        ai->m_grenadeHintDir[n] = NodeFacing(node);
    }
    return 1;
}

int AILineOfFire::RegisterCanShoot(AIObject* object) {
    StateMachineObject* machine = object ? object->GetStateMachine() : nullptr;
    if (!machine || !g_canShoot.Add(machine, 0, 0, 0)) return 0;
    // Tested at once so that m_lineOfFire holds a result before the queue first comes round to the
    // character.
    return CanShootTest(machine, 0, 0, 0);
}

void AILineOfFire::UnregisterCanShoot(AIObject* object) {
    if (StateMachineObject* machine = object ? object->GetStateMachine() : nullptr) g_canShoot.RemoveTarget(machine);
}

int AILineOfFire::RegisterGrenadeHint(AIObject* object) {
    StateMachineObject* machine = object ? object->GetStateMachine() : nullptr;
    // Asked before Add, so a full queue gives 0 even to a character that is already in it.
    if (!machine || g_grenadeHints.Pool().IsExhausted()) return 0;
    return static_cast<int>(g_grenadeHints.Add(machine, 0, 0, 0));
}

void AILineOfFire::UnregisterGrenadeHint(AIObject* object) {
    if (StateMachineObject* machine = object ? object->GetStateMachine() : nullptr)
        g_grenadeHints.RemoveTarget(machine);
}

int AILineOfFire::CanShootMembers() { return g_canShoot.Count(); }
int AILineOfFire::GrenadeHintMembers() { return g_grenadeHints.Count(); }
