/*
 * Keeps one table of function pointers and puts a checked wrapper in front of each. A wrapper
 * calls through only when the vehicle and the pointer are both non-null; otherwise commands do
 * nothing and queries answer 0 or false. The table starts empty, so until one is installed each
 * wrapper takes that fallback.
 */
#include "ai/vehicles/ai_vehicle_services.h"

namespace {
// A hook table the game installs once at start-up.
AIVehicleServices g_services;
}

// Copies the whole table, so a pointer left null in services drops the one held before.
void SetAIVehicleServices(const AIVehicleServices& services) { g_services = services; }
const AIVehicleServices& GetAIVehicleServices() { return g_services; }

namespace AIVehicles {

// Passes the value on unclamped; speed matching can send 1e30, so the installed function must
// limit it.
void SetThrottle(GameEntity* vehicle, float throttle) {
    if (vehicle && g_services.setThrottle) g_services.setThrottle(vehicle, throttle);
}
void SetSteering(GameEntity* vehicle, float steering) {
    if (vehicle && g_services.setSteering) g_services.setSteering(vehicle, steering);
}
void SetBrake(GameEntity* vehicle, int on) {
    if (vehicle && g_services.setBrake) g_services.setBrake(vehicle, on);
}
float SignedSpeed(GameEntity* vehicle) {
    return vehicle && g_services.signedSpeed ? g_services.signedSpeed(vehicle) : 0.0f;
}
void TurnTurret(GameEntity* tank, float rate) {
    if (tank && g_services.turnTurret) g_services.turnTurret(tank, rate);
}
void TiltGun(GameEntity* tank, float rate) {
    if (tank && g_services.tiltGun) g_services.tiltGun(tank, rate);
}
float TurretYaw(GameEntity* tank) { return tank && g_services.turretYaw ? g_services.turretYaw(tank) : 0.0f; }
float GunPitch(GameEntity* tank) { return tank && g_services.gunPitch ? g_services.gunPitch(tank) : 0.0f; }
bool FirePointMatrix(GameEntity* vehicle, int weapon, RwMatrix* out) {
    return vehicle && out && g_services.firePointMatrix && g_services.firePointMatrix(vehicle, weapon, out);
}
bool IsAimedAtTarget(GameEntity* vehicle, int weapon) {
    return vehicle && g_services.isAimedAtTarget && g_services.isAimedAtTarget(vehicle, weapon);
}
bool FireWeapon(GameEntity* vehicle, int weapon, const RwV3d* aim) {
    return vehicle && g_services.fireWeapon && g_services.fireWeapon(vehicle, weapon, aim);
}
float AIRangeNear(GameEntity* vehicle) {
    return vehicle && g_services.aiRangeNear ? g_services.aiRangeNear(vehicle) : 0.0f;
}

}  // namespace AIVehicles
