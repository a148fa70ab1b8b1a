/*
 * Three set-up and level hooks with empty bodies; calling them changes nothing.
 */
#include "actors/pickup_types.h"

void PickupTypesInit() {}
void PickupTypesLevelStart() {}
void PickupTypesLevelEnd() {}
