// Vehicle-layer hooks that the player and the frame renderer call at fixed
// points. Only the seated player's per-frame hook does something here: it
// logs the drive twice a second.
#include "actors/vehicles/vehicle_entity.h"
#include "core/host_log.h"
#include "framework/game_clock.h"

#include <cmath>

namespace {

constexpr std::uint32_t kDriveLogFrames = 30;

}  // namespace

void VehiclePlayerEnterHook(PlayerEntity*, VehicleEntity*) {}

void VehiclePlayerUpdateHook(PlayerEntity*, VehicleEntity* vehicle) {
    if (!vehicle || FrameCount % kDriveLogFrames != 0) return;
    const RwV3d& p = vehicle->m_body.matrix.pos;
    const RwV3d& v = vehicle->m_body.velocity;
    HostLog("vehicle '%s': driven at (%.0f, %.0f, %.0f), speed %.2f a frame, throttle %.2f\n", vehicle->m_name,
            static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
            static_cast<double>(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z)),
            static_cast<double>(vehicle->m_body.throttleOut));
}

void VehiclePlayerExitHook(PlayerEntity*, VehicleEntity*) {}
void VehicleEntitiesRender() {}
