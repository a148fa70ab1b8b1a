#include "game/projectile_generator_wiring.h"

#include "actors/projectiles/generators/projectile_generator_natives.h"
#include "actors/projectiles/generators/projectile_generator_trigger.h"

#include <cstdlib>

void InstallProjectileGeneratorWiring() {
    // A class without the room its host object needs would overrun the
    // instance block: that build must not run.
    if (!RegisterProjectileGeneratorClasses()) std::abort();
    SetProjectileGeneratorNativeServices(ProjectileGeneratorNatives());
}
