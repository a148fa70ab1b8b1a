/*
 * Runs a peer-to-peer game over one UDP socket. Each update drains the socket, lets the base class
 * advance its state, starts hosting or joining when asked, retries unfinished connections and then
 * flushes the shim. The shared state is a table of connection slots indexed by player: a slot's
 * link decides which datagrams are accepted from its address, and m_connectedMask marks the
 * indices taken, including some whose link is not made yet. Set-up datagrams move a slot from one
 * link to the next, while packets reach the packet engine only through a made link and with a
 * matching tag.
 */
#include "tnet/udp_net_game.h"

#include "tnet/net_game_session_management.h"
#include "tnet/net_secret.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"
#include "tnet/player_mask.h"
#include "tnet/udp_setup_token.h"

#include <cstdio>
#include <cstring>

namespace {

// File scope: a host option, set before any network game exists.
std::uint16_t g_hostPort = kDefaultNetHostPort;

// Negative because 0 is a real slot: on a client, slot 0 is the host.
constexpr int kNotConnected = -1;

// The reasons of error 2 (could not connect) a joining console reports:
// refused for a full session or no answer, or refused its address.
constexpr int kJoinReasonRefused = 1;
constexpr int kJoinReasonBlocked = 2;
// The socket could not be made (or no secret could be drawn for it).
constexpr int kSocketReason = 10;

// Numbers the stretch of time a token belongs to: 7999 gives 0, 8000 gives 1 and 17000 gives 2.
// The cast to unsigned keeps the number rising when the signed clock turns negative.
std::uint32_t TokenPeriod(std::int32_t now) {
    return static_cast<std::uint32_t>(now) / static_cast<std::uint32_t>(cUdpNetGame::kTokenPeriodMs);
}

}  // namespace

void SetNetHostPort(std::uint16_t port) { g_hostPort = port; }
std::uint16_t NetHostPort() { return g_hostPort; }

cUdpNetGame::cUdpNetGame() { m_shim.configure(NetLinkSpoiling()); }

cUdpNetGame::~cUdpNetGame() { closeTransport(); }

// Leaves the address text as it was when the socket cannot be opened.
bool cUdpNetGame::openSocket(const std::uint8_t address[4], std::uint16_t port) {
    sUdpAddress local;
    std::memcpy(local.address, address, 4);
    local.port = port;
    if (!m_socket.open(local)) return false;
    const sUdpAddress& bound = m_socket.local();
    // What tells this console from others: its address and port, as the
    // matchmaking game gives its adapter's hardware address.
    std::snprintf(m_addressText, sizeof m_addressText, "%02X%02X%02X%02X%04X0000", bound.address[0], bound.address[1],
                  bound.address[2], bound.address[3], bound.port);
    return true;
}

// Says goodbye on each made connection, then empties the whole slot table. Running it again is
// harmless: no slot is made any more, so no second bye goes out.
void cUdpNetGame::closeTransport() {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (m_connections[i].link == Link::Made) {
            sUdpSetup bye;
            bye.kind = eSetupBye;
            bye.secret = m_connections[i].secret;
            sendSetup(m_connections[i].address, bye);
        }
        // Cleared only after the bye, which needs the slot's secret and address.
        m_connections[i] = Connection{};
    }
    // The byes went through the shim, so it is drained while the socket is still open.
    m_shim.drain(m_socket);
    if (m_socket.isOpen() && m_shim.spoils()) m_shim.logCounters();
    m_connectedMask = 0;
    m_socket.close();
}

// The transport closes first, while the slots still hold what the byes need. A failed cookie draw
// is not reported here; startHosting and startConnecting call ensureCookie again and turn the
// failure into an error.
void cUdpNetGame::reset() {
    closeTransport();
    m_shim.discard();
    cNetGame::reset();
    for (FailedSetup& f : m_failedSetups) f = FailedSetup{};
    m_nextFailedSetup = 0;
    ensureCookie();
}

