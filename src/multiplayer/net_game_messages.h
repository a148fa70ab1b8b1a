#pragma once
// The game message classes, as placeholders: none has fields yet, so each
// packs and reads nothing behind its id, and its handler records what
// arrived (sequence number, sender, id). Ids 15 and 34 act in their
// unpack, so they record there and their handlers do nothing.

#include "tnet/net_message.h"

#include <cstdint>

class cBitStream;

// Adds one message to the record of what arrived.
void NetRecordGameMessage(std::int64_t seq, int player, int id);

template <int Id>
class cNetPlaceholderMessage final : public cNetMessage {
public:
    void pack(cBitStream&) override {}
    void unpack(cBitStream&) override {
        if (Id == 15 || Id == 34) NetRecordGameMessage(-1, -1, Id);
    }
    int getId(std::uint16_t) override { return Id; }
};

using sNetBulletHitLocal = cNetPlaceholderMessage<1>;
using sNetBulletHitRemote = cNetPlaceholderMessage<2>;
using sNetGrenadeHitRemote = cNetPlaceholderMessage<3>;
using sNetSpawnRequest = cNetPlaceholderMessage<8>;
using sNetSpawnGrant = cNetPlaceholderMessage<9>;
using sNetDeathByBullet = cNetPlaceholderMessage<10>;
using sNetDeathByGrenade = cNetPlaceholderMessage<11>;
using sNetRespawned = cNetPlaceholderMessage<12>;
using cNetRoundScores = cNetPlaceholderMessage<13>;
using sNetGrenadeThrown = cNetPlaceholderMessage<14>;
using sNetFlowSynchronise = cNetPlaceholderMessage<15>;
using sNetPickupTaken = cNetPlaceholderMessage<16>;
using sNetPickupDropped = cNetPlaceholderMessage<17>;
using sNetPickupAmmo = cNetPlaceholderMessage<18>;
using sNetSpectate = cNetPlaceholderMessage<19>;
using sNetBombState = cNetPlaceholderMessage<20>;
using sNetFlagState = cNetPlaceholderMessage<21>;
using sNetFlowLoadLevel = cNetPlaceholderMessage<22>;
using sNetFlowJoinGame = cNetPlaceholderMessage<23>;
using sNetFlowSyncRequest = cNetPlaceholderMessage<24>;
using sNetFlowRoundOver = cNetPlaceholderMessage<25>;
using sNetFlowGameOver = cNetPlaceholderMessage<26>;
using cNetGameScores = cNetPlaceholderMessage<27>;
using sNetVoteCall = cNetPlaceholderMessage<28>;
using sNetVoteResponse = cNetPlaceholderMessage<29>;
using sNetVoteEnd = cNetPlaceholderMessage<30>;
using sNetChat = cNetPlaceholderMessage<31>;
using sNetVoiceStatus = cNetPlaceholderMessage<32>;
using sNetSoldierState = cNetPlaceholderMessage<33>;
using sNetFlowEndGame = cNetPlaceholderMessage<34>;

// One message as a handler (or the unpack of 15 and 34) got it; seq and
// player are -1 where the unpack does not know them.
struct sNetReceivedGameMessage {
    std::int64_t seq;
    int player;
    int id;
};

// Installs the factory and handler of every kind-0 row.
void InstallGameMessageRows();
// What arrived since the last clear, oldest first (at most the last 64).
int NetReceivedGameMessageCount();
sNetReceivedGameMessage NetReceivedGameMessage(int n);
void NetClearReceivedGameMessages();
