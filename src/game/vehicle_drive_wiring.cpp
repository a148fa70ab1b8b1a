/*
 * Hooks vehicles into the frame renderer, the script's look services and the AI's choice of
 * targets. The renderer hook is written in place, while the other two are copied, changed and
 * stored again.
 */
#include "game/vehicle_drive_wiring.h"

#include "actors/player/player_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "ai/services/ai_actor_services.h"
#include "render/renderer_hooks.h"
#include "script/natives/entities/script_entity_render_natives.h"

namespace {

// A player in the driver's state counts as a target of its own only from
// the second seat.
bool TargetableInVehicle(GameEntity* entity) {
    // Seats count from 0: a player in the vehicle state on seat 1 gives true, on seat 0 false. A
    // player in any other state gives false as well, whatever the seat.
    const PlayerEntity* player = entity ? entity->AsPlayerEntity() : nullptr;
    return player && player->m_state == PlayerEntity::eInVehicle && player->m_seat == 1;
}

}  // namespace

void InstallVehicleDriveWiring() {
    GetRendererHooks().renderVehicleEntities = VehicleEntitiesRender;

    ScriptEntityLookServices look = GetScriptEntityLookServices();
    // A null vehicle gives 0 without a call.
    look.switchToDestroyedClump = [](VehicleEntity* vehicle) { return vehicle ? vehicle->SwitchToDestroyedClump() : 0; };
    SetScriptEntityLookServices(look);

    AIActorServices actors = GetAIActorServices();
    actors.targetableInVehicle = TargetableInVehicle;
    SetAIActorServices(actors);
}
