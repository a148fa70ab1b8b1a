#pragma once
// Installs the tanks: their makers (a vehicle trigger of class 1 and the
// script's "CreateTank"), the turret and gun the AI reads, the turret
// facts the AI asks and the tank natives.
void InstallTankWiring();
