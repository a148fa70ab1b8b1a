/*
 * Carries the local player's side of a match: it receives damage, sees that a death is told, and
 * samples the movement that is replicated. Damage comes as a network bullet hit or a local
 * explosion; both run PlayerEntity's handling with m_hitApplying set, while other ways to zero
 * health end in reportSelfDeath. The paths share m_deathReported, which keeps reportSelfDeath from
 * telling a death a second time. Update catches deaths that no hit caused, and sample turns
 * successive positions into a velocity.
 */
#include "multiplayer/avatars/net_soldier.h"

#include "core/host_log.h"
#include "actors/player/weapons/player_weapon.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/spawning/player_trigger.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/rules/net_local_objectives.h"
#include "multiplayer/rules/net_scores.h"
#include "tnet/net_messenger.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// File scope: the host size of the class, checked against its pool at start-up.
const EntityClassSizeRegistrar g_size("cNetSoldier", PlayerEntity::kConsoleSize, sizeof(cNetSoldier));

constexpr float kDegreesPerRadian = 57.29578f;

// The player slot of an entity: the local one or a remote player's avatar.
int PlayerOfEntity(GameEntity* entity) {
    // A null entity, or one that is no player's avatar, gives -1, which OnHitByExplosion turns
    // into the local player.
    if (!entity) return -1;
    cNetGameSession& session = GetNetGameSession();
    for (int i = 0; i < cNetGameSession::kPlayers; ++i) {
        cNetAvatar* a = session.getPlayerAvatar(i, true);
        if (a && a->avatarEntity() == entity) return i;
    }
    return -1;
}

}  // namespace

bool cNetSoldier::IsPlayerReloading(const PlayerEntity& player) {
    const PlayerWeapon* weapon = player.CurrentWeapon();
    return weapon && weapon->reloading != 0;
}

bool cNetSoldier::IsPlayerFiring(const PlayerEntity& player) {
    // Either flag is enough, so a shot made this frame counts even when m_firing is already 0. A
    // reload overrides both.
    return (player.m_firing != 0 || player.m_shotThisFrame != 0) && !IsPlayerReloading(player);
}

bool cNetSoldier::IsPlayerWeaponEmpty(const PlayerEntity& player) {
    const PlayerWeapon* weapon = player.CurrentWeapon();
    // Both counts must be used up; a player with no weapon in hand does not count as empty.
    return weapon && weapon->rounds <= 0 && weapon->reserve <= 0;
}

bool cNetSoldier::UsesTeam4Faction(int gameType, int spawnTeam) {
    return gameType == eGameDeathmatch || spawnTeam == 4;
}

cNetSoldier* cNetSoldier::Create(PlayerTrigger* trigger) {
    void* memory = AllocateTriggerEntity(trigger, kConsoleSize);
    if (!memory) return nullptr;
    auto* soldier = new (memory) cNetSoldier(trigger);
    // The constructor cannot return a failure, so it is read from the state afterwards. The
    // half-made entity is given back through Destroy, and the caller gets null just as when there
    // was no memory.
    if (soldier->HasState(eEntityCreationFailed)) {
        GameEntity::Destroy(soldier, 0);
        return nullptr;
    }
    return soldier;
}

cNetSoldier::cNetSoldier(PlayerTrigger* trigger) : PlayerEntity(trigger) {
    const cNetGameSession& session = GetNetGameSession();
    // Read once, at construction: a later change of team or game type does not reach an avatar
    // that already exists.
    if (UsesTeam4Faction(session.gameType(), session.spawnTeam())) {
        SetKindWord(kTeam4Faction);
        m_queryMask = kTeam4Hostility;
        m_team4Faction = true;
    }
}

int cNetSoldier::IsFriendly(GameEntity* entity) {
    if (!m_team4Faction) return PlayerEntity::IsFriendly(entity);
    // The vehicle the player sits in is never friendly, whatever its kind word. Otherwise bit 2
    // decides: a kind word of 18 (16 + 2) reads as friendly here, and as not marked in IsMarked,
    // which tests bit 1.
    if (!entity || (m_vehicle && entity->GetHandle() == m_vehicle)) return 0;
    return (entity->KindWord() & 2u) ? 1 : 0;
}

