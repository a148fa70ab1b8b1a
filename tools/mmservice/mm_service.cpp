/*
 * Keeps a table of hosted sessions and a table of half-finished negotiations, and answers
 * matchmaking datagrams about them over one UDP socket. pump drains the socket into receive, which
 * parses, checks the proof on signed kinds and hands over to one handler per request kind; expire
 * then drops what has been silent too long. Registering, listing and negotiating first go through
 * heardBack, which makes the sender repeat its request with a token sent to its address. open must
 * succeed before pump has anything to serve, and close empties both tables.
 */
#include "mmservice/mm_service.h"

#include "platform/netstack/udp_setup_token.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

void Dotted(const sUdpAddress& a, char (&out)[24]) {
    std::snprintf(out, sizeof out, "%u.%u.%u.%u:%u", a.address[0], a.address[1], a.address[2], a.address[3], a.port);
}

// The number of the current token period. It goes into each token, which ties the token to a
// stretch of time without the service storing it.
std::uint32_t Period() { return MmNowMs() / cMmService::kTokenPeriodMs; }

// What a request's token is made over besides the address: the listing's
// secret, the list's id, the negotiation's cookie and role; the kind
// apart, so no token of one serves another.
std::uint64_t TokenSecret(const sMmMessage& m) {
    const std::uint64_t kind = std::uint64_t{m.kind} << 56;
    switch (m.kind) {
        case eMmRegister:
            return m.secret ^ kind;
        case eMmListRequest:
            return m.id ^ kind;
        case eMmNegotiateInit:
            // The cookie sits in the low bits and the role starts at bit 32: cookie 5 with role 1
            // gives 0x100000005 before the kind is mixed into the top byte.
            return (std::uint64_t{m.cookie} | std::uint64_t{m.role} << 32) ^ kind;
        default:
            return 0;
    }
}

bool SameHost(const sUdpAddress& a, const sUdpAddress& b) { return std::memcmp(a.address, b.address, 4) == 0; }

}  // namespace

std::uint64_t cMmService::tokenFor(const sUdpAddress& from, const sMmMessage& m) {
    const std::uint64_t secret = TokenSecret(m);
    // Returns 0 when there is no secret to build on, which heardBack takes as having no challenge
    // to send.
    return secret ? MakeUdpSetupToken(from, secret, Period()) : 0;
}

// Returns true only when the request carries a valid token for its sender's address. A first
// request has none, so it is answered with a challenge and dropped; the sender repeats it with the
// token. An address that cannot receive the challenge never learns its token, so handlers must
// return at once on false.
bool cMmService::heardBack(const sUdpAddress& from, const sMmMessage& m, std::uint8_t challengeKind) {
    if (IsUdpSetupTokenValid(from, TokenSecret(m), m.token, Period())) return true;
    // Not heard back from: nothing kept, one answer no larger than the request.
    sMmMessage challenge;
    challenge.kind = challengeKind;
    challenge.id = m.id;
    challenge.cookie = m.cookie;
    challenge.role = m.role;
    challenge.status = eMmStatusOk;
    challenge.token = tokenFor(from, m);
    if (!challenge.token) return false;
    ++m_counters.challenges;
    send(from, challenge);
    return false;
}

int cMmService::sessionsFrom(const sUdpAddress& from) const {
    int n = 0;
    // The port is left out of the comparison, so all consoles behind one public address share the
    // same limit.
    for (const Session& s : m_sessions) n += s.used && SameHost(s.publicAddress, from);
    return n;
}

cMmService::~cMmService() { close(); }

bool cMmService::open(const sMmServiceOptions& options) {
    // Reopening starts from empty tables and a closed socket.
    close();
    if (!options.identity.valid) return false;
    m_options = options;
    // The proof key must be derived before the next line forgets the identity it is made from.
    m_proof = MmMakeProofKey(options.identity.gameName, options.identity.secretKey);
    MmForgetIdentity(m_options.identity);
    if (!m_proof.valid || !m_socket.open(options.local)) return false;
    char at[24];
    Dotted(m_socket.local(), at);
    log("mmservice: listening on %s for game %s", at, options.identity.gameName);
    return true;
}

