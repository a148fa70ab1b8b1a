#pragma once
// The local player's avatar in a match: the player entity with what a
// networked match adds. It is the source of the local player-state record,
// takes bullet hits only from the network, reports its own deaths and the
// wounds explosions give it as game messages, and runs the objective
// actions of its game type.

#include "actors/player/player_entity.h"
#include "multiplayer/net_game_session.h"

class cNetPlayerTrigger;

class cNetSoldier final : public PlayerEntity, public cNetLocalAvatar {
public:
    static constexpr std::uint32_t kTeam4Faction = 18;
    static constexpr std::uint32_t kTeam4Hostility = 0x32fffe7;
    static constexpr float kSelfDeathDamage = 99.99f;

    // The avatar of the trigger, or none (no room, or the player's set-up failed).
    static cNetSoldier* Create(PlayerTrigger* trigger);

    explicit cNetSoldier(PlayerTrigger* trigger);
    ~cNetSoldier() override;

    // --- The player entity ---
    void Update(float dt) override;
    // Bullets of this console's simulation change nothing: the firer's
    // console reports them (message 1).
    int OnHitByBullet(const HitRecord*) override { return 0; }
    int OnHitByExplosion(const ExplosionRecord* record) override;
    void SetHealthFraction(float value) override;
    // Team 4 and deathmatch avatars (faction 18) read the kind word's two
    // side bits the other way round.
    int IsFriendly(GameEntity* entity) override;
    int IsMarked(GameEntity* entity) const override;

    // --- cNetAvatar and the local avatar ---
    RwV3d avatarPosition() override;
    GameEntity* avatarEntity() override { return this; }
    bool takeNetworkHit(const sNetBulletHitLocal& hit) override;
    int currentWeaponPickupType() override { return WeaponTypeToPickupType(m_currentWeapon); }
    bool isAlive() override { return m_health > 0.0f; }
    void killSelf() override { reportSelfDeath(); }

    // --- cNetStateSource ---
    void sample(std::int32_t now) override;
    const RwV3d& getPosition() override { return m_sampledPosition; }
    const RwV3d& getVelocity() override { return m_sampledVelocity; }
    float getHeading() override { return m_sampledHeading; }
    float getPitch() override { return m_pitch; }
    int getStanceCode() override { return m_sampledStanceCode; }
    int getWeapon() override { return m_currentWeapon; }
    bool isFiring() override { return IsPlayerFiring(*this); }
    bool getWeaponPosture() override { return false; }
    bool isWeaponEmpty() override { return IsPlayerWeaponEmpty(*this); }
    bool isGrenadeInHand() override { return m_throwing != 0; }
    bool isInState1() override { return m_state == eJumping; }
    bool isOnLadder() override { return m_state == eOnLadder; }
    bool isReloading() override { return IsPlayerReloading(*this); }
    bool isOnFoot() override { return m_state == eOnFoot; }
    void onBulletHit(const void* hit) override;
    void setPlayerIndex(int index) override { m_netPlayerIndex = index; }

    // A death no message has told yet (a fall, the world): told as one by
    // the local player's own bullet.
    void reportSelfDeath();
    // What the record says of a player's weapon: fire while it is not
    // reloading, a reload under way, nothing left in the clip or reserve.
    static bool IsPlayerFiring(const PlayerEntity& player);
    static bool IsPlayerReloading(const PlayerEntity& player);
    static bool IsPlayerWeaponEmpty(const PlayerEntity& player);
    // The hostility the team gives: the faction word and the mask.
    static bool UsesTeam4Faction(int gameType, int spawnTeam);
    int netPlayerIndex() const { return m_netPlayerIndex; }
    bool deathReported() const { return m_deathReported; }
    // A report another path sends covers this death.
    void markDeathReported() { m_deathReported = true; }

private:
    int m_netPlayerIndex = -1;
    RwV3d m_sampledPosition{0.0f, 0.0f, 0.0f};
    RwV3d m_sampledVelocity{0.0f, 0.0f, 0.0f};
    float m_sampledHeading = 0.0f;
    int m_sampledStanceCode = 0;
    bool m_sampled = false;
    std::int32_t m_sampleTime = 0;
    bool m_deathReported = false;
    // A hit applies: the health it sets reports nothing of its own.
    bool m_hitApplying = false;
    bool m_team4Faction = false;
    // A plant or defuse holds the weapon back.
    bool m_objectiveBusy = false;
};
