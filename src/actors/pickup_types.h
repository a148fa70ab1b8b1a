#pragma once
// The 110 pickup type records. (Placeholder until the player, weapons and vehicles are built.)

// Resets the pickup type records and the live pickup count.
void PickupTypesInit();
void PickupTypesLevelStart();
void PickupTypesLevelEnd();
