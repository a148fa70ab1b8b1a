#include "game/session_wiring.h"

#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/player/weapons/player_weapon_handling.h"
#include "actors/projectiles/projectile_services.h"
#include "levelobjects/scenery/animated_bg_trigger.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/zones/pulse_zone.h"
#include "multiplayer/avatars/net_soldier.h"
#include "multiplayer/avatars/net_soldier_entity.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/pickups/net_pickup_entity.h"
#include "multiplayer/rules/net_bomb_objectives.h"
#include "multiplayer/rules/net_local_objectives.h"
#include "script/natives/services/game_mode_native_services.h"
#include "shell/display_manager.h"
#include "tnet/net_game.h"
#include "world/animation/entity_anim_services.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_handle.h"

#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

// File scope: a count over every player's throws, read by tests.
int g_throwsReported = 0;

// The local player as the state replication reads it, through the
// player's own accessors. It keeps the player's handle, so a player that
// is gone reads as standing still where it last was.
class PlayerAvatar final : public cNetLocalAvatar {
public:
    void bind(PlayerEntity* player) {
        m_handle = player ? player->GetHandle() : 0;
        m_index = -1;
        m_sampled = false;
        m_deathReported = false;
    }

    // A bullet from another console: the player's own hit reaction while
    // it lives; the death it causes is reported once, by the caller.
    bool takeNetworkHit(const sNetBulletHitLocal& m) override {
        PlayerEntity* p = player();
        if (!p || p->m_health <= 0.0f) return false;
        HitRecord hit;
        hit.damage = hit.damage2 = m.damage;
        hit.hitBox = m.hitLocation;
        p->OnHitByBullet(&hit);
        if (p->m_health > 0.0f) return false;
        m_deathReported = true;
        return true;
    }
    int currentWeaponPickupType() override {
        PlayerEntity* p = player();
        return p ? WeaponTypeToPickupType(p->m_currentWeapon) : 0;
    }
    // A death no report has covered yet (a fall, the world): reported as
    // self-inflicted, once.
    void reportDeathOnce() {
        PlayerEntity* p = player();
        if (!p || p->m_health > 0.0f || m_deathReported || !GetNetGameSession().isConnected()) return;
        m_deathReported = true;
        p->m_health = 0.0f;
        sNetBulletHitLocal self;
        self.setDamage(99.99f);
        cNetGameSession& session = GetNetGameSession();
        session.reportLocalDeathByBullet(session.getLocalPlayerIndex(), self, currentWeaponPickupType());
        GetNetLocalObjectives().onDeath(m_position);
    }
    void markDeathReported() { m_deathReported = true; }
    void killSelf() override {
        if (PlayerEntity* p = player()) p->m_health = 0.0f;
        reportDeathOnce();
    }
    GameEntity* entity() const { return player(); }
    GameEntity* avatarEntity() override { return player(); }

    void sample(std::int32_t now) override {
        PlayerEntity* p = player();
        if (!p) {
            m_velocity = RwV3d{};
            m_sampled = false;
            return;
        }
        // The player moves its frame itself and keeps no world velocity: the
        // replicated one, in units a second, is the move since the last sample.
        // The frame stands at the eye; the record carries the feet.
        const RwV3d* eye = p->GetPosition();
        const RwV3d feet = eye ? RwV3d{eye->x, eye->y - p->m_eyeHeight, eye->z} : RwV3d{};
        const RwV3d* at = eye ? &feet : nullptr;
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
        m_firing = cNetSoldier::IsPlayerFiring(*p);
        m_reloading = cNetSoldier::IsPlayerReloading(*p);
        m_empty = cNetSoldier::IsPlayerWeaponEmpty(*p);
        m_grenade = p->m_throwing != 0;
        m_state1 = p->m_state == PlayerEntity::eJumping;
        m_ladder = p->m_state == PlayerEntity::eOnLadder;
        m_onFoot = p->m_state == PlayerEntity::eOnFoot;
        if (p->m_health <= 0.0f) reportDeathOnce();
    }
    bool isAlive() override {
        PlayerEntity* p = player();
        return p && p->m_health > 0.0f;
    }
    const RwV3d& getPosition() override { return m_position; }
    const RwV3d& getVelocity() override { return m_velocity; }
    float getHeading() override { return m_heading; }
    float getPitch() override { return m_pitch; }
    int getStanceCode() override { return m_stance; }
    int getWeapon() override { return m_weapon; }
    bool isFiring() override { return m_firing; }
    bool getWeaponPosture() override { return false; }
    bool isWeaponEmpty() override { return m_empty; }
    bool isGrenadeInHand() override { return m_grenade; }
    bool isInState1() override { return m_state1; }
    bool isOnLadder() override { return m_ladder; }
    bool isReloading() override { return m_reloading; }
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
    bool m_deathReported = false;
    std::int32_t m_sampleTime = 0;
    RwV3d m_position{};
    RwV3d m_velocity{};
    float m_heading = 0;
    float m_pitch = 0;
    int m_stance = 0;
    int m_weapon = 0;
    bool m_firing = false;
    bool m_reloading = false;
    bool m_empty = false;
    bool m_grenade = false;
    bool m_state1 = false;
    bool m_ladder = false;
    bool m_onFoot = true;
};

// File scope: the local player's avatar and the player hook, reached from plain hooks.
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

// The level's own player, or the networked player trigger's avatar.
bool IsLocalPlayer(GameEntity* entity) {
    cNetLocalAvatar* local = GetNetGameSession().localAvatar();
    return entity && (entity == g_avatar.entity() || (local && entity == local->avatarEntity()));
}