// Zero stands for "no cookie yet", so a drawn 0 is thrown away and drawn again. A failed draw
// leaves the cookie at 0, and a later call tries again.
bool cUdpNetGame::ensureCookie() {
    // The session cookie proves a console to its peers: drawn, not made
    // from the clock and the address.
    while (m_localCookie == 0) {
        std::uint32_t cookie = 0;
        if (!FillNetSecret(&cookie, sizeof cookie)) return false;
        m_localCookie = cookie;
    }
    return true;
}

void cUdpNetGame::close() {
    // The last update still has the socket to send what is due.
    cNetGame::close();
    closeTransport();
}

int cUdpNetGame::update(std::int32_t now) {
    // Set before anything is received, because the handlers take token periods, lastHeard and
    // hold-off times from m_clock and not from a parameter.
    m_clock = now;
    pollNetworkLink(false);
    // Runs before the idle test, so a reject read here can make the game idle and have its error
    // returned by this same update.
    pump();
    if (m_state == eNetStateIdle) {
        m_shim.flush(m_socket, m_clock);
        return m_error;
    }
    cNetGame::update(now);
    // The state is tested after the base update, so a request it raises is acted on at once.
    if (m_state == eNetStateHostRequested)
        startHosting();
    else if (m_state == eNetStateJoinRequested)
        startConnecting(now);
    // With an error set, neither retries nor time-outs run.
    if (!m_error) runConnections(now);
    m_shim.flush(m_socket, m_clock);
    return m_error;
}

// Opens the host's socket and takes index 0. On failure the game goes back to idle with error
// reason 10.
void cUdpNetGame::startHosting() {
    // A connect stage other than 0 goes straight to hosting, without opening a socket again.
    if (m_connectStage != 0) {
        m_state = eNetStateHosting;
        return;
    }
    m_error = 0;
    m_reason = 0;
    // The token key is required up front because receiveConnect gives a slot only to a connect
    // with a valid token.
    if (!ensureCookie() || !HasUdpSetupTokenKey() || !openSocket(m_gameInfo.address, m_gameInfo.port)) {
        setError(eErrorCouldNotCreateSocket, kSocketReason);
        m_state = eNetStateIdle;
        return;
    }
    // Stores the port really bound, which differs from the one asked for when that was 0.
    m_gameInfo.port = m_socket.local().port;
    // The host's own bit counts against maxPlayers in receiveConnect, although its slot 0 keeps no
    // link.
    m_connectedMask = PlayerBit(0);
    m_session->becomeHost();
    m_state = eNetStateHosting;
}

// Sends the first connect and sets the stage to 1, so later updates in the same state do nothing
// here. From then on runConnections repeats the connect, and receiveFromHost handles the answers.
void cUdpNetGame::startConnecting(std::int32_t now) {
    if (m_connectStage == 0) {
        m_error = 0;
        m_reason = 0;
        // A secret of 0 means that none could be drawn.
        std::uint64_t secret = NewNetSecret64();
        if (!secret || !ensureCookie() || !openSocket(m_localAddress, m_localPort)) {
            setError(eErrorCouldNotConnectToSocket, kSocketReason);
            m_state = eNetStateIdle;
            return;
        }
        Connection& host = m_connections[0];
        host = Connection{};
        host.link = Link::ToHost;
        std::memcpy(host.address.address, m_gameInfo.address, 4);
        host.address.port = m_gameInfo.port;
        host.secret = secret;
        host.initiated = true;
        host.started = now;
        // Counts as the first try; otherwise runConnections would send a second connect within
        // this same update.
        host.lastTry = now;
        m_connectedMask = PlayerBit(0);
        // The token is still 0, so the host answers with a challenge rather than a slot.
        sUdpSetup connect;
        connect.kind = eSetupConnect;
        connect.secret = secret;
        sendSetup(host.address, connect);
        m_connectStage = 1;
    }
}

