/*
 * Turns matchmaking messages into datagram bytes and back, and checks the proof tag that ends
 * signed requests. MmWrite picks the prefix from the kind, adds version and kind, lets WriteBody
 * put the fields through a cWriter and appends the tag last. MmRead walks the same layout with
 * ReadBody and a cReader, and hands out a message only when the whole datagram was used up.
 * WriteBody and ReadBody have to list the same fields in the same order, so a change to one needs
 * its twin in the other. MmRead does not check the tag; that is MmVerify's job, on the same bytes.
 */
#include "platform/matchmaking/mm_wire.h"

#include <cstring>

namespace {

enum class Prefix { Service, Query, Negotiation };

// Kinds not named here fall to Service, unknown ones too, so both callers test KnownKind first.
// MmRead compares the result with the prefix it found, which refuses a known kind sent under
// another prefix.
Prefix PrefixOf(std::uint8_t kind) {
    switch (kind) {
        case eMmRegisterAck:
        case eMmNatCookie:
        case eMmLanQuery:
            return Prefix::Query;
        case eMmNegotiatePeer:
        case eMmNegotiateChallenge:
            return Prefix::Negotiation;
        default:
            return Prefix::Service;
    }
}

// Relies on the kinds being numbered from 1 to 17 without gaps. A kind added after the last one is
// refused in both directions until this bound moves.
bool KnownKind(std::uint8_t kind) { return kind >= eMmRegister && kind <= eMmNegotiateChallenge; }

// In these bodies the name is the first field. They are the four signed kinds plus
// eMmAvailableRequest, which carries a name but no tag.
bool HasName(std::uint8_t kind) {
    return kind == eMmRegister || kind == eMmUnregister || kind == eMmListRequest || kind == eMmNatCookieRequest ||
           kind == eMmAvailableRequest;
}

// Appends to the caller's buffer and latches the first failure: after it, later writes do nothing.
// WriteBody can therefore run straight through, and MmWrite asks ok() at the end.
class cWriter {
public:
    cWriter(std::uint8_t* out, std::uint32_t capacity) : m_out(out), m_capacity(capacity) {}
    void bytes(const void* data, std::uint32_t n) {
        // m_length never exceeds m_capacity, so this subtraction cannot wrap; testing m_length + n
        // against the capacity could, for a large n.
        if (!m_ok || n > m_capacity - m_length) {
            m_ok = false;
            return;
        }
        std::memcpy(m_out + m_length, data, n);
        m_length += n;
    }
    void u8(std::uint8_t v) { bytes(&v, 1); }
    void u16(std::uint16_t v) {
        std::uint8_t b[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
        bytes(b, 2);
    }
    void u32(std::uint32_t v) {
        std::uint8_t b[4];
        // The shifts run 24, 16, 8, 0, so 0x01020304 goes out as 01 02 03 04 whatever the host's
        // byte order.
        for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        bytes(b, 4);
    }
    void u64(std::uint64_t v) {
        std::uint8_t b[8];
        for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
        bytes(b, 8);
    }
    void address(const sUdpAddress& a) {
        bytes(a.address, 4);
        u16(a.port);
    }
    void text(const char* t, std::uint32_t most) {
        // Looks at no more than the field's own size, so a field filled without a terminator is
        // not read past its end.
        std::uint32_t n = static_cast<std::uint32_t>(strnlen(t, most));
        // The length travels in one byte, so longer text is cut here instead of failing the write.
        if (n > 255) n = 255;
        u8(static_cast<std::uint8_t>(n));
        bytes(t, n);
    }
    bool ok() const { return m_ok; }
    std::uint32_t length() const { return m_length; }

private:
    std::uint8_t* m_out;
    std::uint32_t m_capacity;
    std::uint32_t m_length = 0;
    bool m_ok = true;
};

// Counterpart of cWriter with the same latch. After a failed read the numbers returned are only
// fillers, so a message counts for nothing until ok() has been asked.
class cReader {
public:
    cReader(const std::uint8_t* in, std::uint32_t length) : m_in(in), m_length(length) {}
    bool bytes(void* to, std::uint32_t n) {
        if (!m_ok || n > m_length - m_at) return m_ok = false;
        std::memcpy(to, m_in + m_at, n);
        m_at += n;
        return true;
    }
    std::uint8_t u8() {
        std::uint8_t v = 0;
        bytes(&v, 1);
        return v;
    }
    std::uint16_t u16() {
        std::uint8_t b[2] = {};
        bytes(b, 2);
        return static_cast<std::uint16_t>(b[0] << 8 | b[1]);
    }
    std::uint32_t u32() {
        std::uint8_t b[4] = {};
        bytes(b, 4);
        return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
               static_cast<std::uint32_t>(b[2]) << 8 | b[3];
    }
    std::uint64_t u64() {
        // The high half is read in its own statement because the order of two reads inside one
        // expression is not fixed by the language.
        std::uint64_t hi = u32();
        return hi << 32 | u32();
    }
    void address(sUdpAddress& a) {
        bytes(a.address, 4);
        a.port = u16();
    }
    // A text of at most capacity - 1 bytes; a longer one fails the read.
    void text(char* to, std::uint32_t capacity) {
        std::uint32_t n = u8();
        // The extra byte is the terminator's: a 33-byte field takes n = 32, since 33 > 33 is
        // false, and fails at n = 33.
        if (n + 1 > capacity) {
            m_ok = false;
            return;
        }
        if (!bytes(to, n)) return;
        to[n] = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            auto c = static_cast<unsigned char>(to[i]);
            // A zero byte inside the text becomes '?' too, so the string ends at n and not
            // earlier.
            if (c < 0x20 || c == 0x7F) to[i] = '?';
        }
    }
    void fail() { m_ok = false; }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_length; }
    std::uint32_t at() const { return m_at; }

private:
    const std::uint8_t* m_in;
    std::uint32_t m_length;
    std::uint32_t m_at = 0;
    bool m_ok = true;
};

