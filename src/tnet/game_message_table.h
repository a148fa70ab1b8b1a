#pragma once
// Game messages travel behind a 6-bit id (a ranged integer over 0..35) and
// are dispatched through a table of 31 rows, searched in order: row kind 1
// has a direct handler that reads the stream itself, kind 0 a factory that
// reads the message into its one static object and a handler that acts on
// it. The ids, their order and who may send each are fixed here; the game
// installs the factories and handlers of its message classes.

#include <cstdint>

class cBitStream;
class cNetMessage;
class cNetReplicatedRecord;

// Who may send a row's message: anyone, only the host (player 0), or
// anyone to the host only (a client drops it).
// eRelayedByHost: a client's request to the host that the host then
// broadcasts; a client takes it only from the host.
enum eGameMessageSender : int { eSentByAnyone = 0, eSentByHostOnly = 1, eSentToHostOnly = 2, eRelayedByHost = 3 };

using GameMessageFactory = cNetMessage* (*)(cBitStream& stream);
using GameMessageHandler = void (*)(std::uint32_t seq, int player, cNetMessage* message);
using GameMessageDirectHandler = void (*)(std::uint32_t seq, int player, cBitStream& stream);

struct GameMessageRow {
    int kind;
    int id;
    int sender;
    GameMessageFactory factory;
    GameMessageHandler handler;
    GameMessageDirectHandler direct;
};

constexpr int kGameMessageRowCount = 31;
constexpr int kGameMessageIdMax = 35;

const GameMessageRow* GameMessageTable();
// The game's factory and handler for the kind-0 row of id; false for an id
// without one.
bool SetGameMessageRow(int id, GameMessageFactory factory, GameMessageHandler handler);

// Whether this console hosts (the game's answer); without one it does not.
using GameMessageHostQuery = bool (*)();
void SetGameMessageHostQuery(GameMessageHostQuery query);

// Reads the id and runs the row's handler; an id without a row, or a row
// whose sender rule the sender breaks, is dropped before anything is read.
void DispatchGameMessage(std::uint32_t seq, int player, cBitStream& stream);

// The player-state records (one per player index) that id 0 updates.
void SetPlayerStateRecords(cNetReplicatedRecord* const records[16]);
// The direct handler of id 0: a state older than or as old as the last
// applied one is stale.
void ApplyPlayerStateMessage(std::uint32_t seq, int player, cBitStream& stream);
void ClearPlayerStateSequences();
void ClearPlayerStateSequence(int player);
std::uint32_t PlayerStateSequence(int player);
