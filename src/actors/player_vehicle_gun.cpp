#include "actors/player_vehicle_gun.h"

#include "actors/player_entity.h"
#include "actors/projectile_manager.h"
#include "input/camera_shaker.h"

#include <cmath>

void PlayerVehicleGun::Init(PlayerEntity* player, RpClump* body, int type, int inLoadout) {
    PlayerWeapon::Init(player, body, type, inLoadout);
    weaponClass = eClassVehicleGun;
}

// The shell shot has no empty-clip test: the gun keeps firing its rounds
// below zero, as the gun-sight view always did.
int PlayerVehicleGun::Fire() {
    if (!BeginShot(false)) return 0;
    // The turret and chase views hand the shot to the vehicle, which is not
    // built here: nothing leaves.
    if (owner && owner->m_vehicleView != 0) return 0;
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
    ProjectileManager::Spawn(kShotClassHeavy | TeamBit(), owner, &launch, &v, owner ? owner->GetShotUserValue() : 0,
                             &shellParams, nullptr);
    // The vehicle's push and lighting wait for the vehicles; the level
    // camera shakes.
    g_cameraShaker.Trigger(4, nullptr, 1.0f);
    if (PlayAnim(d.fireAnim, kAnimBlend)) atRest = 0;
    return 1;
}
