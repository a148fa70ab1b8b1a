/*
 * Tells a player who lost a spawn grant from one who floods, by weighing each request against the
 * sequence number that granted() last stored and the packet engine's mask of players still to
 * acknowledge it.
 */
#include "multiplayer/net_spawn_grants.h"

#include "tnet/packet_engine.h"

cNetSpawnGrants::eVerdict cNetSpawnGrants::onRequest(int player, const cPacketEngine* engine) {
    if (!IsPlayerIndex(player)) return eUnanswered;
    // A stored 0 or a null engine counts as not waiting, so the request is granted.
    const bool waiting = m_grant[player] && engine && (engine->pendingMaskOf(m_grant[player]) & PlayerBit(player));
    if (!waiting) {
        m_unanswered[player] = 0;
        return eGrant;
    }
    // The count rises before the test: with a limit of 4, four waiting requests give eUnanswered
    // and the fifth eDrop.
    return ++m_unanswered[player] > kMaxUnanswered ? eDrop : eUnanswered;
}

void cNetSpawnGrants::granted(int player, std::uint32_t seq) {
    if (!IsPlayerIndex(player)) return;
    m_grant[player] = seq;
    m_refused[player] = 0;
}

bool cNetSpawnGrants::refused(int player) {
    if (!IsPlayerIndex(player)) return false;
    return ++m_refused[player] > kMaxUnanswered;
}

void cNetSpawnGrants::forget(int player) {
    if (!IsPlayerIndex(player)) return;
    m_grant[player] = 0;
    m_unanswered[player] = 0;
    m_refused[player] = 0;
}

void cNetSpawnGrants::reset() {
    for (int i = 0; i < kNetMaxPlayers; ++i) forget(i);
}

int cNetSpawnGrants::unanswered(int player) const { return IsPlayerIndex(player) ? m_unanswered[player] : 0; }

cNetSpawnGrants& GetNetSpawnGrants() {
    // File scope: the one grant table that the message handlers reach through GetNetSpawnGrants.
    static cNetSpawnGrants grants;
    return grants;
}