int cNetSoldier::IsMarked(GameEntity* entity) const {
    if (!m_team4Faction) return PlayerEntity::IsMarked(entity);
    return entity && (entity->KindWord() & 1u) ? 1 : 0;
}

cNetSoldier::~cNetSoldier() { GetNetGameSession().forgetAvatar(this); }

RwV3d cNetSoldier::avatarPosition() {
    // The frame stands at the eye; the rules and the others want the feet.
    const RwV3d* p = GetPosition();
    // With no position to read, the last sampled one stands in; that one is already at the feet.
    return p ? RwV3d{p->x, p->y - m_eyeHeight, p->z} : m_sampledPosition;
}

void cNetSoldier::SetHealthFraction(float value) {
    PlayerEntity::SetHealthFraction(value);
    // While a hit applies, the hit's own path tells the death with its real cause, so
    // m_hitApplying holds this report back.
    if (value <= 0.0f && !m_hitApplying) reportSelfDeath();
}

// Returns true only for the hit that kills, so the caller can report the death once; a hit on a
// dead player changes nothing. PlayerEntity's handler is named outright because this class's own
// OnHitByBullet ignores bullets.
bool cNetSoldier::takeNetworkHit(const sNetBulletHitLocal& m) {
    if (m_health <= 0.0f) return false;
    HitRecord hit;
    hit.damage = hit.damage2 = m.damage;
    hit.hitBox = m.hitLocation;
    m_hitApplying = true;
    PlayerEntity::OnHitByBullet(&hit);
    m_hitApplying = false;
    if (m_health > 0.0f) return false;
    // The caller reports this death; a plant, a defuse or a carried flag
    // ends with it.
    m_deathReported = true;
    GetNetLocalObjectives().onDeath(avatarPosition());
    return true;
}

void cNetSoldier::onBulletHit(const void* hit) {
    if (hit) takeNetworkHit(*static_cast<const sNetBulletHitLocal*>(hit));
}

int cNetSoldier::OnHitByExplosion(const ExplosionRecord* record) {
    if (!record || m_health <= 0.0f) return 0;
    const float before = m_health;
    m_hitApplying = true;
    const int result = PlayerEntity::OnHitByExplosion(record);
    m_hitApplying = false;
    // Health that did not drop means no wound to tell, so nothing is sent.
    if (m_health >= before) return result;
    cNetGameSession& session = GetNetGameSession();
    const int self = session.getLocalPlayerIndex();
    // Health is a fraction, while the message carries points. A drop from 0.8 to 0.5 with 200 hit
    // points gives 0.3 * 200 = 60; a result above 100 is sent as 100.
    const float damage = std::clamp((before - m_health) * static_cast<float>(m_maxHitPoints), 0.0f, 100.0f);
    const RwV3d at = record->Centre();
    int thrower = PlayerOfEntity(EntityFromHandleValue(record->shooterHandle));
    // An explosion no player can be tied to counts as the player's own, and a death by it is shown
    // as an accident.
    if (thrower < 0) thrower = self;
    cNetMessenger* messenger = session.messenger();
    if (m_health <= 0.0f) {
        m_deathReported = true;
        sNetDeathByGrenade m;
        m.damage = damage;
        m.x = at.x;
        m.y = at.y;
        m.z = at.z;
        m.blast = record->damage;
        m.killerIndex = thrower;
        m.dropType = currentWeaponPickupType();
        // A death must arrive, so it goes guaranteed and in order; the wound message below is sent
        // without a guarantee.
        if (messenger) messenger->sendGuaranteedInOrder(&m, session.otherPlayers());
        session.log("Local player killed by grenade from player %d\n", thrower);
        if (thrower == self)
            session.consoleText("MW_GEN_KILLS_YOUACCIDENT", "");
        else
            session.consoleText("MW_GEN_KILLS_YOUGREN", session.playerName(thrower));
        session.setLastKiller(thrower);
        session.status().setDead(self, session.status().get(self), 1);
        // The death message goes to the other players only, so a host records the kill and drops
        // the pickups for itself here.
        if (session.isHosting()) {
            NetScoring::recordKill(self, thrower, true);
            session.dropPickupsOnDeath(m.dropType, self, avatarPosition(), avatarRight());
        }
        GetNetLocalObjectives().onDeath(avatarPosition());
    } else {
        sNetGrenadeHitRemote m;
        m.damage = damage;
        m.x = at.x;
        m.y = at.y;
        m.z = at.z;
        m.blast = record->damage;
        if (messenger) messenger->sendUnguaranteed(&m, session.otherPlayers());
        session.log("Local player wounded by grenade from player %d\n", thrower);
    }
    return result;
}