// Drives the two links this console opens itself, ToHost and ToPeer. A connection started at 1000
// is repeated at 250 ms or more between tries and given up at 6000. Made and Announced links are
// passed over, so no time-out applies to them here.
void cUdpNetGame::runConnections(std::int32_t now) {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        Connection& c = m_connections[i];
        if (c.link != Link::ToHost && c.link != Link::ToPeer) continue;
        if (now - c.started >= kConnectTimeoutMs) {
            if (c.link == Link::ToHost) {
                drop(i);
                m_state = eNetStateIdle;
                setError(eErrorCouldNotConnectToSocket, kJoinReasonRefused);
            } else {
                // The slot is emptied before the session hears of the failure, so whatever it does
                // in response finds the index free.
                drop(i);
                m_session->peerConnectionCompleted(i, false);
            }
            continue;
        }
        if (now - c.lastTry < kSetupRetryMs) continue;
        c.lastTry = now;
        sUdpSetup m;
        // Repeats keep the same secret; the other side uses it to tell a repeat from a different
        // attempt.
        m.secret = c.secret;
        if (c.link == Link::ToHost) {
            m.kind = eSetupConnect;
            // Zero until a challenge has come, then the token it gave.
            m.token = c.token;
        } else {
            m.kind = eSetupPeerHello;
            m.index = static_cast<std::uint8_t>(m_session->getLocalPlayerIndex());
            m.cookie = getLocalCookie();
        }
        sendSetup(c.address, m);
    }
}

// True on the host for a console that has its slot but is still among the session's waiting
// players. It needs both the link and the waiting bit, so callers must ask before clearing either.
bool cUdpNetGame::isPending(int player) const {
    return m_isHost && player > 0 && IsPlayerIndex(player) && m_connections[player].link == Link::Made &&
           (m_session->waitingPlayers() & PlayerBit(player));
}

// Compares the address without the port, so consoles behind one router share the limit.
int cUdpNetGame::pendingFrom(const std::uint8_t address[4]) const {
    int n = 0;
    for (int i = 1; i < kNetMaxPlayers; ++i) {
        if (isPending(i) && std::memcmp(m_connections[i].address.address, address, 4) == 0) ++n;
    }
    return n;
}

// Unlike pendingFrom, matches the whole address with its port. A set-up that failed at 10000 is
// held off up to 39999 and let through at 40000.
bool cUdpNetGame::failedRecently(const sUdpAddress& from) const {
    for (const FailedSetup& f : m_failedSetups) {
        // The used flag keeps a blank entry from matching during the clock's first 30 seconds.
        if (f.used && m_clock - f.at < kFailedSetupHoldOffMs && f.address == from) return true;
    }
    return false;
}

void cUdpNetGame::pump() {
    // Several datagrams a system call; a call that brings fewer than it
    // asked for has emptied the socket.
    constexpr int kBatch = 8;
    std::uint8_t buffers[kBatch][2048];
    sUdpDatagram datagrams[kBatch];
    for (int i = 0; i < kBatch; ++i) {
        datagrams[i].buffer = buffers[i];
        datagrams[i].capacity = sizeof buffers[i];
    }
    for (;;) {
        const int n = m_socket.receiveBatch(datagrams, kBatch);
        // The socket is tested before each datagram: if handling one closes it, the rest of the
        // batch is dropped. A count of 0 or less skips the loop and ends the pump below.
        for (int i = 0; i < n && m_socket.isOpen(); ++i) {
            // A datagram longer than the buffer reports its full length.
            receiveDatagram(datagrams[i].from, datagrams[i].buffer, datagrams[i].length);
        }
        if (n < kBatch || !m_socket.isOpen()) return;
    }
}

