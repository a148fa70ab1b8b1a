#pragma once
// What the dead and the spectating watch through: a player entity that no
// pad drives. The watched player's replicated state places its eye, turns
// its view and shows his weapon, posture and weapon actions; without a
// watched player it stands where the session puts it (the level's static
// camera). There is one; the networked player trigger makes it.

#include "actors/player/player_entity.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_state_source.h"

class cNetSpectator final : public PlayerEntity, public cNetAvatar, public cNetStateSink {
public:
    static cNetSpectator* Create(PlayerTrigger* trigger);

    explicit cNetSpectator(PlayerTrigger* trigger);
    ~cNetSpectator() override;

    // --- The player entity: placed, never simulated or struck ---
    void PreUpdate(float dt) override;
    void Update(float dt) override;
    void Move(float) override {}
    void HandleWorldCollision(float) override {}
    void PostUpdate(float dt) override;
    int OnHitByBullet(const HitRecord*) override { return 0; }
    int OnHitByExplosion(const ExplosionRecord*) override { return 0; }
    int OnEntityImpact(GameEntity*) override { return 0; }

    // --- cNetAvatar ---
    RwV3d avatarPosition() override { return m_viewTransform.pos; }
    GameEntity* avatarEntity() override { return this; }

    // --- cNetStateSink ---
    void applyState(const RwV3d& position, float heading, const RwV3d& velocity, float pitch, int stanceCode,
                    int weapon, int flags, const std::uint16_t sections[4]) override;
    void onBulletDeath(const void*) override { Die(); }
    void onExplosionDeath(const void*) override { Die(); }
    void setWeaponReady(int ready) override { m_weaponReady = ready; }

    // Where the watching starts or ends: the view at the matrix, at rest.
    void setViewTransform(const RwMatrix& m);
    const RwMatrix& viewTransform() const { return m_viewTransform; }

    // The posture a stance code shows: 0 standing, 8 prone, anything else crouching.
    static int PostureOfStanceCode(int stanceCode);
    // A replicated speed over the posture's own speed, within [-1, 1]; a
    // posture speed of 0 or less gives 0.
    static float SpeedRatio(float speed, float postureSpeed);
    // The view bob's blend of the forward (z) and side (x) speeds.
    float bobBlend() const { return m_bobBlend; }
    int targetPosture() const { return m_targetPosture; }
    bool firingShown() const { return m_firing != 0; }

private:
    void Die();
    void UpdateViewBob();

    RwMatrix m_viewTransform{};
    RwV3d m_replicatedVelocity{0.1f, 0.1f, 0.1f};
    int m_targetPosture = 0;
    int m_weaponPostureFlag = 0;
    int m_reloading = 0, m_weaponEmpty = 0, m_grenadeInHand = 0;
    int m_prevReloading = 0, m_prevWeaponEmpty = 0, m_prevGrenadeInHand = 0;
    int m_firingLatched = 0;
    int m_weaponReady = 0;
    float m_bobBlend = 0.0f;
};
