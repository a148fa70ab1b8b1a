#include "tnet/game_message_table.h"

#include "core/bit_stream.h"
#include "tnet/net_message.h"
#include "tnet/net_replicated_record.h"
#include "tnet/net_warn.h"
#include "tnet/player_mask.h"

namespace {

constexpr int kHost = 0;

// File scope: the one message table, its rows filled at start-up by the game's areas.
// What only the host decides (spawn grants, scores, pickups it drops, the
// game flow, vote results) comes only from player 0; what only the host
// answers (spawn requests, join and synchronise requests, vote answers) is
// dropped by a client; what the host relays (objective changes, vote calls)
// a client takes only from the host.
GameMessageRow g_rows[kGameMessageRowCount] = {
    {1, 0, eSentByAnyone, nullptr, nullptr, ApplyPlayerStateMessage},
    {0, 1, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 2, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 3, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 8, eSentToHostOnly, nullptr, nullptr, nullptr},
    {0, 9, eSentByHostOnly, nullptr, nullptr, nullptr},
    {0, 10, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 11, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 12, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 13, eSentByHostOnly, nullptr, nullptr, nullptr},
    {0, 27, eSentByHostOnly, nullptr, nullptr, nullptr},
    {0, 14, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 15, eSentByHostOnly, nullptr, nullptr, nullptr},
    {0, 16, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 17, eSentByHostOnly, nullptr, nullptr, nullptr},
    {0, 18, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 19, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 20, eRelayedByHost, nullptr, nullptr, nullptr},
    {0, 21, eRelayedByHost, nullptr, nullptr, nullptr},
    {0, 22, eSentByHostOnly, nullptr, nullptr, nullptr},
    {0, 23, eSentToHostOnly, nullptr, nullptr, nullptr},
    {0, 24, eSentToHostOnly, nullptr, nullptr, nullptr},
    {0, 25, eSentByHostOnly, nullptr, nullptr, nullptr},
    {0, 26, eSentByHostOnly, nullptr, nullptr, nullptr},
    {0, 28, eRelayedByHost, nullptr, nullptr, nullptr},
    {0, 29, eSentToHostOnly, nullptr, nullptr, nullptr},
    {0, 30, eSentByHostOnly, nullptr, nullptr, nullptr},
    {0, 31, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 32, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 33, eSentByAnyone, nullptr, nullptr, nullptr},
    {0, 34, eSentByHostOnly, nullptr, nullptr, nullptr},
};

// File scope: the host query and the player records are installed once by the game; the sequences go with them.
GameMessageHostQuery g_isHost = nullptr;

cNetReplicatedRecord* g_playerStates[kNetMaxPlayers] = {};
std::uint32_t g_playerStateSeq[kNetMaxPlayers] = {};

GameMessageRow* FindRow(int id) {
    for (GameMessageRow& row : g_rows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

}  // namespace

const GameMessageRow* GameMessageTable() { return g_rows; }

bool SetGameMessageRow(int id, GameMessageFactory factory, GameMessageHandler handler) {
    GameMessageRow* row = FindRow(id);
    if (!row || row->kind != 0) return false;
    row->factory = factory;
    row->handler = handler;
    return true;
}

void DispatchGameMessage(std::uint32_t seq, int player, cBitStream& stream) {
    int id = stream.ReadRanged(0, kGameMessageIdMax);
    if (stream.Overflowed()) return;
    const GameMessageRow* row = FindRow(id);
    if (!row) {
        NetWarn("game message id %d from player %d has no row; dropped", id, player);
        return;
    }
    if (row->sender == eSentByHostOnly && player != kHost) {
        NetWarn("game message %d from player %d: only the host sends it; dropped", id, player);
        return;
    }
    if (row->sender == eSentToHostOnly && !(g_isHost && g_isHost())) {
        NetWarn("game message %d from player %d is for the host; dropped", id, player);
        return;
    }
    if (row->sender == eRelayedByHost && player != kHost && !(g_isHost && g_isHost())) {
        NetWarn("game message %d from player %d: a client takes it only from the host; dropped", id, player);
        return;
    }
    if (row->kind == 1) {
        if (row->direct) row->direct(seq, player, stream);
        return;
    }
    if (!row->factory) return;
    cNetMessage* message = row->factory(stream);
    if (message && row->handler) row->handler(seq, player, message);
}

void SetGameMessageHostQuery(GameMessageHostQuery query) { g_isHost = query; }

void SetPlayerStateRecords(cNetReplicatedRecord* const records[16]) {
    for (int i = 0; i < kNetMaxPlayers; ++i) g_playerStates[i] = records ? records[i] : nullptr;
}

void ApplyPlayerStateMessage(std::uint32_t seq, int player, cBitStream& stream) {
    if (!IsPlayerIndex(player)) return;
    cNetReplicatedRecord* record = g_playerStates[player];
    if (!record || seq <= g_playerStateSeq[player]) return;
    cNetMessage* message = record->message(1);
    if (!message) return;
    message->unpack(stream);
    // A state with a field out of its range changes nothing.
    if (stream.Overflowed() || !message->accepted()) return;
    record->onReceived();
    g_playerStateSeq[player] = seq;
}

void ClearPlayerStateSequences() {
    for (std::uint32_t& s : g_playerStateSeq) s = 0;
}

void ClearPlayerStateSequence(int player) {
    if (IsPlayerIndex(player)) g_playerStateSeq[player] = 0;
}

std::uint32_t PlayerStateSequence(int player) { return IsPlayerIndex(player) ? g_playerStateSeq[player] : 0; }
