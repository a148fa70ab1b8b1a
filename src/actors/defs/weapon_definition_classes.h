#pragma once
// Registers the weapon definition classes that level data creates by name:
// CNPCWeaponBehavior and the player weapon family (CWeaponBehavior,
// CExplosiveBehavior, CTankBehavior, CAntiTankBehavior, CGrenadeBehavior).
// The game calls it beside the level objects' own registration; false
// when a name was taken by a class with less room.

bool RegisterWeaponDefinitionClasses();