// Sorts a datagram by its first byte into set-up or packet. Packets need a made link and a
// matching tag; anything turned away adds to one counter and changes no connection.
void cUdpNetGame::receiveDatagram(const sUdpAddress& from, const std::uint8_t* bytes, std::uint32_t length) {
    ++m_counters.datagrams;
    if (m_error || !hasParts()) {
        ++m_counters.whileInError;
        return;
    }
    if (!bytes || length == 0 || length > kMaxDatagramBytes) {
        ++m_counters.oversize;
        return;
    }
    if (IsUdpSetup(bytes, length)) {
        receiveSetup(from, bytes, length);
        return;
    }
    int player = connectionAt(from);
    if (player == kNotConnected || m_connections[player].link != Link::Made) {
        ++m_counters.strangers;
        return;
    }
    Connection& c = m_connections[player];
    // At least one byte must precede the tag, which also keeps the subtraction below from wrapping
    // round.
    if (length <= kUdpPacketTagBytes) {
        ++m_counters.badTags;
        return;
    }
    std::uint32_t packet = length - kUdpPacketTagBytes;
    // The flag is inverted because the sender tagged the packet with its own view. A joining
    // console has initiated true and tags with true; the host's slot for it has false, so the host
    // checks with true.
    if (UdpPacketTag(c.secret, !c.initiated, bytes, packet) != GetUdpPacketTag(bytes + packet)) {
        ++m_counters.badTags;
        return;
    }
    // Only a packet whose tag matched counts as a sign of life.
    c.lastHeard = m_clock;
    m_packetEngine->receivePacket(player, bytes, packet, 0, 0);
}

// Finds a slot in any link but None, so a match does not mean the connection is made; callers must
// check the link themselves.
int cUdpNetGame::connectionAt(const sUdpAddress& from) const {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (m_connections[i].link != Link::None && m_connections[i].address == from) return i;
    }
    return kNotConnected;
}

// In the switch, return means the message was dealt with or counted already, while break means it
// does not fit this console's role or state and is counted as from a stranger.
void cUdpNetGame::receiveSetup(const sUdpAddress& from, const std::uint8_t* bytes, std::uint32_t length) {
    sUdpSetup m;
    if (!ReadUdpSetup(bytes, length, m)) {
        ++m_counters.badSetup;
        NetWarn("a set-up datagram of %u bytes from port %u does not read; dropped", length, from.port);
        return;
    }
    int at = connectionAt(from);
    switch (m.kind) {
        case eSetupConnect:
            if (!m_isHost || m_state != eNetStateHosting) break;
            receiveConnect(from, m);
            return;
        case eSetupChallenge:
        case eSetupAccept:
        case eSetupReject:
            // Answers to a connect count only on a client, and only from the address in slot 0.
            if (at != 0 || m_isHost) break;
            receiveFromHost(m);
            return;
        case eSetupPeerHello: {
            // Only from the address and with the cookie the host announced.
            if (m_isHost || !m_session->hasLocalPlayerIndex() || at != m.index || at == 0) break;
            // The index is in range here: at equals m.index, which is unsigned, so kNotConnected
            // has been ruled out.
            Connection& c = m_connections[at];
            if (c.link != Link::Announced && c.link != Link::Made) break;
            // The first hello is checked by cookie alone, as no secret is known yet. Once the link
            // is made the secret must match too, so a later hello cannot replace it.
            if (c.cookie != m.cookie || (c.link == Link::Made && c.secret != m.secret)) {
                ++m_counters.unproven;
                return;
            }
            c.link = Link::Made;
            // The secret is chosen by the console that sends the hello and adopted here. A
            // repeated hello lands here again and draws another welcome, in case the first was
            // lost.
            c.secret = m.secret;
            c.lastHeard = m_clock;
            sUdpSetup welcome;
            welcome.kind = eSetupPeerWelcome;
            welcome.index = static_cast<std::uint8_t>(m_session->getLocalPlayerIndex());
            welcome.secret = m.secret;
            welcome.cookie = getLocalCookie();
            sendSetup(from, welcome);
            return;
        }
        case eSetupPeerWelcome: {
            // The test against m.index also rules out kNotConnected before the slot is read.
            if (m_isHost || at != m.index || at == 0) break;
            Connection& c = m_connections[at];
            if (c.link == Link::Made && c.secret == m.secret) return;  // an answer to a repeated hello
            if (c.link != Link::ToPeer) break;
            if (c.cookie != m.cookie || c.secret != m.secret) {
                ++m_counters.unproven;
                return;
            }
            // The link is made before the session is told, so packets it sends in response are not
            // refused by sendPacket.
            c.link = Link::Made;
            c.lastHeard = m_clock;
            m_session->peerConnectionCompleted(at, true);
            return;
        }
        case eSetupBye:
            if (at == kNotConnected) break;
            receiveBye(at, m);
            return;
        default:
            break;
    }
    ++m_counters.strangers;
}

