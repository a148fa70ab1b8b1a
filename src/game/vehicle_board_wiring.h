#pragma once
// Boarding and the vehicles' cover as the layers below reach them: the
// natives that walk the player to and from a vehicle, and the AI's use of
// a vehicle's cover points.

void InstallVehicleBoardWiring();
