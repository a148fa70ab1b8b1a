#pragma once
// What the AI asks of soldiers, vehicles and mounted guns, whose classes
// lie beside the AI and embed its controller: installed by the game. With
// a service left out a soldier rides nothing and mans nothing, and a
// vehicle is a plain mover without turret, gun or cover records.

#include "ai/vehicles/vehicle_cover_ref.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GameEntity;
struct PathGraphNode;

struct AIVehicleCoverRecord {
    unsigned flags = 0;  // 0x2: the cover point is valid
    RwV3d position{0.0f, 0.0f, 0.0f};
};

struct AIActorServices {
    // A soldier's ridden or attached entity, its mounted weapon, whether it
    // is at a mounted weapon, its crew attach position, and whether its
    // second weapon is of group 8.
    GameEntity* (*soldierRidden)(GameEntity* soldier) = nullptr;
    GameEntity* (*soldierMountedWeapon)(GameEntity* soldier) = nullptr;
    // The soldier remembers the mounted gun at the cover point it chose or
    // took (what SnapToCover and its attach then take).
    void (*soldierRememberMountedWeapon)(GameEntity* soldier, GameEntity* weapon) = nullptr;
    bool (*soldierOnMountedWeapon)(GameEntity* soldier) = nullptr;
    int (*soldierCrewPosition)(GameEntity* soldier) = nullptr;
    bool (*soldierHoldsGroup8)(GameEntity* soldier) = nullptr;
    // Where the grenade that last alerted a soldier is now; none without one.
    const RwV3d* (*soldierThreateningGrenade)(GameEntity* soldier) = nullptr;
    // Vehicles: stationary (the anti-aircraft gun), the turret index (-1
    // none) and its turn input, the run-down range, the attack permission,
    // the mounted weapon, the tank's engagement test and a cover record.
    bool (*vehicleIsStationary)(GameEntity* vehicle) = nullptr;
    int (*vehicleTurretIndex)(GameEntity* vehicle) = nullptr;
    int (*vehicleAdjustTurretTurn)(GameEntity* vehicle, float input) = nullptr;
    float (*vehicleRunDownRange)(GameEntity* vehicle) = nullptr;
    bool (*vehicleAttackAllowed)(GameEntity* vehicle) = nullptr;
    GameEntity* (*vehicleMountedWeapon)(GameEntity* vehicle) = nullptr;
    bool (*vehicleCanTarget)(GameEntity* tank, GameEntity* target) = nullptr;
    bool (*vehicleCoverPoint)(GameEntity* vehicle, const VehicleCoverRef* ref, AIVehicleCoverRecord* out) = nullptr;
    // The kinds an entity may attack (kind bits), and whether a player in a
    // vehicle may be targeted there.
    std::uint32_t (*targetKindMask)(GameEntity* entity) = nullptr;
    bool (*targetableInVehicle)(GameEntity* player) = nullptr;
    // The entity a player targets; none when it targets nothing.
    GameEntity* (*playerTarget)(GameEntity* player) = nullptr;
    // Whether a mounted gun's arc takes the point.
    bool (*mountedWeaponInArc)(GameEntity* weapon, const RwV3d* point) = nullptr;
    // The mounted gun standing at a path node, whether a soldier may take
    // it, and the facing limit of its cover (a cosine).
    GameEntity* (*mountedWeaponAtNode)(const PathGraphNode* node) = nullptr;
    bool (*mountedWeaponAvailableTo)(GameEntity* weapon, GameEntity* user) = nullptr;
    float (*mountedWeaponCone)(GameEntity* weapon) = nullptr;
};

void SetAIActorServices(const AIActorServices& services);
const AIActorServices& GetAIActorServices();

// The answers with the defaults filled in.
namespace AIActors {
GameEntity* Ridden(GameEntity* soldier);
GameEntity* MountedWeapon(GameEntity* soldier);
void RememberMountedWeapon(GameEntity* soldier, GameEntity* weapon);
bool OnMountedWeapon(GameEntity* soldier);
int CrewPosition(GameEntity* soldier);
bool HoldsGroup8(GameEntity* soldier);
const RwV3d* ThreateningGrenade(GameEntity* soldier);
bool IsStationary(GameEntity* vehicle);
int TurretIndex(GameEntity* vehicle);
int AdjustTurretTurn(GameEntity* vehicle, float input);
float RunDownRange(GameEntity* vehicle);
bool AttackAllowed(GameEntity* vehicle);
GameEntity* VehicleMountedWeapon(GameEntity* vehicle);
bool CanTarget(GameEntity* tank, GameEntity* target);
bool CoverPoint(GameEntity* vehicle, const VehicleCoverRef* ref, AIVehicleCoverRecord* out);
bool InArc(GameEntity* weapon, const RwV3d* point);
GameEntity* MountedWeaponAtNode(const PathGraphNode* node);
bool MountedWeaponAvailableTo(GameEntity* weapon, GameEntity* user);
// 1 (no cover facing passes) without the service.
float MountedWeaponCone(GameEntity* weapon);
GameEntity* PlayerTarget(GameEntity* player);
std::uint32_t TargetKindMask(GameEntity* entity);
bool TargetableInVehicle(GameEntity* player);
}  // namespace AIActors