// A join takes two rounds: a connect without a valid token draws a challenge, and the repeat
// carrying that token gets a slot and an accept. The token is checked even for a console that
// already has a slot, so a repeat with an expired token is challenged again before its accept is
// resent.
void cUdpNetGame::receiveConnect(const sUdpAddress& from, const sUdpSetup& m) {
    std::uint32_t period = TokenPeriod(m_clock);
    if (!IsUdpSetupTokenValid(from, m.secret, m.token, period)) {
        // Not yet heard back from: no state, one answer no larger than the
        // connect, never repeated.
        if (m.token) ++m_counters.badTokens;
        sUdpSetup challenge;
        challenge.kind = eSetupChallenge;
        challenge.secret = m.secret;
        // Bound to the sender's address, its secret and the period, so the host has nothing to
        // remember.
        challenge.token = MakeUdpSetupToken(from, m.secret, period);
        if (!challenge.token) return;
        ++m_counters.challenges;
        sendSetup(from, challenge);
        return;
    }
    sUdpSetup answer;
    answer.secret = m.secret;
    int at = connectionAt(from);
    if (at != kNotConnected) {
        // Our accept was lost: the same one again, to the same secret only.
        Connection& c = m_connections[at];
        if (c.link != Link::Made || c.secret != m.secret) {
            ++m_counters.unproven;
            return;
        }
        c.lastHeard = m_clock;
        answer.kind = eSetupAccept;
        answer.index = static_cast<std::uint8_t>(at);
        sendSetup(from, answer);
        return;
    }
    // A maxPlayers of 0 stands for the full table.
    int most = m_gameInfo.maxPlayers ? m_gameInfo.maxPlayers : kNetMaxPlayers;
    int free = kNotConnected;
    // Picks the lowest free index from the mask, starting after the host. With mask 1011 in binary
    // and maxPlayers 4, three are counted and index 2 is given; the next console finds four and is
    // refused.
    for (int i = 1; i < kNetMaxPlayers && free == kNotConnected; ++i) {
        if (!(m_connectedMask & PlayerBit(i))) free = i;
    }
    int pending = 0;
    for (int i = 1; i < kNetMaxPlayers; ++i) pending += isPending(i);
    bool heldOff = failedRecently(from);
    if (CountBits16(m_connectedMask) >= most || free == kNotConnected || pending >= kMaxPending ||
        pendingFrom(from.address) >= kMaxPendingPerAddress || heldOff) {
        ++m_counters.refused;
        m_counters.heldOff += heldOff;
        answer.kind = eSetupReject;
        // A hold-off or too many pending set-ups is reported as full too, so the joining console
        // cannot tell them apart.
        answer.reason = eRejectFull;
        sendSetup(from, answer);
        return;
    }
    Connection& c = m_connections[free];
    // Starting from a blank slot leaves initiated false, which sets the direction of this side's
    // packet tags.
    c = Connection{};
    c.link = Link::Made;
    c.address = from;
    c.secret = m.secret;
    c.lastHeard = m_clock;
    // The bit is taken at once, so the next connect in the same batch cannot be given this index.
    m_connectedMask = static_cast<std::uint16_t>(m_connectedMask | PlayerBit(free));
    m_session->addWaitingPlayer(free, from.address, from.port);
    answer.kind = eSetupAccept;
    answer.index = static_cast<std::uint8_t>(free);
    sendSetup(from, answer);
}

