/*
 * Defines the lighting zone table, starting with no zones and null arrays.
 */
#include "world/zones.h"

ZoneData LevelZones = {0, nullptr, nullptr};
