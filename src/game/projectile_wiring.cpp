#include "game/projectile_wiring.h"

#include "actors/projectiles/projectile_services.h"
#include "actors/projectiles/projectiles.h"
#include "actors/defs/weapon_definition_classes.h"
#include "game/platform_settings.h"
#include "multiplayer/net_game_session.h"
#include "render/renderer_hooks.h"
#include "tnet/net_game.h"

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
    // The session's game information; 0 while there is no network game.
    services.friendlyFire = [] {
        const cNetGame* game = GetNetGameSession().netGame();
        return game ? static_cast<int>(game->gameInfo().friendlyFire) : 0;
    };

    GetRendererHooks().renderProjectiles = ProjectilesRender;
}
