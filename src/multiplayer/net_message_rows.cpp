/*
 * Decodes game messages from the bit stream and applies them to the session, the flow, the
 * pickups, the votes or a remote player's puppet. For each message class, Row enters a Factory and
 * a Handler in the message table under the class's id. The Factory unpacks into one static object
 * and returns null for a bad message; the Handler records the receipt and passes the object to the
 * Handle specialisation of that class. Many of these return at once when the flow is not in play,
 * while deaths, scores, votes and flow messages go through regardless.
 */
#include "multiplayer/net_message_rows.h"

#include "core/bit_stream.h"
#include "multiplayer/avatars/net_remote_grenade.h"
#include "multiplayer/net_debug_console.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_calls.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_spawn_grants.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "multiplayer/spawning/net_spawn_points.h"
#include "tnet/game_message_table.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_messenger.h"
#include "tnet/player_mask.h"

namespace {

constexpr int kLogSize = 64;
// File scope: a fixed log of the messages over every session, read by tests.
sNetReceivedGameMessage g_log[kLogSize];
int g_count = 0;

// The log is a ring: message 64, counting from 0, overwrites slot 0. g_count keeps growing past
// the size, which lets the reader find the oldest entry.
void Record(std::uint32_t seq, int player, int id) {
    g_log[g_count % kLogSize] = sNetReceivedGameMessage{seq, player, id};
    ++g_count;
}

cNetGameSession& Session() { return GetNetGameSession(); }
bool InPlay() { return GetNetGameFlow().inPlay(); }

// The one object of the class, read anew for each message; none when the
// stream ran out or a field was out of its range.
template <class T>
cNetMessage* Factory(cBitStream& stream) {
    // File scope: the message table's factory hands out one decoded message a kind, used before the next read.
    static T message;
    message.unpack(stream);
    // Tested after the whole unpack: a refused message may have overwritten the static object, but
    // no pointer to it goes out, so no handler acts on its fields.
    if (stream.Overflowed() || !message.accepted()) return nullptr;
    return &message;
}

// Declared without a general body, so a message class that has a row but no specialisation breaks
// the build instead of being dropped silently.
template <class T>
void Handle(std::uint32_t seq, int player, T& m);

template <class T>
void Handler(std::uint32_t seq, int player, cNetMessage* message) {
    // Recorded before the handling, so the log also holds messages that the handler then ignores,
    // for instance out of play.
    Record(seq, player, T::kId);
    Handle<T>(seq, player, *static_cast<T*>(message));
}

// The puppet of a remote player that shows his state (none without one).
cNetStateSink* Puppet(int player) { return dynamic_cast<cNetStateSink*>(Session().getPlayerAvatar(player, false)); }

template <>
void Handle(std::uint32_t, int player, sNetBulletHitLocal& m) {
    if (!InPlay() || !Session().localAvatar()) return;
    cNetGameSession& s = Session();
    s.log("Bullet hit local player - Firer: %d\n", player);
    cNetLocalAvatar* avatar = s.localAvatar();
    // Only a hit for which the avatar answers true is reported as a death, with the sender as the
    // killer.
    if (avatar->takeNetworkHit(m)) {
        s.reportLocalDeathByBullet(player, m, avatar->currentWeaponPickupType());
        s.setLastKiller(player);
    }
}

template <>
void Handle(std::uint32_t, int player, sNetBulletHitRemote& m) {
    if (!InPlay()) return;
    Session().log("Bullet hit remote player - Firer: %d\n", player);
    // The sender is the firer here, so the puppet is found by the victim's index in the message.
    if (cNetStateSink* p = Puppet(m.victimIndex)) p->onBulletHit(&m);
}

template <>
void Handle(std::uint32_t, int player, sNetGrenadeHitRemote& m) {
    if (!InPlay()) return;
    Session().log("Grenade hit remote player - Victim: %d\n", player);
    // Here the sender is the victim himself, so his own puppet takes the hit.
    if (cNetStateSink* p = Puppet(player)) p->onExplosionHit(&m);
}

template <>
void Handle(std::uint32_t, int player, sNetSpawnRequest& m) {
    if (!InPlay()) return;
    cNetGameSession& s = Session();
    cNetGame* game = s.netGame();
    cNetSpawnGrants& grants = GetNetSpawnGrants();
    auto drop = [&] {
        s.log("(SERVER) Player %d keeps requesting spawn points; dropped\n", player);
        if (game && game->session()) game->session()->closePlayer(player);
    };
    // The grants judge the request before any team or point is touched, so an unanswered or
    // dropped request changes neither the status nor the spawn choice.
    switch (grants.onRequest(player, game ? game->packetEngine() : nullptr)) {
        case cNetSpawnGrants::eUnanswered:
            // Logged only when the count stands at 1, so a player who keeps asking does not fill
            // the log.
            if (grants.unanswered(player) == 1)
                s.log("(SERVER) Player %d requested a spawn point before its grant arrived; not answered\n", player);
            return;
        case cNetSpawnGrants::eDrop:
            drop();
            return;
        default:
            break;
    }
    s.log("(SERVER) Player %d requested spawn point using team id %d\n", player, m.team);
    // Team 1 asks for an automatic choice. The result replaces it everywhere below: if autoTeam()
    // gives 2, the status, the spawn set and the grant all carry 2.
    const int team = m.team == 1 ? s.status().autoTeam() : m.team;
    s.status().setTeam(player, team);
    NetRecordCall(eCallChooseSpawnPoint, team, player);
    const int point = s.chooseSpawnPoint(s.getSpawnSetOfTeam(team), player);
    if (point < 0) {
        // No point to give: the player's request times out; asking on
        // regardless is flooding.
        if (grants.refused(player)) {
            drop();
            return;
        }
        s.log("(SERVER) No spawn point for player %d in the set of team %d; none granted\n", player, team);
        return;
    }
    sNetSpawnGrant grant;
    grant.spawnPoint = point;
    grant.team = team;
    // What the send returns goes to the grants with the player. Without a messenger nothing is
    // sent and no grant is noted.
    if (s.messenger()) grants.granted(player, s.messenger()->sendGuaranteedUnordered(&grant, PlayerBit(player)));
    s.log("(SERVER) Player %d given spawn point #%d\n", player, grant.spawnPoint);
}

template <>
void Handle(std::uint32_t, int, sNetSpawnGrant& m) {
    if (!InPlay()) return;
    // The index comes from the network, so it is looked up in this level's points before the
    // session acts on it.
    if (!GetNetSpawnPoints().getSpawnMatrix(m.spawnPoint)) {
        Session().log("(CLIENT) Spawn point #%d is not one of this level's; grant dropped\n", m.spawnPoint);
        return;
    }
    Session().log("(CLIENT) Valid respawn point received #%d\n", m.spawnPoint);
    Session().onSpawnGrant(m.spawnPoint, m.team);
}

template <>
void Handle(std::uint32_t, int player, sNetDeathByBullet& m) {
    // The third argument tells the two kinds of death apart: false for a bullet, true for a
    // grenade.
    Session().onRemoteDeath(player, m.killerIndex, false, m.dropType);
}

template <>
void Handle(std::uint32_t, int player, sNetDeathByGrenade& m) {
    Session().onRemoteDeath(player, m.killerIndex, true, m.dropType);
}

template <>
void Handle(std::uint32_t, int, cNetRoundScores& m) {
    Session().log("(CLIENT) Round score updated\n");
    // Assigning through the base copies the cNetScores part alone; whatever the session's object
    // holds beyond it stays as it was.
    static_cast<cNetScores&>(Session().roundScores()) = m;
}

template <>
void Handle(std::uint32_t, int, cNetGameScores& m) {
    Session().log("(CLIENT) Game score updated\n");
    static_cast<cNetScores&>(Session().gameScores()) = m;
}

template <>
void Handle(std::uint32_t, int player, sNetPickupTaken& m) {
    if (!InPlay()) return;
    GetNetPickupManager().removeSlot(m.slot);
    Session().log("Player %d took the pickup in slot %d\n", player, m.slot);
}

template <>
void Handle(std::uint32_t, int, sNetPickupDropped& m) {
    if (!InPlay()) return;
    GetNetPickupManager().createAtSlot(m.slot, m.type, m.ammo, RwV3d{m.x, m.y, m.z});
    Session().log("Pickup %d (%d) dropped in slot %d\n", m.type, m.ammo, m.slot);
}

template <>
void Handle(std::uint32_t, int, sNetPickupAmmo& m) {
    if (InPlay()) GetNetPickupManager().replaceAtSlot(m.slot, m.type, m.ammo);
}

template <>
void Handle(std::uint32_t, int player, sNetBombState& m) {
    if (InPlay()) Session().bombTable().onMessage(player, m);
}

template <>
void Handle(std::uint32_t, int player, sNetFlagState& m) {
    if (InPlay()) Session().flagTable().onMessage(player, m);
}

template <>
void Handle(std::uint32_t, int player, sNetVoteCall& m) {
    Session().vote().remoteVoteCall(player, m);
}

template <>
void Handle(std::uint32_t, int player, sNetVoteResponse& m) {
    Session().vote().remoteVoteRespond(player, m.yes, m.voteId);
}

template <>
void Handle(std::uint32_t, int, sNetVoteEnd& m) {
    Session().vote().remoteVoteEnd(m.votesFor, m.votesAgainst, m.voteId);
}

// Nothing is left to do here beyond the record that Handler makes.
template <>
void Handle(std::uint32_t, int, sNetSoldierState&) {}

template <>
void Handle(std::uint32_t, int player, sNetRespawned& m) {
    cNetGameSession& s = Session();
    // Set before the play test, so a respawn that arrives out of play still updates the status;
    // the avatar is respawned only in play.
    s.status().setDead(player, m.team, 0);
    if (!InPlay()) return;
    s.log("Player %d respawned\n", player);
    s.respawnRemotePlayer(player, m.team, m.weaponIndex);
}

template <>
void Handle(std::uint32_t, int player, sNetGrenadeThrown& m) {
    if (!InPlay()) return;
    Session().log("Remote player %d threw a grenade\n", player);
    if (cNetStateSink* p = Puppet(player)) p->startGrenadeThrow();
    cNetAvatar* thrower = Session().getPlayerAvatar(player, true);
    // A thrower without an avatar is passed as null and the spawn is still tried; a false answer
    // is only logged.
    if (!SpawnRemoteGrenade(thrower ? thrower->avatarEntity() : nullptr, m))
        Session().log("Player %d's grenade of type %d is not one this level can throw\n", player, m.weaponType);
}

template <>
void Handle(std::uint32_t, int player, sNetSpectate& m) {
    if (!InPlay()) return;
    cNetGameSession& s = Session();
    char line[cNetDebugConsole::kLineChars + 1];
    // Both branches act on a change only: a player already without an avatar, or already with one,
    // returns early, so a repeated message adds no console line. Participating makes no avatar
    // here.
    if (m.spectating) {
        if (!s.getPlayerAvatar(player, false)) return;
        s.removePlayerAvatar(player);
        std::snprintf(line, sizeof line, "Player Spectating: #%d", player);
    } else {
        if (s.getPlayerAvatar(player, false)) return;
        std::snprintf(line, sizeof line, "Player Participating: #%d", player);
    }
    cNetDebugConsole::get().addLine(line, 1);
}

template <>
void Handle(std::uint32_t, int, sNetFlowLoadLevel& m) {
    Session().log("Load level directive (22): map %d, round %d", m.settings.mapIndex, m.roundNumber);
    GetNetGameFlow().onLoadLevel(m);
}

template <>
void Handle(std::uint32_t, int player, sNetFlowJoinGame&) {
    Session().log("Join request (23) from player %d", player);
    GetNetGameFlow().onJoinGame(player);
}

template <>
void Handle(std::uint32_t, int player, sNetFlowSyncRequest&) {
    Session().log("Synchronise request (24) from player %d", player);
    GetNetGameFlow().onSyncRequest(player);
}

template <>
void Handle(std::uint32_t, int, sNetFlowRoundOver&) {
    GetNetGameFlow().onRoundOver();
}

template <>
void Handle(std::uint32_t, int, sNetFlowGameOver&) {
    GetNetGameFlow().onGameOver();
}

template <>
void Handle(std::uint32_t, int, sNetVoiceStatus&) {
    Session().log("Received receive Voice Status\n");
}

template <>
void Handle(std::uint32_t, int, sNetFlowSynchronise&) {
    // The message itself is not read: the map and round printed are those the flow holds at this
    // moment.
    Session().log("Synchronised (15): map %d, round %d", GetNetGameFlow().settings().mapIndex,
                  GetNetGameFlow().roundNumber());
}

template <>
void Handle(std::uint32_t, int, sNetFlowWaitForHost&) {}

// This program has no chat display: the line goes to the session log, and
// the text, the peer's data, is dropped.
template <>
void Handle(std::uint32_t, int, sNetChat& chat) {
    Session().log("Received net chat\n");
    // The object is static, so without this the text would stay in memory until the next chat
    // message.
    chat.text.clear();
}

template <class T>
void Row() {
    // Factory and Handler must be given the same T, because Handler casts the base pointer
    // straight back to T without a test.
    SetGameMessageRow(T::kId, Factory<T>, Handler<T>);
}

}  // namespace

