#pragma once
// The player trigger of a multiplayer level: the session, not the level's
// start, decides when and where the local player appears. At each respawn
// it makes the local avatar with the loadout the player chose; while he is
// dead or spectating it makes the spectator avatar. The newest one is the
// session's.

#include "levelobjects/spawning/player_trigger.h"
#include "multiplayer/net_game_session.h"

class cNetSoldier;
class cNetSpectator;

class cNetPlayerTrigger final : public PlayerTrigger, public cNetAvatarMaker {
public:
    static constexpr const char* kClassName = "cNetPlayerTrigger";
    static constexpr int kRespawnRounds = 10000;

    cNetPlayerTrigger();
    ~cNetPlayerTrigger() override;

    void HandleEvents(const CEventMessage& message) override;

    // --- cNetAvatarMaker ---
    bool spawnLocalAvatar(const RwMatrix& at, int team, int weapon) override;
    void destroyLocalAvatar() override;
    void createSpectator() override;
    void destroySpectator() override;

    // The loadout of a respawn: the two carried types (-1 none), the
    // grenade type and its count; every type outside 0..38 is left out of
    // the ammunition table.
    void setRespawnLoadout(int primary, int secondary, int grenade, int grenadeCount);
    cNetSoldier* avatar() const;
    cNetSpectator* spectator() const;

private:
    // The player's set-up from the trigger, placed at the matrix.
    void SetUpPlayer(GameEntity* player, const RwMatrix& at);
    void LoadCarriedBanks();

    EntityHandle m_spectator = 0;
    std::int32_t m_word = 0;
};
