#pragma once
// The set-up exchange of the UDP network game: the datagrams that make and
// end connections, beside the packets. Their first byte, 0xE5, is one no
// packet has (a packet starts with 0x00 or 0x40). Layout: tag, kind,
// version, one byte of the kind's (an index, a reason, else 0), the
// connection's secret (8), then the kind's fields; numbers most
// significant byte first; each kind has one exact length. docs/formats.md
// describes the exchange.

#include <cstdint>

constexpr std::uint8_t kUdpSetupTag = 0xE5;
constexpr std::uint8_t kUdpSetupVersion = 2;
// Indices (players, connection slots) run below this.
constexpr std::uint8_t kUdpMaxIndex = 16;

enum eUdpSetupKind : std::uint8_t {
    eSetupConnect = 1,      // client to host: secret, the host's token (0: none yet)
    eSetupAccept = 2,       // host to client: the player index given, the secret echoed
    eSetupReject = 3,       // host to client: reason, the secret echoed
    eSetupPeerHello = 4,    // joining client to a peer: its index, the link's secret, its cookie
    eSetupPeerWelcome = 5,  // the peer's answer: its index, the secret echoed, its cookie
    eSetupBye = 6,          // either side: the connection's secret; the connection is closed
    eSetupChallenge = 7,    // host to an unverified client: the secret echoed, a token to send back
};

// The reject's reason byte.
enum eUdpRejectReason : std::uint8_t {
    eRejectFull = 0,     // no slot, or too many set-ups under way
    eRejectBlocked = 1,  // the host refuses the address
};

struct sUdpSetup {
    std::uint8_t kind = 0;
    std::uint8_t index = 0;   // accept, peer hello, peer welcome
    std::uint8_t reason = 0;  // reject
    std::uint64_t secret = 0;
    std::uint64_t token = 0;   // connect, challenge
    std::uint32_t cookie = 0;  // peer hello, peer welcome
};

constexpr std::uint32_t kUdpSetupMaxBytes = 20;
// Where the secret and then the token lie in every kind that has them.
constexpr std::uint32_t kUdpSetupSecretAt = 4;
constexpr std::uint32_t kUdpSetupTokenAt = 12;

bool IsUdpSetup(const std::uint8_t* bytes, std::uint32_t length);
// The exact length of a kind, 0 for an unknown one.
std::uint32_t UdpSetupLength(std::uint8_t kind);
// The bytes written (at most kUdpSetupMaxBytes), 0 for an unknown kind.
std::uint32_t WriteUdpSetup(const sUdpSetup& message, std::uint8_t* out);
// False for anything but a known kind of the right length and version, a
// secret of 0, an index of 16 or more, or a byte 3 that is not 0 where the
// kind has none.
bool ReadUdpSetup(const std::uint8_t* bytes, std::uint32_t length, sUdpSetup& out);
