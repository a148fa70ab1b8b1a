#pragma once
// The engine's random-number plug-in. The numbers themselves come from the
// game's one seeded source (core/rp_random.h): RpRandom and RpRandomSeed.

#include "core/rp_random.h"

bool RpRandomPluginAttach();