// Advances slot 0 through the join: a challenge is answered at once with its token, an accept
// makes the link, and a reject ends the attempt.
void cUdpNetGame::receiveFromHost(const sUdpSetup& m) {
    Connection& host = m_connections[0];
    // The host answers each repeated connect; the answers after the first change nothing.
    if (host.link == Link::Made && m.kind == eSetupAccept && m.secret == host.secret) return;
    if (host.link != Link::ToHost || m_state != eNetStateJoinRequested) {
        ++m_counters.strangers;
        return;
    }
    if (m.secret != host.secret) {
        ++m_counters.unproven;
        return;
    }
    host.lastHeard = m_clock;
    switch (m.kind) {
        case eSetupChallenge: {
            host.token = m.token;
            // Restarts the retry wait, since a connect goes out right here. The start time stays,
            // so challenges do not lengthen the 5 seconds allowed.
            host.lastTry = m_clock;
            sUdpSetup connect;
            connect.kind = eSetupConnect;
            connect.secret = host.secret;
            connect.token = host.token;
            sendSetup(host.address, connect);
            break;
        }
        case eSetupAccept:
            host.link = Link::Made;
            m_state = eNetStateJoined;
            break;
        default:
            // Only a reject gets here, as receiveSetup passes on no other kinds.
            drop(0);
            m_state = eNetStateIdle;
            setError(eErrorCouldNotConnectToSocket, m.reason == eRejectBlocked ? kJoinReasonBlocked : kJoinReasonRefused);
            break;
    }
}

void cUdpNetGame::receiveBye(int at, const sUdpSetup& m) {
    Connection& c = m_connections[at];
    if (c.link != Link::Made || c.secret != m.secret) {
        ++m_counters.unproven;
        return;
    }
    // Asked before drop, which clears the link that isPending looks at. The answer decides whether
    // the session forgets a waiting console or removes a player.
    bool waiting = isPending(at);
    drop(at);
    if (waiting)
        m_session->dropWaitingPlayer(at);
    else
        m_session->removePlayer(at);
}

// A message that cannot be written has length 0 and is not sent.
void cUdpNetGame::sendSetup(const sUdpAddress& to, const sUdpSetup& message) {
    std::uint8_t bytes[kUdpSetupMaxBytes];
    std::uint32_t length = WriteUdpSetup(message, bytes);
    if (length) m_shim.send(m_socket, to, bytes, length, m_clock);
}

// Empties a slot and frees its index without sending anything; callers that owe a bye send it
// first.
void cUdpNetGame::drop(int player) {
    if (!IsPlayerIndex(player)) return;
    // Must come before the slot is cleared, while the address and link are still there. Callers
    // also leave the session's waiting bit set until afterwards, or the failure would not be
    // recorded.
    if (isPending(player)) {
        FailedSetup& f = m_failedSetups[m_nextFailedSetup];
        f.address = m_connections[player].address;
        f.at = m_clock;
        f.used = true;
        // Wraps from 15 to 0, so a new failure overwrites the oldest one.
        m_nextFailedSetup = (m_nextFailedSetup + 1) % kFailedSetupsKept;
    }
    m_connections[player] = Connection{};
    // The host keeps its own bit 0 for as long as it hosts; a client does give up bit 0 when it
    // loses the host.
    if (!(m_isHost && player == 0)) m_connectedMask = static_cast<std::uint16_t>(m_connectedMask & ~PlayerBit(player));
}

