#include "game/session_wiring.h"

#include "actors/player_entity.h"
#include "actors/player_weapon.h"
#include "levelobjects/player_trigger.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "script/natives/game_mode_native_services.h"
#include "world/entity/entity_handle.h"

#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// The local player as the state replication reads it, through the
// player's own accessors. It keeps the player's handle, so a player that
// is gone reads as standing still where it last was.
class PlayerAvatar final : public cNetLocalAvatar {
public:
    void bind(PlayerEntity* player) {
        m_handle = player ? player->GetHandle() : 0;
        m_index = -1;
        m_sampled = false;
    }

    void sample(std::int32_t now) override {
        PlayerEntity* p = player();
        if (!p) {
            m_velocity = RwV3d{};
            m_sampled = false;
            return;
        }
        // The player moves its frame itself and keeps no world velocity: the
        // replicated one, in units a second, is the move since the last sample.
        const RwV3d* at = p->GetPosition();
        if (at) {
            const float dt = static_cast<float>(now - m_sampleTime) * 0.001f;
            if (m_sampled && dt > 0.0f)
                m_velocity = RwV3d{(at->x - m_position.x) / dt, (at->y - m_position.y) / dt, (at->z - m_position.z) / dt};
            else if (!m_sampled)
                m_velocity = RwV3d{};
            m_position = *at;
            m_sampleTime = now;
            m_sampled = true;
        }
        if (const RwV3d* f = p->GetForward()) m_heading = std::atan2(f->x, f->z) * kDegreesPerRadian;
        m_pitch = p->m_pitch;
        m_stance = p->m_stance == 1 ? 7 : p->m_stance == 2 ? 8 : 0;
        m_weapon = p->m_currentWeapon;
        m_firing = p->m_firing != 0 || p->m_shotThisFrame != 0;
        m_grenade = p->m_throwing != 0;
        m_state1 = p->m_state == PlayerEntity::eJumping;
        m_ladder = p->m_state == PlayerEntity::eOnLadder;
        m_onFoot = p->m_state == PlayerEntity::eOnFoot;
    }
    const RwV3d& getPosition() override { return m_position; }
    const RwV3d& getVelocity() override { return m_velocity; }
    float getHeading() override { return m_heading; }
    float getPitch() override { return m_pitch; }
    int getStanceCode() override { return m_stance; }
    int getWeapon() override { return m_weapon; }
    bool isFiring() override { return m_firing; }
    bool getWeaponPosture() override { return false; }
    bool isWeaponEmpty() override { return false; }
    bool isGrenadeInHand() override { return m_grenade; }
    bool isInState1() override { return m_state1; }
    bool isOnLadder() override { return m_ladder; }
    bool isReloading() override { return false; }
    bool isOnFoot() override { return m_onFoot; }
    void onBulletHit(const void*) override {}
    void setPlayerIndex(int index) override { m_index = index; }

private:
    PlayerEntity* player() const {
        GameEntity* e = m_handle ? EntityFromHandleValue(m_handle) : nullptr;
        return e ? e->AsPlayerEntity() : nullptr;
    }

    EntityHandle m_handle = 0;
    int m_index = -1;
    bool m_sampled = false;
    std::int32_t m_sampleTime = 0;
    RwV3d m_position{};
    RwV3d m_velocity{};
    float m_heading = 0;
    float m_pitch = 0;
    int m_stance = 0;
    int m_weapon = 0;
    bool m_firing = false;
    bool m_grenade = false;
    bool m_state1 = false;
    bool m_ladder = false;
    bool m_onFoot = true;
};

PlayerAvatar g_avatar;
GameEntity* (*g_createPlayer)(PlayerTrigger*) = nullptr;

// The player wiring makes the player; the session takes it as its avatar.
GameEntity* CreatePlayer(PlayerTrigger* t) {
    GameEntity* e = g_createPlayer ? g_createPlayer(t) : nullptr;
    PlayerEntity* player = e ? e->AsPlayerEntity() : nullptr;
    if (player) {
        g_avatar.bind(player);
        GetNetGameSession().setLocalAvatar(&g_avatar);
    }
    return e;
}

}  // namespace

const cNetLocalAvatar* SessionWiringLocalAvatar() {
    return GetNetGameSession().localAvatar() == &g_avatar ? &g_avatar : nullptr;
}

void InstallSessionWiring() {
    // The level scripts' game modes are the game flow's.
    GameModeNativeServices modes;
    modes.gameType = [] { return GetNetGameFlow().settings().gameType; };
    modes.sdObjectivesComplete = [] { GetNetGameFlow().setSdObjectivesComplete(); };
    SetGameModeNativeServices(modes);

    PlayerTriggerServices& trigger = GetPlayerTriggerServices();
    if (trigger.createPlayer == CreatePlayer) return;
    g_createPlayer = trigger.createPlayer;
    trigger.createPlayer = CreatePlayer;
}
