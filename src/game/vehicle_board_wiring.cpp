/*
 * Routes the script's enter and exit natives and the AI's cover calls to the code that carries
 * them out.
 */
#include "game/vehicle_board_wiring.h"

#include "actors/vehicle_cover_use.h"
#include "actors/vehicle_transition_natives.h"
#include "ai/ai_cover_services.h"
#include "script/natives/vehicle_native_services.h"

void InstallVehicleBoardWiring() {
    // The other vehicle natives live in the same table, so it is read first and stored back with
    // just these two fields changed.
    VehicleNativeServices natives = GetVehicleNativeServices();
    natives.playerEnterVehicleTransition = VehicleTransitionNatives::PlayerEnterVehicleTransition;
    natives.playerExitVehicleTransition = VehicleTransitionNatives::PlayerExitVehicleTransition;
    SetVehicleNativeServices(natives);

    // Choosing, occupying and releasing a cover point all go to VehicleCoverUse, so these rows
    // should be changed together.
    AICoverServices cover = GetAICoverServices();
    cover.usableSelectedVehicleCover = VehicleCoverUse::UsableSelected;
    cover.occupyVehicleCoverPoint = VehicleCoverUse::Occupy;
    cover.releaseVehicleCoverPoint = VehicleCoverUse::Release;
    cover.vehicleCoverGoodAgainst = VehicleCoverUse::CurrentGoodAgainst;
    cover.vehicleCoverApproachable = VehicleCoverUse::Approachable;
    SetAICoverServices(cover);
}