void cMmService::close() {
    m_socket.close();
    std::memset(m_proof.bytes, 0, sizeof m_proof.bytes);
    m_proof.valid = false;
    for (Session& s : m_sessions) s = Session{};
    for (Negotiation& n : m_negotiations) n = Negotiation{};
}

int cMmService::sessionCount() const {
    int n = 0;
    for (const Session& s : m_sessions) n += s.used;
    return n;
}

void cMmService::log(const char* format, ...) {
    // Without a sink nothing is formatted. With one, a line is cut at 255 characters and passed on
    // without a newline.
    if (!m_log) return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    m_log(line, m_logContext);
}

void cMmService::pump() {
    // One byte more than the largest valid datagram, so an oversized one shows up as n >
    // kMmMaxDatagram instead of passing for a full-sized one.
    std::uint8_t buffer[kMmMaxDatagram + 1];
    sUdpAddress from;
    // Only a negative result ends the loop. A length of 0 is an empty datagram, which is counted
    // and skipped while the ones behind it are still read.
    for (int n; (n = m_socket.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
        if (n == 0 || static_cast<std::uint32_t>(n) > kMmMaxDatagram) {
            ++m_counters.datagrams;
            ++m_counters.malformed;
            continue;
        }
        receive(from, buffer, static_cast<std::uint32_t>(n));
    }
    // Runs after the socket is drained, so a renewal already waiting there refreshes its session
    // before the timeout is judged.
    expire();
}

void cMmService::send(const sUdpAddress& to, const sMmMessage& m) {
    std::uint8_t bytes[kMmMaxDatagram];
    std::uint32_t n = MmWrite(m, nullptr, bytes, sizeof bytes);
    if (n) m_socket.sendTo(to, bytes, n);
}

bool cMmService::proven(const sMmMessage& m, const std::uint8_t* bytes, std::uint32_t length) {
    // The name is compared first, so the signature is worked out only for requests that name this
    // game.
    if (std::strcmp(m.gameName, m_options.identity.gameName) == 0 && MmVerify(bytes, length, m_proof)) return true;
    ++m_counters.badProof;
    return false;
}

void cMmService::receive(const sUdpAddress& from, const std::uint8_t* bytes, std::uint32_t length) {
    ++m_counters.datagrams;
    sMmMessage m;
    if (!MmRead(bytes, length, m)) {
        ++m_counters.malformed;
        return;
    }
    if (MmKindIsSigned(m.kind) && !proven(m, bytes, length)) {
        // Refused, in an answer smaller than the request.
        char at[24];
        Dotted(from, at);
        log("mmservice: refused a request from %s: unknown game or wrong key", at);
        sMmMessage refusal;
        refusal.id = m.id;
        refusal.status = eMmStatusBadProof;
        // Only these two kinds are told of the refusal; other signed kinds are dropped without an
        // answer.
        if (m.kind == eMmRegister) {
            refusal.kind = eMmRegisterAck;
            send(from, refusal);
        } else if (m.kind == eMmListRequest) {
            refusal.kind = eMmListEnd;
            send(from, refusal);
        }
        return;
    }
    switch (m.kind) {
        case eMmRegister:
            onRegister(from, m);
            break;
        case eMmUnregister:
            onUnregister(from, m);
            break;
        case eMmListRequest:
            onList(from, m);
            break;
        case eMmNatCookieRequest:
            onCookie(from, m);
            break;
        case eMmNegotiateInit:
            onNegotiate(from, m);
            break;
        case eMmAvailableRequest: {
            sMmMessage answer;
            answer.kind = eMmAvailableAnswer;
            answer.status = m_options.availability;
            send(from, answer);
            break;
        }
        default:
            // A message that parses but is not a request handled above, such as an answer kind, is
            // counted as malformed.
            ++m_counters.malformed;
            break;
    }
}

void cMmService::onRegister(const sUdpAddress& from, const sMmMessage& m) {
    Session* own = nullptr;
    for (Session& s : m_sessions) {
        // At most one slot can match, because a new slot is taken only when no used one has this
        // address and port.
        if (s.used && s.publicAddress == from) own = &s;
    }
    sMmMessage ack;
    ack.kind = eMmRegisterAck;
    ack.id = m.id;
    char at[24];
    Dotted(from, at);
    // A repeat from the same address with the same secret is a renewal: it skips the token and the
    // limits and goes straight to the update below.
    if (!own || own->registration.secret != m.secret) {
        // A new listing, or another console at a listed host's address: it
        // must answer there first.
        if (!heardBack(from, m, eMmRegisterAck)) {
            // Adds 1 only when the address already had a listing under another secret. That
            // listing stays as it was until the newcomer returns a valid token.
            m_counters.notOwner += own != nullptr;
            return;
        }
        if (own) {
            log("mmservice: the console now at %s takes over its listing", at);
        } else if (sessionsFrom(from) >= kMaxSessionsPerAddress) {
            ++m_counters.perAddress;
            log("mmservice: refused a session from %s: its address lists %d already", at, kMaxSessionsPerAddress);
            ack.status = eMmStatusFull;
            send(from, ack);
            return;
        }
    }
    // A renewal or takeover reuses its own slot; otherwise the loop stops at the first free one,
    // and slot stays null when the table is full.
    Session* slot = own;
    for (int i = 0; i < kMaxSessions && !slot; ++i) {
        if (!m_sessions[i].used) slot = &m_sessions[i];
    }
    if (!slot) {
        ack.status = eMmStatusFull;
        send(from, ack);
        return;
    }
    // Must be worked out before the registration is overwritten: own and slot may be the same
    // entry, and the secrets would then compare equal. It keeps plain renewals out of the log.
    const bool fresh = slot != own || own->registration.secret != m.secret;
    slot->used = true;
    slot->publicAddress = from;
    slot->registration = m;
    slot->registration.token = 0;
    slot->lastHeard = MmNowMs();
    ++m_counters.registrations;
    if (fresh) {
        const char* name = MmFindValue(m, "hostname");
        log("mmservice: session \"%s\" registered from %s with %d keys", name ? name : "", at, m.pairCount);
    }
    send(from, ack);
}

// A session ends only if address, id and secret all match. Nothing is sent back in any case, so
// the sender cannot tell whether it worked.
void cMmService::onUnregister(const sUdpAddress& from, const sMmMessage& m) {
    for (Session& s : m_sessions) {
        if (!s.used || !(s.publicAddress == from) || s.registration.id != m.id) continue;
        if (s.registration.secret != m.secret) {
            ++m_counters.notOwner;
            continue;
        }
        char at[24];
        Dotted(from, at);
        log("mmservice: session from %s ended", at);
        s = Session{};
    }
}

void cMmService::onList(const sUdpAddress& from, const sMmMessage& m) {
    // A list is many times the request: only to an asker heard back from.
    if (!heardBack(from, m, eMmListChallenge)) return;
    sMmFilter filter;
    sMmMessage end;
    end.kind = eMmListEnd;
    end.id = m.id;
    // Tells the asker its own address as seen from here.
    end.publicAddress = from;
    if (!MmParseFilter(m.filter, filter)) {
        ++m_counters.badFilter;
        log("mmservice: refused a filter of %zu characters", std::strlen(m.filter));
        end.status = eMmStatusBadFilter;
        send(from, end);
        return;
    }
    ++m_counters.lists;
    int count = 0;
    for (const Session& s : m_sessions) {
        if (!s.used || !MmFilterMatches(filter, s.registration)) continue;
        sMmMessage entry;
        entry.kind = eMmListEntry;
        entry.id = m.id;
        entry.publicAddress = s.publicAddress;
        entry.privateAddress = s.registration.privateAddress;
        // A host that asks for negotiation is not to be reached directly; its
        // private address counts only when it is not the one seen.
        bool privateKnown = s.registration.privateAddress.port != 0 && !(s.registration.privateAddress == s.publicAddress);
        // Bit 0 marks a usable private address, bit 1 a host that can be reached directly. A host
        // with a distinct private address that asks for negotiation gets 1; one with neither gets
        // 2.
        entry.flags = static_cast<std::uint8_t>((privateKnown ? 1 : 0) | ((s.registration.flags & 2) ? 0 : 2));
        entry.pairCount = s.registration.pairCount;
        for (int i = 0; i < entry.pairCount; ++i) entry.pairs[i] = s.registration.pairs[i];
        send(from, entry);
        ++count;
    }
    end.count = static_cast<std::uint16_t>(count);
    char at[24];
    Dotted(from, at);
    log("mmservice: listed %d sessions for %s", count, at);
    // Sent even when nothing matched. Entries travel as separate datagrams that may be lost, and
    // the count here says how many were sent.
    send(from, end);
}

// Here m.publicAddress names the wanted host. The cookie goes to that host, not back to the asker,
// and carries the asker's address so the host knows who wants to negotiate. If no session has that
// address, nothing is sent.
void cMmService::onCookie(const sUdpAddress& from, const sMmMessage& m) {
    for (const Session& s : m_sessions) {
        if (!s.used || !(s.publicAddress == m.publicAddress)) continue;
        sMmMessage cookie;
        cookie.kind = eMmNatCookie;
        cookie.cookie = m.cookie;
        cookie.publicAddress = from;
        send(s.publicAddress, cookie);
        ++m_counters.cookiesPassed;
        return;
    }
}

// Picks the slot for a new waiting entry. The result may still be in use, so the caller has to
// overwrite each field.
cMmService::Negotiation* cMmService::negotiationSlot(const sUdpAddress& from) {
    Negotiation* free = nullptr;
    Negotiation* oldest = nullptr;
    Negotiation* oldestHere = nullptr;
    int here = 0;
    const std::uint32_t now = MmNowMs();
    for (Negotiation& n : m_negotiations) {
        if (!n.used) {
            if (!free) free = &n;
            continue;
        }
        // Unsigned subtraction gives the right age even after the clock wraps: now 5 and at
        // 0xFFFFFFFB make 10. Comparing the times directly would pick the wrong entry there.
        if (!oldest || now - n.at > now - oldest->at) oldest = &n;
        if (!SameHost(n.from, from)) continue;
        ++here;
        if (!oldestHere || now - n.at > now - oldestHere->at) oldestHere = &n;
    }
    // A source that holds its most gives way from its own oldest; a full
    // table from its oldest (unpaired negotiations are short-lived).
    if (here >= kMaxNegotiationsPerAddress) {
        ++m_counters.perAddress;
        return oldestHere;
    }
    if (free) return free;
    ++m_counters.evicted;
    return oldest;
}

// Matches two requests that share a cookie but differ in role. The first waits in the table; when
// the second arrives, each side is sent the other's address along with its own role.
void cMmService::onNegotiate(const sUdpAddress& from, const sMmMessage& m) {
    if (!heardBack(from, m, eMmNegotiateChallenge)) return;
    for (Negotiation& n : m_negotiations) {
        if (!n.used || n.cookie != m.cookie) continue;
        if (n.role == m.role) {
            // The same side asking again refreshes its wait and takes its latest address, so the
            // peer is later sent to the current one.
            n.from = from;
            n.at = MmNowMs();
            return;
        }
        sMmMessage peer;
        peer.kind = eMmNegotiatePeer;
        peer.cookie = m.cookie;
        peer.role = m.role;
        peer.publicAddress = n.from;
        send(from, peer);
        peer.role = n.role;
        peer.publicAddress = from;
        send(n.from, peer);
        ++m_counters.pairings;
        char a[24];
        char b[24];
        Dotted(n.from, a);
        Dotted(from, b);
        log("mmservice: negotiation paired %s and %s", a, b);
        // Freed as soon as both are told. If an answer is lost and both sides ask again, the first
        // repeat waits anew and the second pairs them again.
        n = Negotiation{};
        return;
    }
    Negotiation* slot = negotiationSlot(from);
    if (!slot) return;
    slot->used = true;
    slot->cookie = m.cookie;
    slot->role = m.role;
    slot->from = from;
    slot->at = MmNowMs();
}

void cMmService::expire() {
    std::uint32_t now = MmNowMs();
    for (Session& s : m_sessions) {
        // lastHeard moves only in onRegister, so a host stays listed by registering again within
        // the timeout; no other request renews it.
        if (s.used && now - s.lastHeard >= m_options.sessionTimeoutMs) {
            char at[24];
            Dotted(s.publicAddress, at);
            log("mmservice: session from %s timed out", at);
            s = Session{};
        }
    }
    for (Negotiation& n : m_negotiations) {
        // Only negotiations whose other side never came are left to expire, since pairing clears
        // the entry itself.
        if (n.used && now - n.at >= m_options.negotiationTimeoutMs) n = Negotiation{};
    }
}
