#pragma once
// Another player of the match as this console shows him: a soldier that no
// AI drives. His replicated state places and poses him; the hits that the
// local player's bullets do to him are gathered and reported to his own
// console at most every 0.2 seconds.

#include "actors/soldiers/soldier_entity.h"
#include "multiplayer/net_game_messages.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_state_source.h"

class cNetSoldierTrigger;

class NetSoldierEntity final : public SoldierEntity, public cNetAvatar, public cNetStateSink {
public:
    static constexpr float kHitReportSeconds = 0.2f;

    // The puppet of the trigger, or none (no room, or its set-up failed).
    static NetSoldierEntity* CreateFromTrigger(cNetSoldierTrigger* trigger);

    NetSoldierEntity() = default;
    ~NetSoldierEntity() override;

    // --- GameEntity ---
    NetSoldierEntity* AsNetSoldierEntity() override { return this; }
    void PreUpdate(float dt) override;
    int Render(RwCamera* camera) override;
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord*) override { return 0; }
    // Lets go of the entity it was linked to (a carried flag, a target).
    void ClearTarget();

    // --- cNetAvatar ---
    RwV3d avatarPosition() override;
    RwV3d avatarRight() override;
    GameEntity* avatarEntity() override { return this; }

    // --- cNetStateSink ---
    void applyState(const RwV3d& position, float heading, const RwV3d& velocity, float pitch, int stanceCode,
                    int weapon, int flags, const std::uint16_t sections[4]) override;
    void showPuppet() override;
    void hidePuppet() override;
    void setPlayerIndex(int index) override { m_playerIndex = index; }
    void setMessenger(cNetMessenger* messenger) override { m_messenger = messenger; }
    void onBulletHit(const void*) override { HitReaction(false); }
    void onBulletDeath(const void*) override;
    void onExplosionHit(const void*) override { HitReaction(true); }
    void onExplosionDeath(const void*) override;
    void startGrenadeThrow() override { m_grenadePending = 1; }
    void onBulletHitFrom(const void*, const RwV3d& from) override;
    void clearTarget() override { ClearTarget(); }

    // The aim direction the replicated pitch gives (degrees).
    static RwV3d AimDirection(float pitchDegrees);
    // The movement class of a horizontal speed, from the class shown now.
    static int MovementClass(float speed, int current);
    // The animation set of a stance code and movement class.
    static int AnimationSet(int stanceCode, int movementClass);
    // The action of the replicated flags (after the flag, grenade, bomb and
    // ladder cases); the script message it posts and whether it interrupts.
    struct Action {
        int action;
        const char* message;
        bool interrupting;
    };
    static Action ChooseAction(int flags, float verticalSpeed, bool carriesFlag, bool grenadePending,
                               bool bombAction);

    int playerIndex() const { return m_playerIndex; }
    bool hidden() const { return m_hidden != 0; }
    int shownAction() const { return m_triple[1]; }
    int shownMovementClass() const { return m_triple[0]; }
    int shownSet() const { return m_triple[2]; }
    bool hitPending() const { return m_hitPending != 0; }
    const sNetBulletHitLocal& hitToVictim() const { return m_hitToVictim; }
    const std::uint16_t* sections() const { return m_sections; }
    int weaponIndexShown() const { return m_weaponIndex; }

private:
    void ChooseAnimation(const RwV3d& velocity, int stanceCode, int flags, float movementAngle);
    void HitReaction(bool explosion);
    void ReportHits();

    cNetMessenger* m_messenger = nullptr;
    int m_playerIndex = -1;
    int m_hitPending = 0;
    float m_hitTimer = kHitReportSeconds;
    sNetBulletHitLocal m_hitToVictim;
    sNetBulletHitRemote m_hitToOthers;
    float m_aimPitch = 0.0f;
    RwV3d m_aimDirection{0.0f, 0.0f, 100.0f};
    int m_hidden = 0;
    std::uint16_t m_sections[4] = {};
    int m_lastFireBit = 0;
    int m_grenadePending = 0;
    int m_weaponIndex = -1;
    // Movement class, action and animation set shown now.
    int m_triple[3] = {0, 155, 2};
    bool m_hitDirectionKept = false;
    RwV3d m_hitFrom{0.0f, 0.0f, 0.0f};
};
