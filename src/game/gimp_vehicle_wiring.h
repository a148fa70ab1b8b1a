#pragma once
// The puppet vehicles: their trigger makes them (plain or armed), the
// script's puppet-vehicle natives set their states and speeds, and the
// go-to point, target, continuous fire and path natives reach them.

void InstallGimpVehicleWiring();
