/*
 * Converts set-up messages between sUdpSetup and their bytes on the wire. UdpSetupLength decides
 * which kinds exist and how long they are, for writing and reading alike, while HasIndex, HasToken
 * and HasCookie decide which fields a kind carries. A new kind has to be entered in the length
 * table and in each of those three that applies, or its fields are left out.
 */
#include "platform/netstack/udp_setup.h"

namespace {

void PutU64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint64_t GetU64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
    return v;
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

bool HasIndex(std::uint8_t kind) { return kind == eSetupAccept || kind == eSetupPeerHello || kind == eSetupPeerWelcome; }
bool HasToken(std::uint8_t kind) { return kind == eSetupConnect || kind == eSetupChallenge; }
bool HasCookie(std::uint8_t kind) { return kind == eSetupPeerHello || kind == eSetupPeerWelcome; }

}  // namespace

bool IsUdpSetup(const std::uint8_t* bytes, std::uint32_t length) { return bytes && length > 0 && bytes[0] == kUdpSetupTag; }

// The lengths follow from the fields: 4 bytes of header and 8 of secret make 12, a cookie of 4
// makes 16, a token of 8 makes 20.
std::uint32_t UdpSetupLength(std::uint8_t kind) {
    switch (kind) {
        case eSetupConnect:
        case eSetupChallenge:
            return 20;
        case eSetupPeerHello:
        case eSetupPeerWelcome:
            return 16;
        case eSetupAccept:
        case eSetupReject:
        case eSetupBye:
            return 12;
        default:
            return 0;
    }
}

std::uint32_t WriteUdpSetup(const sUdpSetup& m, std::uint8_t* out) {
    std::uint32_t length = UdpSetupLength(m.kind);
    // An unknown kind leaves out untouched; for the others the caller must provide the full
    // length.
    if (!length) return 0;
    out[0] = kUdpSetupTag;
    out[1] = m.kind;
    out[2] = kUdpSetupVersion;
    out[3] = HasIndex(m.kind) ? m.index : m.kind == eSetupReject ? m.reason : 0;
    PutU64(out + kUdpSetupSecretAt, m.secret);
    if (HasToken(m.kind)) PutU64(out + kUdpSetupTokenAt, m.token);
    // The cookie starts at byte 12, where other kinds have their token, so no kind can carry both
    // in this layout.
    if (HasCookie(m.kind)) PutU32(out + 12, m.cookie);
    return length;
}

bool ReadUdpSetup(const std::uint8_t* bytes, std::uint32_t length, sUdpSetup& out) {
    // Ensures that the kind, version and byte 3 are there before they are read.
    if (!IsUdpSetup(bytes, length) || length < 4) return false;
    std::uint8_t kind = bytes[1];
    if (UdpSetupLength(kind) == 0 || length != UdpSetupLength(kind) || bytes[2] != kUdpSetupVersion) return false;
    sUdpSetup m;
    m.kind = kind;
    m.secret = GetU64(bytes + kUdpSetupSecretAt);
    if (m.secret == 0) return false;
    if (HasIndex(kind)) {
        m.index = bytes[3];
        if (m.index >= kUdpMaxIndex) return false;
    } else if (kind == eSetupReject) {
        m.reason = bytes[3];
    } else if (bytes[3] != 0) {
        return false;
    }
    if (HasToken(kind)) m.token = GetU64(bytes + kUdpSetupTokenAt);
    if (HasCookie(kind)) m.cookie = GetU32(bytes + 12);
    // Assigned only after every check, so a refused datagram leaves the caller's message as it
    // was.
    out = m;
    return true;
}
