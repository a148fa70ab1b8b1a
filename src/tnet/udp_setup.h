#pragma once
// The set-up exchange of the UDP network game: the datagrams that make and
// end connections, beside the packets. Their first byte, 0xE5, is one no
// packet has (a packet starts with 0x00 or 0x40). Layout: tag, kind,
// version 1, then the kind's fields (numbers most significant byte first);
// each kind has one exact length.

#include <cstdint>

constexpr std::uint8_t kUdpSetupTag = 0xE5;
constexpr std::uint8_t kUdpSetupVersion = 1;

enum eUdpSetupKind : std::uint8_t {
    eSetupConnect = 1,      // client to host: cookie (4)
    eSetupAccept = 2,       // host to client: the player index given (1)
    eSetupReject = 3,       // host to client: reason (1): 0 full, 1 refused address
    eSetupPeerHello = 4,    // joining client to a peer: its index (1), its cookie (4)
    eSetupPeerWelcome = 5,  // the peer's answer: its index (1), its cookie (4)
    eSetupBye = 6,          // either side: the connection is closed
};

struct sUdpSetup {
    std::uint8_t kind = 0;
    std::uint8_t index = 0;
    std::uint8_t reason = 0;
    std::uint32_t cookie = 0;
};

constexpr std::uint32_t kUdpSetupMaxBytes = 8;

bool IsUdpSetup(const std::uint8_t* bytes, std::uint32_t length);
// The bytes written (at most kUdpSetupMaxBytes), 0 for an unknown kind.
std::uint32_t WriteUdpSetup(const sUdpSetup& message, std::uint8_t* out);
// False for anything but a known kind of the right length and version;
// an index of 16 or more is refused too.
bool ReadUdpSetup(const std::uint8_t* bytes, std::uint32_t length, sUdpSetup& out);
