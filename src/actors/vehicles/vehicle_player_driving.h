#pragma once
// The seated player's frame: in the driver's seat (state 5) the controller
// drives the vehicle, and turning and looking go to its turret and gun; a
// passenger (state 6) only turns and looks about.

class PlayerEntity;

void UpdatePlayerInVehicle(PlayerEntity* player, float dt);
void UpdatePlayerAsPassenger(PlayerEntity* player, float dt);