void cUdpNetGame::fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) {
    if (block) std::memset(block, 0, length);
}

void cUdpNetGame::sendPacket(int player, const std::uint8_t* bytes, std::uint32_t length, int, int) {
    if (!IsPlayerIndex(player) || m_connections[player].link != Link::Made) {
        ++m_counters.unsent;
        return;
    }
    const Connection& c = m_connections[player];
    // The length limit keeps the copy and the tag after it within the datagram buffer.
    if (!bytes || length == 0 || length > kMaxPacketBytes) {
        ++m_counters.unsent;
        return;
    }
    std::uint8_t datagram[kMaxDatagramBytes];
    std::memcpy(datagram, bytes, length);
    // Tagged with this side's own initiated flag; receiveDatagram on the other side checks with
    // the inverse of its own.
    PutUdpPacketTag(UdpPacketTag(c.secret, c.initiated, bytes, length), datagram + length);
    m_shim.send(m_socket, c.address, datagram, length + kUdpPacketTagBytes, m_clock);
}

// Only notes what the host announced and reserves the index. Nothing is sent: the link becomes
// made when that player's hello arrives with this cookie.
bool cUdpNetGame::connectToNewPlayer(int player, const sNetPlayerRecord& record) {
    if (!IsPlayerIndex(player) || player == 0 || player == m_session->getLocalPlayerIndex()) return false;
    Connection& c = m_connections[player];
    c = Connection{};
    c.link = Link::Announced;
    std::memcpy(c.address.address, record.address, 4);
    c.address.port = record.port;
    c.cookie = record.cookie;
    m_connectedMask = static_cast<std::uint16_t>(m_connectedMask | PlayerBit(player));
    return true;
}

// The active side of a peer link: draws the secret and sends the first hello, which runConnections
// repeats. The result reaches the session through peerConnectionCompleted.
int cUdpNetGame::startPeerConnection(int player, const sNetPlayerRecord& record) {
    if (!IsPlayerIndex(player) || player == 0 || player == m_session->getLocalPlayerIndex()) return 0;
    // runConnections compares these times with the one passed to update, so both must come from
    // the same clock.
    auto now = static_cast<std::int32_t>(GetNetTimeMs());
    Connection& c = m_connections[player];
    c = Connection{};
    c.link = Link::ToPeer;
    std::memcpy(c.address.address, record.address, 4);
    c.address.port = record.port;
    c.cookie = record.cookie;
    c.secret = NewNetSecret64();
    c.initiated = true;
    c.started = now;
    c.lastTry = now;
    if (!c.secret) {
        // Emptied before the session is told; the connected bit has not been set yet at this
        // point.
        c = Connection{};
        m_session->peerConnectionCompleted(player, false);
        return 0;
    }
    m_connectedMask = static_cast<std::uint16_t>(m_connectedMask | PlayerBit(player));
    sUdpSetup hello;
    hello.kind = eSetupPeerHello;
    hello.index = static_cast<std::uint8_t>(m_session->getLocalPlayerIndex());
    hello.secret = c.secret;
    hello.cookie = getLocalCookie();
    sendSetup(c.address, hello);
    return 1;
}

// Sends a bye only where the link is made, as the other links have no agreed secret, but drops
// every chosen slot that is in use.
void cUdpNetGame::disconnectPlayers(std::uint16_t players) {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (!(players & PlayerBit(i)) || m_connections[i].link == Link::None) continue;
        if (m_connections[i].link == Link::Made) {
            sUdpSetup bye;
            bye.kind = eSetupBye;
            bye.secret = m_connections[i].secret;
            sendSetup(m_connections[i].address, bye);
        }
        drop(i);
    }
}

// Narrower than the connected mask, which also has bits for announced peers and those still being
// reached.
bool cUdpNetGame::isConnectedTo(int player) const {
    return IsPlayerIndex(player) && m_connections[player].link == Link::Made;
}
