#include "script/natives/services/projectile_generator_native_services.h"

namespace {
// A hook table the game installs once at start-up.
ProjectileGeneratorNativeServices g_services;
}

void SetProjectileGeneratorNativeServices(const ProjectileGeneratorNativeServices& services) { g_services = services; }
const ProjectileGeneratorNativeServices& GetProjectileGeneratorNativeServices() { return g_services; }