// A new message class needs a line here as well as its Handle. The order of the lines carries no
// meaning, as each names its own id.
void InstallGameMessageRows() {
    Row<sNetBulletHitLocal>();
    Row<sNetBulletHitRemote>();
    Row<sNetGrenadeHitRemote>();
    Row<sNetSpawnRequest>();
    Row<sNetSpawnGrant>();
    Row<sNetDeathByBullet>();
    Row<sNetDeathByGrenade>();
    Row<sNetRespawned>();
    Row<cNetRoundScores>();
    Row<cNetGameScores>();
    Row<sNetGrenadeThrown>();
    Row<sNetFlowSynchronise>();
    Row<sNetPickupTaken>();
    Row<sNetPickupDropped>();
    Row<sNetPickupAmmo>();
    Row<sNetSpectate>();
    Row<sNetBombState>();
    Row<sNetFlagState>();
    Row<sNetFlowLoadLevel>();
    Row<sNetFlowJoinGame>();
    Row<sNetFlowSyncRequest>();
    Row<sNetFlowRoundOver>();
    Row<sNetFlowGameOver>();
    Row<sNetVoteCall>();
    Row<sNetVoteResponse>();
    Row<sNetVoteEnd>();
    Row<sNetChat>();
    Row<sNetVoiceStatus>();
    Row<sNetSoldierState>();
    Row<sNetFlowWaitForHost>();
}

int NetReceivedGameMessageCount() { return g_count < kLogSize ? g_count : kLogSize; }

sNetReceivedGameMessage NetReceivedGameMessage(int n) {
    const int count = NetReceivedGameMessageCount();
    // The record's seq is wider than the 32-bit number of a message, so -1 cannot be mistaken for
    // a real one.
    if (n < 0 || n >= count) return sNetReceivedGameMessage{-1, -1, -1};
    // With 70 messages recorded, n = 0 gives slot (70 - 64 + 0) % 64 = 6, the oldest left, since
    // the last six went into slots 0 to 5.
    return g_log[(g_count - count + n) % kLogSize];
}

// The entries stay in the array; a count of 0 puts them out of the reader's reach.
void NetClearReceivedGameMessages() { g_count = 0; }
