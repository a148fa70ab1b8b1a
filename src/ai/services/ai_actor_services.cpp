/*
 * Answers the AI's questions about soldiers, vehicles, mounted guns and players through one table
 * of function pointers. SetAIActorServices replaces the table, and the AIActors functions read it
 * anew on every call. Nearly all of them test the entity and the pointer first and otherwise
 * return a neutral value, so callers need no null checks of their own. CanTarget and
 * TargetableInVehicle differ: they default to yes and hand the entity on untested.
 */
#include "ai/services/ai_actor_services.h"

namespace {
// A hook table the game installs once at start-up.
AIActorServices g_services;
}

// The whole table is copied, so the caller's struct may go away afterwards; a hook left null in a
// later call also clears the one installed before.
void SetAIActorServices(const AIActorServices& services) { g_services = services; }
const AIActorServices& GetAIActorServices() { return g_services; }

namespace AIActors {

GameEntity* Ridden(GameEntity* soldier) {
    return soldier && g_services.soldierRidden ? g_services.soldierRidden(soldier) : nullptr;
}
GameEntity* MountedWeapon(GameEntity* soldier) {
    return soldier && g_services.soldierMountedWeapon ? g_services.soldierMountedWeapon(soldier) : nullptr;
}
void RememberMountedWeapon(GameEntity* soldier, GameEntity* weapon) {
    if (soldier && weapon && g_services.soldierRememberMountedWeapon)
        g_services.soldierRememberMountedWeapon(soldier, weapon);
}
bool OnMountedWeapon(GameEntity* soldier) {
    return soldier && g_services.soldierOnMountedWeapon && g_services.soldierOnMountedWeapon(soldier);
}
// Without the service, or for a null soldier, the position reads as 0.
int CrewPosition(GameEntity* soldier) {
    return soldier && g_services.soldierCrewPosition ? g_services.soldierCrewPosition(soldier) : 0;
}
bool HoldsGroup8(GameEntity* soldier) {
    return soldier && g_services.soldierHoldsGroup8 && g_services.soldierHoldsGroup8(soldier);
}
const RwV3d* ThreateningGrenade(GameEntity* soldier) {
    return soldier && g_services.soldierThreateningGrenade ? g_services.soldierThreateningGrenade(soldier) : nullptr;
}
bool IsStationary(GameEntity* vehicle) {
    return vehicle && g_services.vehicleIsStationary && g_services.vehicleIsStationary(vehicle);
}
int TurretIndex(GameEntity* vehicle) {
    return vehicle && g_services.vehicleTurretIndex ? g_services.vehicleTurretIndex(vehicle) : -1;
}
// -1 when no hook ran; the input is then dropped.
int AdjustTurretTurn(GameEntity* vehicle, float input) {
    return vehicle && g_services.vehicleAdjustTurretTurn ? g_services.vehicleAdjustTurretTurn(vehicle, input) : -1;
}
float RunDownRange(GameEntity* vehicle) {
    return vehicle && g_services.vehicleRunDownRange ? g_services.vehicleRunDownRange(vehicle) : 0.0f;
}
bool AttackAllowed(GameEntity* vehicle) {
    return vehicle && g_services.vehicleAttackAllowed && g_services.vehicleAttackAllowed(vehicle);
}
GameEntity* VehicleMountedWeapon(GameEntity* vehicle) {
    return vehicle && g_services.vehicleMountedWeapon ? g_services.vehicleMountedWeapon(vehicle) : nullptr;
}
// A missing hook permits the target. The hook gets both pointers unchecked, so it must cope with
// null if a caller can pass it.
bool CanTarget(GameEntity* tank, GameEntity* target) {
    return !g_services.vehicleCanTarget || g_services.vehicleCanTarget(tank, target);
}
// When no hook runs, out is left untouched; a freshly made record then still has flags 0 and so no
// valid cover point.
bool CoverPoint(GameEntity* vehicle, const VehicleCoverRef* ref, AIVehicleCoverRecord* out) {
    return vehicle && g_services.vehicleCoverPoint && g_services.vehicleCoverPoint(vehicle, ref, out);
}
bool InArc(GameEntity* weapon, const RwV3d* point) {
    return weapon && g_services.mountedWeaponInArc && g_services.mountedWeaponInArc(weapon, point);
}

GameEntity* MountedWeaponAtNode(const PathGraphNode* node) {
    return node && g_services.mountedWeaponAtNode ? g_services.mountedWeaponAtNode(node) : nullptr;
}
bool MountedWeaponAvailableTo(GameEntity* weapon, GameEntity* user) {
    return weapon && g_services.mountedWeaponAvailableTo && g_services.mountedWeaponAvailableTo(weapon, user);
}
float MountedWeaponCone(GameEntity* weapon) {
    return weapon && g_services.mountedWeaponCone ? g_services.mountedWeaponCone(weapon) : 1.0f;
}

GameEntity* PlayerTarget(GameEntity* player) {
    return player && g_services.playerTarget ? g_services.playerTarget(player) : nullptr;
}

// The default mask sets bits 4 to 25 and leaves the low four clear.
std::uint32_t TargetKindMask(GameEntity* entity) {
    return entity && g_services.targetKindMask ? g_services.targetKindMask(entity) : 0x3fffff0u;
}
bool TargetableInVehicle(GameEntity* player) {
    return !g_services.targetableInVehicle || g_services.targetableInVehicle(player);
}

}  // namespace AIActors
