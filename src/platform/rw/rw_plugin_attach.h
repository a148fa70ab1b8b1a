#pragma once
// Attach calls of engine plug-ins the game starts with but whose data this
// stand-in does not need: each returns true. The plug-ins with data attach
// in their own modules (collision, animation hierarchy, skin, user data,
// material effects, splines, UV animation, random numbers, visibility).

#include "platform/rw/rw_types.h"

bool RpWorldPluginAttach();
bool RpMorphPluginAttach();
bool RpDMorphPluginAttach();
bool RpPrtStdPluginAttach();
bool RpPTankPluginAttach();
bool RpLODAtomicPluginAttach();
bool RpADCPluginAttach();
// The game's pipeline-delivery plug-in with room for its pipelines.
bool RpPDSPluginAttach(RwInt32 maxPipes);
