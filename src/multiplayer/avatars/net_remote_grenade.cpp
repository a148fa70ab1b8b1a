#include "multiplayer/avatars/net_remote_grenade.h"

#include "actors/defs/player_weapon_defs.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/projectiles/projectile_manager.h"
#include "platform/rw/rw_matrix.h"

namespace {

// File scope: the one description every remote grenade flies by, as the
// projectiles keep a pointer to it.
ProjectileParams g_remoteGrenade;

}  // namespace

bool SpawnRemoteGrenade(GameEntity* thrower, const sNetGrenadeThrown& m) {
    if (m.weaponType < 0 || m.weaponType > 38) return false;
    const PlayerWeaponDef* def = GetPlayerWeaponDef(m.weaponType);
    if (!def) return false;
    g_remoteGrenade = ThrownProjectileParams(*def, !m.throwMode, def->throwKindA, def->throwKindB);
    RwMatrix at;
    RwMatrixSetIdentity(&at);
    at.pos = RwV3d{m.px, m.py, m.pz};
    const RwV3d velocity{m.vx, m.vy, m.vz};
    return ProjectileManager::Spawn(kNetRemoteGrenadeFlags, thrower, &at, &velocity, 0, &g_remoteGrenade, nullptr) !=
           nullptr;
}
