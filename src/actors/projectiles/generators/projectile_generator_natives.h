#pragma once
// The actors' answers to the projectile generator natives: a level
// script makes, switches, aims, mounts and destroys the generators of its
// projectile generator triggers.

#include "script/natives/services/projectile_generator_native_services.h"

// The handlers, ready to install.
ProjectileGeneratorNativeServices ProjectileGeneratorNatives();
