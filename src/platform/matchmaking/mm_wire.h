#pragma once
// The datagrams of the matchmaking service and of LAN queries (formats.md,
// "Matchmaking service protocol"). Each starts with a prefix that says
// which socket reads it: "MM" for the service's socket and a browser's,
// FE FD for what reaches a reporting console's game socket (the reporting
// part reads it), the negotiation magic for what the negotiation reads.
// Then the version, the kind and the kind's fields: numbers most
// significant byte first, texts a length byte and their bytes. Requests
// that need the secret key end in an 8-byte proof tag. The service takes
// no state for, and sends no more than it got to, an address it has not
// heard back from: registrations, lists and negotiations first echo a
// token of the service's (0 until it gave one).

#include "platform/matchmaking/mm_kit.h"

#include <cstdint>

constexpr std::uint8_t kMmVersion = 2;
constexpr std::uint8_t kMmQueryMagic[2] = {0xFE, 0xFD};
constexpr std::uint8_t kMmNegotiationMagic[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
constexpr std::uint32_t kMmMaxDatagram = 1400;

enum eMmKind : std::uint8_t {
    eMmRegister = 1,           // host to service: owner secret, token, keys, proof
    eMmUnregister = 2,         // host to service: owner secret, proof
    eMmRegisterAck = 3,        // service to host (FE FD): status, token (not 0: register again with it)
    eMmNatCookie = 4,          // service to host (FE FD): a joiner's cookie
    eMmListRequest = 5,        // browser to service: token, filter, proof
    eMmListEntry = 6,          // service to browser: one session
    eMmListEnd = 7,            // service to browser: count, status, the browser's own address
    eMmNatCookieRequest = 8,   // browser to service: host, cookie, proof
    eMmNegotiateInit = 9,      // game socket to service: cookie, role, token
    eMmNegotiatePeer = 10,     // service to game socket (magic): cookie, the receiver's role, the peer's address
    eMmAvailableRequest = 11,  // to service: game name
    eMmAvailableAnswer = 12,   // service to asker: the answer
    eMmLanQuery = 13,          // browser to game socket (FE FD): nonce, token (0: none yet)
    eMmLanChallenge = 14,      // reporter to browser: nonce, token
    eMmLanInfo = 15,           // reporter to browser: nonce, private address, keys
    eMmListChallenge = 16,     // service to browser: request id, token to list with
    eMmNegotiateChallenge = 17,  // service to game socket (magic): cookie, role, token to negotiate with
};

enum eMmStatus : std::uint8_t {
    eMmStatusOk = 0,
    eMmStatusBadProof = 1,   // unknown game or wrong key
    eMmStatusBadFilter = 2,  // filter refused
    eMmStatusFull = 3,       // no room for another session
};

constexpr int kMmMaxPairs = 16;
constexpr int kMmKeyBytes = 24;
constexpr int kMmValueBytes = 64;
constexpr int kMmGameNameBytes = 33;
constexpr int kMmFilterBytes = 256;

struct sMmPair {
    char key[kMmKeyBytes] = {};
    char value[kMmValueBytes] = {};
};

struct sMmMessage {
    std::uint8_t kind = 0;
    char gameName[kMmGameNameBytes] = {};  // register, unregister, list and cookie requests, availability
    std::uint32_t id = 0;                  // session instance or request id
    std::uint8_t flags = 0;                // register: 1 public, 2 negotiation; entry: 1 private address, 2 direct
    std::uint8_t status = 0;               // acks and list ends; the availability answer
    sUdpAddress publicAddress;             // entries, cookie request (the host), list end (the browser's own)
    sUdpAddress privateAddress;            // register, entries, LAN info
    std::uint32_t cookie = 0;
    std::uint8_t role = 0;
    std::uint64_t nonce = 0;
    std::uint64_t token = 0;               // register, its ack, list request, negotiation, LAN; 0: none
    std::uint64_t secret = 0;              // register, unregister: the listing's owner (never 0)
    std::uint16_t count = 0;
    char filter[kMmFilterBytes] = {};
    int pairCount = 0;
    sMmPair pairs[kMmMaxPairs];
};

// True for the kinds that end in a proof tag.
bool MmKindIsSigned(std::uint8_t kind);
// The bytes written, 0 when the message does not fit or a signed kind has
// no valid key.
std::uint32_t MmWrite(const sMmMessage& message, const sMmProofKey* key, std::uint8_t* out, std::uint32_t capacity);
// False for anything that is not exactly one well-formed message. Texts
// read with control bytes replaced by '?'; key names are letters, digits
// and '_' only.
bool MmRead(const std::uint8_t* bytes, std::uint32_t length, sMmMessage& out);
// A signed message's tag checks under the key.
bool MmVerify(const std::uint8_t* bytes, std::uint32_t length, const sMmProofKey& key);
// The value of a key among the pairs, or null.
const char* MmFindValue(const sMmMessage& message, const char* key);
bool MmAddPair(sMmMessage& message, const char* key, const char* value);