void InstallObjectiveHooks() {
    // The level scripts' game modes, sites and bases are the session's.
    GameModeNativeServices modes;
    modes.gameType = [] { return GetNetGameFlow().settings().gameType; };
    modes.sdObjectivesComplete = [] { GetNetGameFlow().setSdObjectivesComplete(); };
    modes.setBombSiteInProximity = [](GameEntity* owner, Trigger* site, bool near) {
        if (!IsLocalPlayer(owner) || GetNetGameSession().gameType() != eGameSearchAndDestroy) return;
        GetNetLocalObjectives().setBombSite(near ? GetNetBombObjectives().findSiteOfTrigger(site) : -1);
    };
    modes.setFlagBaseInProximity = [](GameEntity* owner, Trigger* base, bool near) {
        if (!IsLocalPlayer(owner)) return;
        GetNetLocalObjectives().setFlagBase(near ? GetNetGameSession().flagTable().flagIndexOfBase(base) : -1);
    };
    modes.declareBombSite = [](int site, Trigger* trigger) {
        GetNetBombObjectives().declareBombSite(site, trigger, GetNetGameSession().gameType());
    };
    modes.declareBombPlanted = [](ObjectHandle bomb, int site, float fuse) {
        GetNetBombObjectives().declareBombPlanted(bomb, site, fuse);
    };
    modes.moveSpawnedEntity = [](Trigger* trigger, const RwV3d& at) {
        if (!trigger || trigger->GetTriggerType() != AnimatedBGTrigger::kType) return;
        GameEntity* bomb = EntityFromHandleValue(static_cast<AnimatedBGTrigger*>(trigger)->EntityMade());
        if (!bomb) return;
        bomb->GetAIObject();
        bomb->SetPosition(&at);
    };
    modes.flagRenderTimeOut = [](GameEntity* owner) { GetNetGameSession().flagTable().flagRenderTimeOut(owner); };
    SetGameModeNativeServices(modes);

    AnimatedBGTriggerServices bases;
    bases.declareFlagBase = [](int base, Trigger* trigger) {
        GetNetGameSession().flagTable().declareFlagBase(base, trigger, GetNetGameSession().gameType());
    };
    SetAnimatedBGTriggerServices(bases);
    EntityAnimServices anim = GetEntityAnimServices();
    anim.flagPickUp = [](GameEntity* entity) -> GameEntity* {
        cNetGameSession& session = GetNetGameSession();
        if (IsLocalPlayer(entity)) return session.flagTable().flagEntityCarriedBy(session.getLocalPlayerIndex());
        // A puppet takes up the flag its player carries.
        NetSoldierEntity* puppet = entity ? entity->AsNetSoldierEntity() : nullptr;
        return puppet ? session.flagTable().flagEntityCarriedBy(puppet->playerIndex()) : nullptr;
    };
    SetEntityAnimServices(anim);
}

void InstallDeathHooks() {
    PulseZoneServices pulses = GetPulseZoneServices();
    pulses.applyLocalHit = [](GameEntity* player, const HitRecord* hit) -> int {
        PlayerEntity* p = player ? player->AsPlayerEntity() : nullptr;
        if (!p || p->m_health <= 0.0f) return 0;
        // The report that follows covers this death. The networked avatar
        // takes no bullets of its own; a zone's pulse it takes.
        cNetSoldier* avatar = dynamic_cast<cNetSoldier*>(p);
        p->PlayerEntity::OnHitByBullet(hit);
        if (p->m_health > 0.0f) return 0;
        if (avatar) avatar->markDeathReported();
        if (IsLocalPlayer(player)) g_avatar.markDeathReported();
        return 1;
    };
    pulses.reportLocalDeathByBullet = [](float damage) {
        cNetGameSession& session = GetNetGameSession();
        if (!session.isConnected()) return;
        sNetBulletHitLocal hit;
        hit.setDamage(damage);
        session.reportLocalDeathByBullet(session.getLocalPlayerIndex(), hit, g_avatar.currentWeaponPickupType());
    };
    SetPulseZoneServices(pulses);
}

// The shared areas' reaches into the session: the loading screen names the
// session's game type, a throw goes to the other players as the grenade
// message, the weapons ask whether a network game runs, and bullets take the
// session's friendly-fire setting (0 without a game).
void InstallCombatHooks() {
    DisplayManager::SetGameTypeSource([] {
        const cNetGame* game = GetNetGameSession().netGame();
        return game ? static_cast<int>(game->gameInfo().gameType) : 0;
    });
    GetPlayerWeaponServices().reportThrow = [](const PlayerThrowReport& report) {
        ++g_throwsReported;
        SendGrenadeThrown(report.start, report.velocity, report.normalThrow != 0, report.weaponType);
    };
    GetPlayerCombatServices().multiplayerSession = [] { return GetNetGameSession().netGame() ? 1 : 0; };
    GetProjectileServices().friendlyFire = [] {
        const cNetGame* game = GetNetGameSession().netGame();
        return game ? static_cast<int>(game->gameInfo().friendlyFire) : 0;
    };
}

}  // namespace

const cNetLocalAvatar* SessionWiringLocalAvatar() {
    return GetNetGameSession().localAvatar() == &g_avatar ? &g_avatar : nullptr;
}

int PlayerWiringThrowsReported() { return g_throwsReported; }

// After the death sequence the local player waits to respawn.
void SessionRespawnLocalPlayer() { GetNetGameSession().setLocalPlayerMode(1); }

void InstallSessionWiring() {
    InstallObjectiveHooks();
    InstallDeathHooks();
    // The match's pickup slots hold pickup entities.
    GetNetPickupManager().setMaker(&GetNetPickupEntities());
    InstallCombatHooks();

    PlayerTriggerServices& trigger = GetPlayerTriggerServices();
    if (trigger.createPlayer == CreatePlayer) return;
    g_createPlayer = trigger.createPlayer;
    trigger.createPlayer = CreatePlayer;
}
