#pragma once
// The records the network game and its session share with the game and the
// matchmaking service: player records, the game information, the host and
// join settings, the listed session and the session search filter.

#include <cstddef>
#include <cstdint>

constexpr int kNetNameBytes = 24;
constexpr int kPeerAddressBlockBytes = 12;

// One player of the session (36 bytes on the console).
struct sNetPlayerRecord {
    char name[kNetNameBytes];
    std::uint8_t address[4];  // in dotted order
    std::uint32_t cookie;     // pairs the player's peer connections
    std::uint16_t port;
    std::uint8_t unused[2];
};

// What the host reports to the matchmaking service; a client copies it from
// the session it joins.
struct sNetGameInfo {
    std::uint32_t size;  // always 48
    char sessionName[kNetNameBytes];
    std::uint8_t address[4];
    std::uint16_t port;
    std::uint32_t isPublic;
    std::uint8_t mapIndex;
    std::uint8_t gameType;
    std::uint8_t gameVariant;
    std::uint8_t maxPlayers;
    std::uint8_t teamBalancing;
    std::uint8_t friendlyFire;
};
constexpr std::uint32_t kNetGameInfoSize = 48;

// The game's settings for hosting or joining.
struct sNetGameSettings {
    const char* playerName = nullptr;
    std::uint8_t isPublic = 0;
    std::uint8_t address[4] = {};
    std::uint16_t port = 0;
    const char* sessionName = nullptr;
    std::uint8_t mapIndex = 0;
    std::uint8_t gameType = 0;
    std::uint8_t gameVariant = 0;
    std::uint8_t maxPlayers = 0;
    std::uint8_t teamBalancing = 0;
    std::uint8_t friendlyFire = 0;
};

// One listed session (60 bytes on the console).
struct ServerRecord {
    std::uint32_t size = 60;
    std::uint8_t publicAddress[4] = {};
    std::uint16_t publicQueryPort = 0;
    std::uint8_t privateAddress[4] = {};
    std::uint16_t privateQueryPort = 0;
    char hostName[kNetNameBytes] = {};
    std::uint8_t mapIndex = 0;
    std::uint8_t playerCount = 0;
    std::uint8_t maxPlayers = 0;
    std::uint8_t gameType = 0;
    std::uint8_t gameVariant = 0;
    std::uint8_t teamBalancing = 0;
    std::uint8_t friendlyFire = 0;
    std::int32_t averagePing = 0;
    std::uint8_t versionMatch = 0;
    std::uint8_t versionPad[3] = {};
    std::uint8_t natClass = 0;
    std::uint8_t natPad[3] = {};
};
// The record's size is part of the interface: a caller's byte count over 60
// is its capacity (32768 bytes hold 546).
constexpr std::uint32_t kServerRecordBytes = 60;
static_assert(sizeof(ServerRecord) == kServerRecordBytes);
static_assert(offsetof(ServerRecord, natClass) == 56);

// The filter of a session search; -1 means any.
struct BrowseFilter {
    std::int32_t gameType = -1;
    std::int32_t mapIndex = -1;
    std::int32_t maxPlayers = -1;
    std::int32_t minPlayers = -1;
    std::int32_t gameVariant = -1;
    std::int32_t teamBalancing = -1;
    std::int32_t friendlyFire = -1;
    char hostNamePrefix[16] = {};
    std::int32_t includeFull = 1;
};

// Copies a name from outside into a record field: it ends at the field's
// last byte at the latest, and control bytes become '?'.
void CopyNetName(char (&to)[kNetNameBytes], const char* from, int fromBytes);
