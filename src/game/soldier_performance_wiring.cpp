/*
 * Gives the performance natives plain functions that reach soldiers, AI controllers and the path
 * graph. The entity hooks first narrow the GameEntity to the type they need and answer a miss with
 * -1, false or no action, so null and other kinds of entity are accepted. The table is fetched,
 * amended and set back, which keeps its other entries.
 */
#include "game/soldier_performance_wiring.h"

#include "actors/mounted_weapon_entity.h"
#include "actors/soldier_entity.h"
#include "actors/vehicle_entity.h"
#include "ai/ai_data.h"
#include "ai/path_graph.h"
#include "ai/path_graph_node.h"
#include "script/natives/performance_native_services.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

namespace {

constexpr int kAlarmCrankFilter = 15;

// On a miss neither position nor q is written, so the caller may read them only after true.
bool NearestAlarmCrank(const RwV3d& from, float reach, RwV3d* position, float q[4]) {
    NodeQuery query;
    query.position = from;
    query.radius = reach;
    query.filter = PathGraph::GetNodeFilter(kAlarmCrankFilter);
    const PathGraphNode* node = PathGraph::FindNearestNode(&query, 1);
    if (!node) return false;
    *position = node->position;
    const float* o = node->Orientation();
    const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // A node without an orientation gives the identity quaternion 0, 0, 0, 1, so q is filled on
    // every success.
    for (int i = 0; i < 4; ++i) q[i] = o ? o[i] : identity[i];
    return true;
}

bool CoverRegistration(GameEntity* e, RwV3d* position, RwV3d* direction) {
    AIData* ai = e ? e->GetAIController() : nullptr;
    if (!ai || !ai->m_currentCover) return false;
    // CoverPointFrame takes the direction before the position, the reverse of this function's own
    // order.
    CoverPointFrame(ai->m_currentCover, direction, position);
    return true;
}

// The gun at the soldier's cover point, else the one on the vehicle it
// rides; the soldier remembers it.
bool PickUpMountedWeapon(GameEntity* e, RwV3d* position, RwV3d* direction) {
    SoldierEntity* soldier = e ? e->AsSoldierEntity() : nullptr;
    if (!soldier) return false;
    MountedWeaponEntity* weapon = nullptr;
    // A soldier with a cover point never falls through to its vehicle: if no gun is found at that
    // node, weapon stays null and the call fails.
    if (const PathGraphNode* cover = soldier->m_ai.m_currentCover) {
        weapon = MountedWeaponEntity::FindAtPathNode(cover);
    } else if (GameEntity* ridden = EntityFromHandleValue(soldier->m_attachEntity)) {
        VehicleEntity* vehicle = ridden->AsVehicleEntity();
        GameEntity* gun = vehicle ? vehicle->GetMountedWeapon() : nullptr;
        weapon = gun ? gun->AsMountedWeaponEntity() : nullptr;
    }
    RwMatrix use;
    // The use point is fetched before the soldier is given the weapon, so a failure leaves both
    // the soldier and the outputs unchanged.
    if (!weapon || !weapon->GetUsePoint(&use, 1, 0)) return false;
    soldier->SetMountedWeapon(weapon);
    *position = use.pos;
    *direction = use.at;
    return true;
}

}  // namespace

void InstallSoldierPerformanceWiring() {
    PerformanceNativeServices s = GetPerformanceNativeServices();
    s.weaponHoldClass = [](GameEntity* e) {
        SoldierEntity* soldier = e ? e->AsSoldierEntity() : nullptr;
        return soldier ? soldier->m_weapon.GetHoldClass() : -1;
    };
    s.setHitDeathFollowUp = [](GameEntity* e, std::int16_t value) {
        if (SoldierEntity* soldier = e ? e->AsSoldierEntity() : nullptr) soldier->m_hitDeathFollowUp = value;
    };
    s.setGoalPoint = [](GameEntity* e, const RwV3d& point) {
        AIData* ai = e ? e->GetAIController() : nullptr;
        if (ai) ai->m_goalPoint = point;
        return ai != nullptr;
    };
    s.turnState = [](GameEntity* e, PerformanceTurnState* out) {
        AIData* ai = e ? e->GetAIController() : nullptr;
        if (!ai) return false;
        out->aiFlags = ai->m_aiFlags;
        out->turnAux = ai->m_turnAux;
        out->hasTurnPoint = ai->m_turnTarget.point != nullptr;
        // The turn target is a pointer to a member of AIData, so it is read through ai. Without
        // one, turnPoint is not written and hasTurnPoint tells the caller to ignore it.
        if (out->hasTurnPoint) out->turnPoint = ai->*(ai->m_turnTarget.point);
        out->turnVelocity = ai->m_turnTargetVelocity;
        return true;
    };
    s.nearestAlarmCrank = NearestAlarmCrank;
    s.coverRegistration = CoverRegistration;
    s.pickUpMountedWeapon = PickUpMountedWeapon;
    SetPerformanceNativeServices(s);
}
