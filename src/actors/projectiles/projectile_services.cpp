#include "actors/projectiles/projectile_services.h"

namespace {
// File-scope: the hooks src/game installs for every projectile.
ProjectileServices g_services;
}

ProjectileServices& GetProjectileServices() { return g_services; }

std::uint32_t ProjectileCheatFlags() { return g_services.cheatFlags ? g_services.cheatFlags() : 0; }

int ProjectileFriendlyFire() { return g_services.friendlyFire ? g_services.friendlyFire() : 0; }
