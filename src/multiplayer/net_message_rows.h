#pragma once
// The game's side of the message table: each row's factory (which reads the
// message into its one object and refuses one out of range) and handler.

#include <cstdint>

// Installs the factory and handler of every row with a message object.
void InstallGameMessageRows();

// What reached a handler (the unpack of 15 and 34 counts as theirs),
// oldest first, at most the last 64.
struct sNetReceivedGameMessage {
    std::int64_t seq;
    int player;
    int id;
};
int NetReceivedGameMessageCount();
sNetReceivedGameMessage NetReceivedGameMessage(int n);
void NetClearReceivedGameMessages();
