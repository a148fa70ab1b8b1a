/*
 * All four hooks have empty bodies, so calling them changes nothing.
 */
#include "levelobjects/pulse_zones.h"

void PulseZones::LevelStart() {}
void PulseZones::LevelClear() {}
void PulseZones::LevelStop() {}
void PulseZones::Tick(float frameTime) {}
