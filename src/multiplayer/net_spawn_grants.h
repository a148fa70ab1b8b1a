#pragma once
// The host's answers to spawn requests, one at a time per player: a
// player asks once a respawn and waits for its grant, so a request while
// the grant of the one before still waits for acknowledgement is not
// answered, and a player that keeps asking meanwhile is flooding and is
// dropped (never the session).

#include "tnet/player_mask.h"

#include <cstdint>

class cPacketEngine;

class cNetSpawnGrants {
public:
    // Requests left unanswered, one grant waiting, before the player is dropped.
    static constexpr int kMaxUnanswered = 4;
    enum eVerdict { eGrant, eUnanswered, eDrop };

    // What the host does with a request from the player now.
    eVerdict onRequest(int player, const cPacketEngine* engine);
    // The grant's sequence number (0 when it was not queued).
    void granted(int player, std::uint32_t seq);
    // A request with no point to give (the grant never comes, so the next
    // ones count as unanswered too): true once the player is flooding.
    bool refused(int player);
    // A new occupant of the slot starts afresh.
    void forget(int player);
    void reset();
    int unanswered(int player) const;

private:
    std::uint32_t m_grant[kNetMaxPlayers] = {};
    int m_unanswered[kNetMaxPlayers] = {};
    int m_refused[kNetMaxPlayers] = {};
};

cNetSpawnGrants& GetNetSpawnGrants();