void cNetSoldier::reportSelfDeath() {
    if (m_deathReported) return;
    m_deathReported = true;
    cNetGameSession& session = GetNetGameSession();
    // Brings health to zero for callers such as killSelf, where the player may still be alive. The
    // flag is already set by now, so a second call returns at once.
    m_health = 0.0f;
    // Without a connection there is nobody to tell, but the objectives still learn of the death
    // below.
    if (session.isConnected()) {
        sNetBulletHitLocal self;
        self.setDamage(kSelfDeathDamage);
        self.weaponType = m_currentWeapon >= 0 && m_currentWeapon <= 38 ? m_currentWeapon : 0;
        session.reportLocalDeathByBullet(session.getLocalPlayerIndex(), self, currentWeaponPickupType());
    }
    GetNetLocalObjectives().onDeath(avatarPosition());
}

void cNetSoldier::Update(float dt) {
    PlayerEntity::Update(dt);
    // A death that no hit message covered (a fall, a lethal zone).
    if (m_health <= 0.0f) {
        reportSelfDeath();
    } else {
        // A plant or defuse takes both hands; the rules' icon stands over
        // the HUD's own, which it chose earlier in the frame.
        const cNetLocalObjectives& rules = GetNetLocalObjectives();
        const bool busy = rules.action() != cNetLocalObjectives::eOnFoot;
        // The weapon is switched only when the state changes, not again in each frame of a plant
        // or defuse.
        if (busy != m_objectiveBusy) {
            SetWeaponEnabled(busy ? 0 : 1, 1);
            m_objectiveBusy = busy;
        }
        if (rules.actionIcon()) GetLevelShell().SetActionIcon(rules.actionIcon());
    }
}

void cNetSoldier::sample(std::int32_t now) {
    // The player moves its frame itself and keeps no world velocity: the
    // replicated one, in units a second, is the move since the last sample.
    if (GetPosition()) {
        const RwV3d feet = avatarPosition();
        const float dt = static_cast<float>(now - m_sampleTime) * 0.001f;
        // Times are in milliseconds: 0.5 units in 100 ms give 5 units a second. The first sample
        // has no predecessor and gives zero; a repeated time keeps the last velocity, which avoids
        // a division by zero.
        if (m_sampled && dt > 0.0f)
            m_sampledVelocity = RwV3d{(feet.x - m_sampledPosition.x) / dt, (feet.y - m_sampledPosition.y) / dt,
                                      (feet.z - m_sampledPosition.z) / dt};
        else if (!m_sampled)
            m_sampledVelocity = RwV3d{};
        // Stored after the velocity is worked out, as that needs the previous position and time.
        m_sampledPosition = feet;
        m_sampleTime = now;
        m_sampled = true;
    }
    // Measured from +z towards +x: a forward of (0, 0, 1) gives 0 degrees and (1, 0, 0) gives 90.
    if (const RwV3d* f = GetForward()) m_sampledHeading = std::atan2(f->x, f->z) * kDegreesPerRadian;
    // NetSoldierEntity::AnimationSet tests for these same codes, 7 and 8, so the two must change
    // together.
    m_sampledStanceCode = m_stance == 1 ? 7 : m_stance == 2 ? 8 : 0;
}
