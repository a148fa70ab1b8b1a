#pragma once
// The natives that walk the local player to or from a vehicle before it
// takes its seat or after it leaves: a scripted walk to a point given in
// the owner vehicle's frame (or, leaving, in the world).

#include "script/natives/core/script_natives.h"

namespace VehicleTransitionNatives {
void PlayerEnterVehicleTransition(ObjectHandle owner, const ScriptNativeRecord* record);
void PlayerExitVehicleTransition(ObjectHandle owner, const ScriptNativeRecord* record);
}  // namespace VehicleTransitionNatives
