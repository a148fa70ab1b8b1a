/*
 * Turns set-up messages into datagrams and back. LengthOf is the shared rule: the writer takes its
 * size from it and the reader demands exactly that size, so a change to a kind's layout must be
 * made there and in both switches.
 */
#include "tnet/udp_setup.h"

#include "tnet/player_mask.h"

namespace {

// Counts the three leading bytes (tag, kind, version): a connect is 3 + 4 = 7 and a hello 3 + 1 +
// 4 = 8. Zero marks an unknown kind.
std::uint32_t LengthOf(std::uint8_t kind) {
    switch (kind) {
        case eSetupConnect:
            return 7;
        case eSetupAccept:
        case eSetupReject:
            return 4;
        case eSetupPeerHello:
        case eSetupPeerWelcome:
            return 8;
        case eSetupBye:
            return 3;
        default:
            return 0;
    }
}

// The top byte goes first whatever the machine's byte order: 2000 becomes 00 00 07 D0.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace

bool IsUdpSetup(const std::uint8_t* bytes, std::uint32_t length) { return bytes && length > 0 && bytes[0] == kUdpSetupTag; }

// The caller's buffer must hold kUdpSetupMaxBytes; nothing is written for an unknown kind.
std::uint32_t WriteUdpSetup(const sUdpSetup& m, std::uint8_t* out) {
    std::uint32_t length = LengthOf(m.kind);
    if (!length) return 0;
    out[0] = kUdpSetupTag;
    out[1] = m.kind;
    out[2] = kUdpSetupVersion;
    switch (m.kind) {
        case eSetupConnect:
            PutU32(out + 3, m.cookie);
            break;
        case eSetupAccept:
            out[3] = m.index;
            break;
        case eSetupReject:
            out[3] = m.reason;
            break;
        case eSetupPeerHello:
        case eSetupPeerWelcome:
            out[3] = m.index;
            PutU32(out + 4, m.cookie);
            break;
        default:
            break;
    }
    return length;
}

bool ReadUdpSetup(const std::uint8_t* bytes, std::uint32_t length, sUdpSetup& out) {
    if (!IsUdpSetup(bytes, length) || length < 3) return false;
    std::uint8_t kind = bytes[1];
    // The exact length makes the fixed offsets below safe to read.
    if (LengthOf(kind) == 0 || length != LengthOf(kind) || bytes[2] != kUdpSetupVersion) return false;
    sUdpSetup m;
    m.kind = kind;
    switch (kind) {
        case eSetupConnect:
            m.cookie = GetU32(bytes + 3);
            break;
        case eSetupAccept:
            m.index = bytes[3];
            if (!IsPlayerIndex(m.index)) return false;
            break;
        case eSetupReject:
            m.reason = bytes[3];
            break;
        case eSetupPeerHello:
        case eSetupPeerWelcome:
            m.index = bytes[3];
            m.cookie = GetU32(bytes + 4);
            if (!IsPlayerIndex(m.index)) return false;
            break;
        default:
            break;
    }
    // Assigned only on success, so a refused datagram leaves the caller's message untouched.
    out = m;
    return true;
}
