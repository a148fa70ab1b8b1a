#pragma once
// What the AI's driving and tank modes ask of the vehicle they control: its
// driving inputs and speed, the turret and gun of a tank, its fire points
// and weapons. The vehicles lie beside the AI and install these; with one
// left out a vehicle takes no input, stands still and has no gun.

#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"

class GameEntity;

struct AIVehicleServices {
    // Driving inputs; the vehicle clamps and may refuse them.
    void (*setThrottle)(GameEntity* vehicle, float throttle) = nullptr;
    void (*setSteering)(GameEntity* vehicle, float steering) = nullptr;
    void (*setBrake)(GameEntity* vehicle, int on) = nullptr;
    // Speed along the heading: negative when moving backwards.
    float (*signedSpeed)(GameEntity* vehicle) = nullptr;
    // Turret traverse and gun tilt rates (-1..1); the turret angle relative
    // to the hull (degrees, 0..360) and the gun angle (degrees).
    void (*turnTurret)(GameEntity* tank, float rate) = nullptr;
    void (*tiltGun)(GameEntity* tank, float rate) = nullptr;
    float (*turretYaw)(GameEntity* tank) = nullptr;
    float (*gunPitch)(GameEntity* tank) = nullptr;
    // The world matrix of a weapon's fire point (0 main gun, 2 secondary
    // gun); false when the weapon has none.
    bool (*firePointMatrix)(GameEntity* vehicle, int weapon, RwMatrix* out) = nullptr;
    // The weapon is ready to fire at the current aim; fires it (true when
    // a shot left).
    bool (*isAimedAtTarget)(GameEntity* vehicle, int weapon) = nullptr;
    bool (*fireWeapon)(GameEntity* vehicle, int weapon, const RwV3d* aim) = nullptr;
    // The range below which a tank backs away from its target.
    float (*aiRangeNear)(GameEntity* vehicle) = nullptr;
};

void SetAIVehicleServices(const AIVehicleServices& services);
const AIVehicleServices& GetAIVehicleServices();

// The answers with the defaults filled in.
namespace AIVehicles {
void SetThrottle(GameEntity* vehicle, float throttle);
void SetSteering(GameEntity* vehicle, float steering);
void SetBrake(GameEntity* vehicle, int on);
float SignedSpeed(GameEntity* vehicle);
void TurnTurret(GameEntity* tank, float rate);
void TiltGun(GameEntity* tank, float rate);
float TurretYaw(GameEntity* tank);
float GunPitch(GameEntity* tank);
bool FirePointMatrix(GameEntity* vehicle, int weapon, RwMatrix* out);
bool IsAimedAtTarget(GameEntity* vehicle, int weapon);
bool FireWeapon(GameEntity* vehicle, int weapon, const RwV3d* aim);
float AIRangeNear(GameEntity* vehicle);
}  // namespace AIVehicles
