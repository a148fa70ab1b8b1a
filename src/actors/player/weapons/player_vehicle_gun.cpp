#include "actors/player/weapons/player_vehicle_gun.h"

#include "actors/player/weapon_owner.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/vehicles/vehicle_entity.h"
#include "core/math_routines.h"
#include "input/camera_shaker.h"
#include "world/collision/zones.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

constexpr int kPushFrames = 240;
constexpr float kPushMassShare = -5.0f;
constexpr float kFlashSeconds = 0.1f;

}  // namespace

void PlayerVehicleGun::Init(WeaponOwner* holder, RpClump* body, int type, int inLoadout) {
    PlayerWeapon::Init(holder, body, type, inLoadout);
    weaponClass = eClassVehicleGun;
}

// The shell shot has no empty-clip test: the gun keeps firing its rounds
// below zero, as the gun-sight view always did.
int PlayerVehicleGun::Fire() {
    if (!BeginShot(false)) return 0;
    GameEntity* ridden = owner ? OwnerEntity()->GetVehicle() : nullptr;
    VehicleEntity* vehicle = ridden ? ridden->AsVehicleEntity() : nullptr;
    // From the chase camera (or out of the hatch) the tank's own main gun
    // fires, without waiting for its aim.
    if (owner && owner->VehicleView() != 0) return vehicle && vehicle->FireWeapon(0, nullptr, 1) ? 1 : 0;
    const PlayerWeaponDef& d = *def;
    fireMode = d.fireMode;
    RwMatrix launch, aim;
    FireMatrix(&launch);
    ViewMatrix(&aim);
    const RwV3d target{aim.pos.x + 2000.0f * aim.at.x, aim.pos.y + 2000.0f * aim.at.y, aim.pos.z + 2000.0f * aim.at.z};
    RwV3d v{target.x - launch.pos.x, target.y - launch.pos.y, target.z - launch.pos.z};
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len > 0.0f) v = RwV3d{v.x / len * d.muzzleSpeed, v.y / len * d.muzzleSpeed, v.z / len * d.muzzleSpeed};
    if (d.usesAmmo) rounds -= 1;
    FillBlastParams(&shellParams, 3);
    ProjectileManager::Spawn(kShotClassHeavy | TeamBit(), OwnerEntity(), &launch, &v, owner ? OwnerEntity()->GetShotUserValue() : 0,
                             &shellParams, nullptr);
    if (vehicle) {
        // The shot rocks the tank back and lights it for a moment.
        const RwV3d push{0.0f, 0.0f, kPushMassShare * vehicle->m_body.mass}, lever{0.0f, 200.0f, 100.0f};
        RwV3d force, point;
        TransformVector(&force, &push, &launch);
        TransformVector(&point, &lever, &launch);
        vehicle->ApplyImpulse(kPushFrames, &force, &point);
        const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f}, direction[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        SetZoneOverride(EntityZoneTracker(vehicle), 1, colour, direction, nullptr, nullptr, kFlashSeconds);
    }
    g_cameraShaker.Trigger(4, nullptr, 1.0f);
    if (PlayAnim(d.fireAnim, kAnimBlend)) atRest = 0;
    return 1;
}
