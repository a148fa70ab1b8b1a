/*
 * Offers this trigger to the session as its puppet maker for as long as it lives, and makes or
 * destroys networked soldiers on request. CreateEntity and makePuppet share
 * NetSoldierEntity::CreateFromTrigger; makePuppet also puts the chosen weapon in
 * m_puppetWeaponDef, which holds it just for that call.
 */
#include "multiplayer/avatars/net_soldier_trigger.h"

#include "core/host_log.h"
#include "multiplayer/avatars/net_soldier_entity.h"
#include "multiplayer/net_game_messages.h"
#include "multiplayer/spawning/net_level_params.h"
#include "world/entity/game_entity.h"

cNetSoldierTrigger::cNetSoldierTrigger() { GetNetGameSession().setPuppetMaker(this); }

cNetSoldierTrigger::~cNetSoldierTrigger() {
    cNetGameSession& session = GetNetGameSession();
    // A newer trigger may have taken the slot since, so only the one still registered clears it.
    if (session.puppetMaker() == this) session.setPuppetMaker(nullptr);
}

GameEntity* cNetSoldierTrigger::CreateEntity() { return NetSoldierEntity::CreateFromTrigger(this); }

cNetAvatar* cNetSoldierTrigger::makePuppet(int player, int team, int weaponIndex) {
    // The team's weapon of the level parameters, or the one the respawn names.
    const cNetLevelParams* params = cNetLevelParams::Current();
    int def = weaponIndex >= 0 ? WeaponIndexToNpcWeapon(weaponIndex) : -1;
    // Also reached when the named weapon maps to a negative definition. Without level parameters
    // def stays -1, which means the trigger's own weapon.
    if (def < 0 && params) def = params->getTeamWeaponDef(team, 0);
    m_puppetWeaponDef = def;
    GameEntity::ProcessDeferredDeletes(0);
    NetSoldierEntity* soldier = NetSoldierEntity::CreateFromTrigger(this);
    // Reset on failure too, so that a later CreateEntity does not inherit this player's weapon.
    m_puppetWeaponDef = -1;
    if (!soldier) {
        HostLog("net: no networked soldier could be made for player %d\n", player);
        return nullptr;
    }
    HostLog("net: player %d shows as a networked soldier (team %d, weapon %d)\n", player, team, def);
    return soldier;
}

void cNetSoldierTrigger::destroyPuppet(cNetAvatar* puppet) {
    GameEntity* entity = puppet ? puppet->avatarEntity() : nullptr;
    if (entity) GameEntity::Destroy(entity, 0);
}
