#pragma once
// The vehicles: vehicle triggers make vehicles, and triggers learn who
// drives one (a player-driven vehicle posts no AI message lists).

void InstallVehicleWiring();
