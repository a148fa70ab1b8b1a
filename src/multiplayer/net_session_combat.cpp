// The session's side of combat: a death announced and received, the kill
// texts, the host's scoring and the pickups a dead player leaves.

#include "multiplayer/net_game_session.h"

#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "tnet/net_messenger.h"
#include "tnet/player_mask.h"

namespace {

// Distance of each drop from the body along the right vector; the second drop negates it so that
// the two do not land on one spot.
constexpr float kDropSide = 20.0f;
constexpr int kAmmoDropType = 75;
constexpr int kAmmoDropAmount = 50;

}  // namespace

// Announces the death to the other players, then shows and records it here. Only the host goes on
// to score the kill and leave pickups. onRemoteDeath does the matching work for a death on another
// console.
void cNetGameSession::reportLocalDeathByBullet(int firer, const sNetBulletHitLocal& hit, int dropType) {
    sNetDeathByBullet m;
    m.damage = hit.damage;
    m.hitLocation = hit.hitLocation;
    m.weaponType = hit.weaponType;
    m.killerIndex = firer;
    m.dropType = dropType;
    if (m_messenger) m_messenger->sendGuaranteedInOrder(&m, otherPlayers());
    log("Local player killed by bullet from player %d\n", firer);
    const int self = getLocalPlayerIndex();
    if (firer == self)
        consoleText("MW_GEN_KILLS_YOUYOURSELF", "");
    else
        consoleText("MW_GEN_KILLS_YOUGUN", playerName(firer));
    m_status.setDead(self, m_status.get(self), 1);
    if (m_hosting) {
        NetScoring::recordKill(self, firer, false);
        // The drops are spread along the world's x axis here, whatever way the avatar faces;
        // without an avatar they are placed around the origin.
        RwV3d at{}, right{1.0f, 0.0f, 0.0f};
        if (m_localAvatar) at = m_localAvatar->avatarPosition();
        dropPickupsOnDeath(dropType, self, at, right);
    }
}

// Runs on the host alone, which picks the slots and tells the others. With the victim at x = 100
// and right = (1, 0, 0), the dropped kind lands at x = 120 and the ammunition at x = 80. Kinds 16
// and 17 come with an amount of 9, other kinds with 100.
void cNetGameSession::dropPickupsOnDeath(int kind, int victim, const RwV3d& position, const RwV3d& right) {
    if (!m_hosting || !IsPlayerIndex(victim)) return;
    cNetPickupManager& pickups = GetNetPickupManager();
    struct Drop {
        int type;
        int amount;
        float side;
    } const drops[2] = {
        {kind, kind == 16 || kind == 17 ? 9 : 100, kDropSide},
        {kAmmoDropType, kAmmoDropAmount, -kDropSide},
    };
    for (const Drop& d : drops) {
        // A type that is not valid, or a lack of free slots, loses just this drop and not the
        // other one.
        if (!cNetPickupManager::IsValidType(d.type)) continue;
        const int slot = pickups.findFreeSlot();
        if (slot < 0) continue;
        sNetPickupDropped m;
        m.slot = slot;
        m.type = d.type;
        m.ammo = d.amount;
        m.x = position.x + right.x * d.side;
        m.y = position.y + right.y * d.side;
        m.z = position.z + right.z * d.side;
        // The pickup is created here before it is announced, so the others hear only of pickups
        // the host really has.
        if (!pickups.createAtSlot(slot, m.type, m.ammo, RwV3d{m.x, m.y, m.z})) continue;
        if (m_messenger) m_messenger->sendGuaranteedUnordered(&m, otherPlayers());
        log("(SERVER) Dropped pickup %d (%d) in slot %d\n", m.type, m.ammo, slot);
    }
}

void cNetGameSession::onRemoteDeath(int victim, int killer, bool grenade, int dropType) {
    if (!IsPlayerIndex(victim)) return;
    if (grenade)
        log("Player %d killed by grenade thrown by player %d\n", victim, killer);
    else
        log("Player %d died from bullet fired by player %d\n", victim, killer);
    m_status.setDead(victim, m_status.get(victim), 1);
    // Outside play the death is only logged and recorded: no text, score or pickup follows, and
    // the avatar stays where it is.
    if (!GetNetGameFlow().inPlay()) return;
    if (victim == killer)
        consoleText("MW_GEN_SUICIDE", playerName(victim));
    else
        consoleText2(grenade ? "MW_GEN_KILLS_GREN" : "MW_GEN_KILLS_GUN", playerName(killer), playerName(victim));
    cNetAvatar* avatar = m_avatars[victim];
    if (avatar) {
        cNetStateSink* sink = dynamic_cast<cNetStateSink*>(avatar);
        if (sink) grenade ? sink->onExplosionDeath(nullptr) : sink->onBulletDeath(nullptr);
    }
    if (m_hosting) {
        NetScoring::recordKill(victim, killer, grenade);
        // The place is read from the avatar itself, so this comes before the avatar leaves
        // m_avatars below.
        if (avatar) dropPickupsOnDeath(dropType, victim, avatar->avatarPosition(), avatar->avatarRight());
    }
    cNetPlayerState& record = GetNetPlayerState(victim);
    // The local view was following the victim, so it lets go of him before his avatar is detached
    // from the record.
    if (record.spectator) {
        record.detachSpectator();
        resetSpectatorView();
    }
    // The avatar is kept in m_deadAvatars rather than destroyed. The emptied entry in m_avatars
    // also stops chooseSpawnPoint from counting the body as a player.
    if (avatar) {
        record.detachSoldier();
        m_deadAvatars[victim] = avatar;
        m_avatars[victim] = nullptr;
    }
}
