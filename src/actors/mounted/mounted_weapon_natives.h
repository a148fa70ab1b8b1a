#pragma once
// The actors' answers to the mounted-weapon and prop natives: soldiers and
// the player taking, aiming and leaving mounted machine guns, their burst
// and pause lengths, reloads, snapping to a cover point, and props.

#include "script/natives/services/mounted_weapon_native_services.h"

// The handlers, ready to install.
MountedWeaponNativeServices MountedWeaponNatives();
