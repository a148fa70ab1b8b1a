#pragma once
// The 110 pickup type records: which model a pickup of each type shows, its
// size, orientation and sound. The pickup assets fill the models, the
// CPickupBehavior objects the rest; the pickups read them.

#include "god/god_id.h"

constexpr int kPickupTypeCount = 110;

struct PickupType {
    GodID model;         // the model asset shown for the type
    float size = 15.0f;  // collision size
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    GodID pickupSound;
};

// The record of the type, or none when the index, taken as unsigned, is above 109.
PickupType* GetPickupType(int index);

// Start hook: every model cleared (and the live pickup count).
void PickupTypesInit();
// Restart hook: nothing changes.
void PickupTypesLevelStart();
// Shutdown hook: every model cleared.
void PickupTypesLevelEnd();
