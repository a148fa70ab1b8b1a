#pragma once
// The vehicles as the AI and the scripts reach them: the driving inputs,
// speed, turret, gun and weapons the AI's driving and tank modes use, the
// vehicle facts the AI's actions and squads ask, a soldier's crew
// position, and the vehicle, crew, rider and tank natives.

void InstallVehicleAIWiring();
