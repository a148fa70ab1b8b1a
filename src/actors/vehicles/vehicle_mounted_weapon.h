#pragma once
// The machine gun a vehicle carries: its trigger's mounted-weapon values
// (kind, ammunition, who may use it, which parts show, the crosshair, the
// limits, the reload count and the player's turn rates) become the
// weapon's own, and the weapon is made for the vehicle's trigger.

#include "actors/mounted/mounted_weapon_entity.h"

class VehicleTrigger;

AttachedWeaponParams VehicleMountedWeaponParams(const VehicleTrigger& trigger);
// The weapon the trigger says its vehicle carries; none when it carries
// none or the weapon could not be made.
MountedWeaponEntity* CreateVehicleMountedWeapon(VehicleTrigger* trigger);
