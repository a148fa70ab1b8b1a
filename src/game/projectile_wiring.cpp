#include "game/projectile_wiring.h"

#include "actors/projectiles/projectile_services.h"
#include "actors/projectiles/projectiles.h"
#include "actors/defs/weapon_definition_classes.h"
#include "game/platform_settings.h"
#include "render/renderer_hooks.h"

#include <cstdlib>

void InstallProjectileWiring() {
    // The weapon definitions that level data creates by name, beside the
    // level objects' classes.
    if (!RegisterWeaponDefinitionClasses()) std::abort();

    ProjectileServices& services = GetProjectileServices();
    // The word the platform settings point at; none means no cheats.
    services.cheatFlags = [] {
        const std::uint32_t* word = GetPlatformSettings().cheatFlags;
        return word ? *word : 0u;
    };
    // The session's friendly fire stands in the session wiring (mpgame).

    GetRendererHooks().renderProjectiles = ProjectilesRender;
}
