#pragma once
// Potentially visible sets. The worlds of this stand-in carry no visibility
// data, so every sector counts as visible.

#include "platform/rw/rw_types.h"

struct RpWorld;
struct RpWorldSector;

bool RpPVSPluginAttach();
// True when the world carries visibility data.
bool RpPVSQuery(const RpWorld* world);
bool RpPVSWorldSectorVisible(const RpWorldSector* sector);