// A key that held control bytes fails as well, because text() has turned them into '?' by the time
// it gets here.
bool IsKeyName(const char* key) {
    if (!*key) return false;
    for (const char* p = key; *p; ++p) {
        char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// The pairs come last in these bodies, after the fixed fields, as a count byte and then key and
// value in turn.
bool HasPairs(std::uint8_t kind) { return kind == eMmRegister || kind == eMmListEntry || kind == eMmLanInfo; }

// Expects pairCount between 0 and kMmMaxPairs, which MmWrite checks beforehand; the loop at the
// end would otherwise run outside pairs.
void WriteBody(cWriter& w, const sMmMessage& m) {
    if (HasName(m.kind)) w.text(m.gameName, sizeof m.gameName);
    switch (m.kind) {
        case eMmRegister:
            w.u32(m.id);
            w.u8(m.flags);
            w.address(m.privateAddress);
            w.u64(m.secret);
            w.u64(m.token);
            break;
        case eMmUnregister:
            w.u32(m.id);
            w.u64(m.secret);
            break;
        case eMmRegisterAck:
            w.u32(m.id);
            w.u8(m.status);
            w.u64(m.token);
            break;
        case eMmNatCookie:
            w.u32(m.cookie);
            w.address(m.publicAddress);
            break;
        case eMmListRequest:
            w.u32(m.id);
            w.u64(m.token);
            w.text(m.filter, sizeof m.filter);
            break;
        case eMmListChallenge:
            w.u32(m.id);
            w.u64(m.token);
            break;
        case eMmListEntry:
            w.u32(m.id);
            w.u8(m.flags);
            w.address(m.publicAddress);
            w.address(m.privateAddress);
            break;
        case eMmListEnd:
            w.u32(m.id);
            w.u8(m.status);
            w.u16(m.count);
            w.address(m.publicAddress);
            break;
        case eMmNatCookieRequest:
            w.address(m.publicAddress);
            w.u32(m.cookie);
            break;
        case eMmNegotiateInit:
            // Padded to the answers' size: the service never sends more than it got.
            w.u32(m.cookie);
            w.u8(m.role);
            w.u64(m.token);
            // These four bytes bring the datagram to 4 + 4 + 1 + 8 + 4 = 21 bytes. A challenge
            // takes 8 + 4 + 1 + 8 = 21 with its longer prefix, a peer answer 8 + 4 + 1 + 6 = 19.
            w.u32(0);
            break;
        case eMmNegotiateChallenge:
            w.u32(m.cookie);
            w.u8(m.role);
            w.u64(m.token);
            break;
        case eMmNegotiatePeer:
            w.u32(m.cookie);
            w.u8(m.role);
            w.address(m.publicAddress);
            break;
        case eMmAvailableRequest:
            w.u32(0);
            break;
        case eMmAvailableAnswer:
            w.u8(m.status);
            break;
        case eMmLanQuery:
        case eMmLanChallenge:
            // One layout serves both, so a challenge is exactly as long as the query it answers: 4
            // + 8 + 8 = 20 bytes.
            w.u64(m.nonce);
            w.u64(m.token);
            break;
        case eMmLanInfo:
            w.u64(m.nonce);
            w.address(m.privateAddress);
            break;
        default:
            break;
    }
    if (HasPairs(m.kind)) {
        w.u8(static_cast<std::uint8_t>(m.pairCount));
        for (int i = 0; i < m.pairCount; ++i) {
            w.text(m.pairs[i].key, sizeof m.pairs[i].key);
            w.text(m.pairs[i].value, sizeof m.pairs[i].value);
        }
    }
}

// Fields the kind does not carry keep their defaults. Some values fail the read although their
// bytes are all there: an empty game name, an owner secret of 0, a role above 1, a zero token in a
// list or negotiation challenge, a zero nonce in a LAN query or challenge.
void ReadBody(cReader& r, sMmMessage& m) {
    if (HasName(m.kind)) {
        r.text(m.gameName, sizeof m.gameName);
        if (r.ok() && !m.gameName[0]) r.fail();
    }
    switch (m.kind) {
        case eMmRegister:
            m.id = r.u32();
            m.flags = r.u8();
            r.address(m.privateAddress);
            m.secret = r.u64();
            m.token = r.u64();
            if (m.secret == 0) r.fail();
            break;
        case eMmUnregister:
            m.id = r.u32();
            m.secret = r.u64();
            if (m.secret == 0) r.fail();
            break;
        case eMmRegisterAck:
            m.id = r.u32();
            m.status = r.u8();
            m.token = r.u64();
            break;
        case eMmNatCookie:
            m.cookie = r.u32();
            r.address(m.publicAddress);
            break;
        case eMmListRequest:
            m.id = r.u32();
            m.token = r.u64();
            r.text(m.filter, sizeof m.filter);
            break;
        case eMmListChallenge:
            m.id = r.u32();
            m.token = r.u64();
            if (m.token == 0) r.fail();
            break;
        case eMmListEntry:
            m.id = r.u32();
            m.flags = r.u8();
            r.address(m.publicAddress);
            r.address(m.privateAddress);
            break;
        case eMmListEnd:
            m.id = r.u32();
            m.status = r.u8();
            m.count = r.u16();
            r.address(m.publicAddress);
            break;
        case eMmNatCookieRequest:
            r.address(m.publicAddress);
            m.cookie = r.u32();
            break;
        case eMmNegotiateInit:
            m.cookie = r.u32();
            m.role = r.u8();
            m.token = r.u64();
            if (m.role > 1 || r.u32() != 0) r.fail();
            break;
        case eMmNegotiateChallenge:
            m.cookie = r.u32();
            m.role = r.u8();
            m.token = r.u64();
            if (m.role > 1 || m.token == 0) r.fail();
            break;
        case eMmNegotiatePeer:
            m.cookie = r.u32();
            m.role = r.u8();
            if (m.role > 1) r.fail();
            // A port of 0 is let through here; NNProcessData turns it into nr_failed.
            r.address(m.publicAddress);
            break;
        case eMmAvailableRequest:
            if (r.u32() != 0) r.fail();
            break;
        case eMmAvailableAnswer:
            m.status = r.u8();
            break;
        case eMmLanQuery:
        case eMmLanChallenge:
            m.nonce = r.u64();
            m.token = r.u64();
            if (m.nonce == 0) r.fail();
            break;
        case eMmLanInfo:
            m.nonce = r.u64();
            r.address(m.privateAddress);
            break;
        default:
            r.fail();
            break;
    }
    if (HasPairs(m.kind) && r.ok()) {
        int n = r.u8();
        // The count byte comes from the datagram and can be as high as 255, so it is bounded
        // before it is used to index pairs.
        if (n > kMmMaxPairs) {
            r.fail();
            return;
        }
        m.pairCount = n;
        for (int i = 0; i < n && r.ok(); ++i) {
            r.text(m.pairs[i].key, sizeof m.pairs[i].key);
            r.text(m.pairs[i].value, sizeof m.pairs[i].value);
            if (r.ok() && !IsKeyName(m.pairs[i].key)) r.fail();
        }
    }
}

}  // namespace

bool MmKindIsSigned(std::uint8_t kind) {
    return kind == eMmRegister || kind == eMmUnregister || kind == eMmListRequest || kind == eMmNatCookieRequest;
}

// On failure the buffer may already hold part of the message; only the returned length says what
// counts. A legal pair count can still be too much: 16 pairs with 23-character keys and
// 63-character values need 16 * (24 + 64) = 1408 bytes, more than kMmMaxDatagram, and give 0.
std::uint32_t MmWrite(const sMmMessage& m, const sMmProofKey* key, std::uint8_t* out, std::uint32_t capacity) {
    if (!KnownKind(m.kind) || !out) return 0;
    bool signedKind = MmKindIsSigned(m.kind);
    if (signedKind && (!key || !key->valid)) return 0;
    if (m.pairCount < 0 || m.pairCount > kMmMaxPairs) return 0;
    // Cut to the limit MmRead enforces, so a larger buffer cannot lead to a datagram the other
    // side refuses for its length.
    cWriter w(out, capacity > kMmMaxDatagram ? kMmMaxDatagram : capacity);
    switch (PrefixOf(m.kind)) {
        case Prefix::Service:
            w.u8('M');
            w.u8('M');
            break;
        case Prefix::Query:
            w.bytes(kMmQueryMagic, 2);
            break;
        case Prefix::Negotiation:
            w.bytes(kMmNegotiationMagic, 6);
            break;
    }
    w.u8(kMmVersion);
    w.u8(m.kind);
    WriteBody(w, m);
    // The tag covers prefix, version, kind and body, so it can only be computed once they are all
    // in the buffer.
    if (signedKind && w.ok()) w.u64(MmProofTag(*key, out, w.length()));
    return w.ok() ? w.length() : 0;
}

bool MmRead(const std::uint8_t* bytes, std::uint32_t length, sMmMessage& out) {
    // Four bytes hold a two-byte prefix, version and kind, which keeps bytes[at + 1] in range
    // below. The negotiation branch asks for 8 for the same reason.
    if (!bytes || length < 4 || length > kMmMaxDatagram) return false;
    std::uint32_t at = 0;
    Prefix prefix;
    if (bytes[0] == 'M' && bytes[1] == 'M') {
        prefix = Prefix::Service;
        at = 2;
    } else if (bytes[0] == kMmQueryMagic[0] && bytes[1] == kMmQueryMagic[1]) {
        prefix = Prefix::Query;
        at = 2;
    } else if (length >= 8 && std::memcmp(bytes, kMmNegotiationMagic, 6) == 0) {
        prefix = Prefix::Negotiation;
        at = 6;
    } else {
        return false;
    }
    if (bytes[at] != kMmVersion) return false;
    std::uint8_t kind = bytes[at + 1];
    if (!KnownKind(kind) || PrefixOf(kind) != prefix) return false;
    std::uint32_t bodyEnd = length;
    if (MmKindIsSigned(kind)) {
        // Keeps the body length passed to the reader from wrapping below zero: with at = 2 a
        // signed datagram needs at least 12 bytes.
        if (length < at + 2 + 8) return false;
        bodyEnd = length - 8;
    }
    sMmMessage m;
    m.kind = kind;
    cReader r(bytes + at + 2, bodyEnd - at - 2);
    ReadBody(r, m);
    // Leftover bytes refuse the datagram just as missing ones do. The caller's message is assigned
    // only after this test, so a failed read leaves it as it was.
    if (!r.ok() || !r.atEnd()) return false;
    out = m;
    return true;
}

// Works on the raw bytes without parsing them. The shortest length is a 4-byte header plus the
// 8-byte tag; the tag is rebuilt most significant byte first, as cWriter put it, and compared with
// one computed over everything before it.
bool MmVerify(const std::uint8_t* bytes, std::uint32_t length, const sMmProofKey& key) {
    if (!key.valid || !bytes || length < 12) return false;
    std::uint64_t tag = 0;
    for (int i = 0; i < 8; ++i) tag = tag << 8 | bytes[length - 8 + static_cast<std::uint32_t>(i)];
    return MmProofTag(key, bytes, length - 8) == tag;
}

// With duplicate keys the first one wins. The result points into the message and lasts no longer
// than it does.
const char* MmFindValue(const sMmMessage& m, const char* key) {
    for (int i = 0; i < m.pairCount && i < kMmMaxPairs; ++i) {
        if (std::strcmp(m.pairs[i].key, key) == 0) return m.pairs[i].value;
    }
    return nullptr;
}

// Neither duplicates nor the key's characters are checked here. A key that IsKeyName refuses makes
// the receiver's MmRead drop the whole message.
bool MmAddPair(sMmMessage& m, const char* key, const char* value) {
    if (m.pairCount >= kMmMaxPairs) return false;
    MmCopyText(m.pairs[m.pairCount].key, sizeof m.pairs[m.pairCount].key, key);
    MmCopyText(m.pairs[m.pairCount].value, sizeof m.pairs[m.pairCount].value, value);
    ++m.pairCount;
    return true;
}
