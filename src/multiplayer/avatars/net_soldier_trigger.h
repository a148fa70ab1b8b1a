#pragma once
// The level's template of the other players' puppets: a soldier trigger
// that the session asks for a networked soldier whenever a remote player
// spawns. The newest one is the session's.

#include "levelobjects/spawning/soldier_trigger.h"
#include "multiplayer/net_game_session.h"

class cNetSoldierTrigger final : public SoldierTrigger, public cNetPuppetMaker {
public:
    static constexpr const char* kClassName = "cNetSoldierTrigger";

    cNetSoldierTrigger();
    ~cNetSoldierTrigger() override;

    GameEntity* CreateEntity() override;

    // --- cNetPuppetMaker ---
    cNetAvatar* makePuppet(int player, int team, int weaponIndex) override;
    void destroyPuppet(cNetAvatar* puppet) override;

    // The NPC weapon definition the next puppet carries (-1 the trigger's).
    int puppetWeaponDef() const { return m_puppetWeaponDef; }

private:
    int m_puppetWeaponDef = -1;
};
