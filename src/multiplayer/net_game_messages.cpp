#include "multiplayer/net_game_messages.h"

#include "tnet/game_message_table.h"

#include <utility>

namespace {

constexpr int kLogSize = 64;

sNetReceivedGameMessage g_log[kLogSize];
int g_count = 0;

// The factory's one object of the class, read anew for every message.
template <int Id>
cNetMessage* Factory(cBitStream& stream) {
    static cNetPlaceholderMessage<Id> message;
    message.unpack(stream);
    return &message;
}

template <int Id>
void Handler(std::uint32_t seq, int player, cNetMessage* message) {
    if (Id == 15 || Id == 34) return;  // their unpack acted
    NetRecordGameMessage(seq, player, message->getId(0));
}

template <int... Ids>
void InstallRows(std::integer_sequence<int, Ids...>) {
    (SetGameMessageRow(Ids, Factory<Ids>, Handler<Ids>), ...);
}

}  // namespace

void NetRecordGameMessage(std::int64_t seq, int player, int id) {
    g_log[g_count % kLogSize] = sNetReceivedGameMessage{seq, player, id};
    ++g_count;
}

void InstallGameMessageRows() {
    InstallRows(std::integer_sequence<int, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                       25, 26, 27, 28, 29, 30, 31, 32, 33, 34>{});
}

int NetReceivedGameMessageCount() { return g_count < kLogSize ? g_count : kLogSize; }

sNetReceivedGameMessage NetReceivedGameMessage(int n) {
    int count = NetReceivedGameMessageCount();
    if (n < 0 || n >= count) return sNetReceivedGameMessage{-1, -1, -1};
    int first = g_count - count;
    return g_log[(first + n) % kLogSize];
}

void NetClearReceivedGameMessages() { g_count = 0; }
