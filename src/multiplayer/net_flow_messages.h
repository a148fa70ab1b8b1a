#pragma once
// The session settings of a networked game (thirteen words, as the menus
// edit them) and the game flow's messages: load level, join, synchronise
// request and answer, round over, game over, waiting for the host.

#include "multiplayer/net_game_messages.h"

#include <cstdint>

// Game types, bit values.
enum eNetGameType : int {
    eGameDeathmatch = 1,
    eGameTeamDeathmatch = 2,
    eGameCaptureTheFlag = 4,
    eGameSearchAndDestroy = 8,
    eGameSupremacy = 16,
};

// The network library's host record holds the other name; these are the
// settings the menus edit and the flow applies and sends field by field.
struct sNetSessionSettings {
    std::int32_t gameType = eGameDeathmatch;
    std::int32_t word1 = 0;  // reserved
    std::int32_t swapSides = 0;
    std::int32_t teamBalancing = 0;
    std::int32_t friendlyFire = 0;
    float timeLimit = 0;  // seconds per round, 0 none
    std::int32_t scoreLimit = 0;  // 0..9999999, 0 none
    std::int32_t word7 = 0;  // reserved, 0..999
    std::int32_t word8 = 0;  // reserved flag
    std::int32_t mapRotation = 0;  // 0 keep, 1 next, 2 previous, 3 random other
    std::int32_t mapIndex = 0;  // 0..8
    float respawnTime = 0;  // seconds
    std::int32_t word12 = 0;  // reserved flag

    bool operator==(const sNetSessionSettings&) const = default;
};

constexpr int kNetScoreLimitMax = 9999999;
constexpr int kNetMapIndexMax = 8;
constexpr int kNetRoundNumberMax = 999;
// Times from a peer are held to a day.
constexpr float kNetTimeMaxSeconds = 86400.0f;

bool IsNetGameType(int type);
// Writes the 116 bits of the settings.
void PackNetSettings(cBitStream& s, const sNetSessionSettings& settings);
// Reads them; false when a field is out of range (the game type, the map,
// a float that is not finite). Times are held to 0..86400 s; a rotation
// above 3 keeps the map.
bool UnpackNetSettings(cBitStream& s, sNetSessionSettings& settings);
// A time from a peer: false when not finite, else held to 0..86400 s.
bool ClampNetTime(float& seconds);

struct sNetFlowLoadLevel final : cNetGameMessage<22> {
    sNetSessionSettings settings;
    int roundNumber = 0;
    bool settingsChanged = false;
    bool sidesSwapped = false;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetFlowJoinGame final : cNetGameMessage<23> {
    void pack(cBitStream&) override {}
    void unpack(cBitStream&) override {}
};

struct sNetFlowSyncRequest final : cNetGameMessage<24> {
    void pack(cBitStream&) override {}
    void unpack(cBitStream&) override {}
};

// The answer to a synchronise request. Its reader applies it as it reads
// (in GAME only; otherwise the whole message is dropped).
struct sNetFlowSynchronise final : cNetGameMessage<15> {
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetFlowRoundOver final : cNetGameMessage<25> {
    void pack(cBitStream&) override {}
    void unpack(cBitStream&) override {}
};

struct sNetFlowGameOver final : cNetGameMessage<26> {
    void pack(cBitStream&) override {}
    void unpack(cBitStream&) override {}
};

// Applied as it is read.
struct sNetFlowWaitForHost final : cNetGameMessage<34> {
    bool waiting = false;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};
