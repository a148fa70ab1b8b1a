/*
 * Runs one player's GameSpy side: the GT2 socket and its peer connections, the reporting of a
 * hosted session, the server browser, NAT negotiation and the availability check. The kits answer
 * through static callbacks that find the core by the pointer stored with the socket, the
 * connection or the user data, and the core passes the outcome on to the session, the packet
 * engine or the owner's error. open must come first and update must be called regularly, since it
 * drives the kits and so most of the callbacks. Reporting, negotiation and peer traffic share the
 * one socket, so packets GT2 does not know are sorted by their leading bytes. Connections are
 * indexed by player, with a 16-bit mask beside them that tells which players count as connected.
 */
#include "tnet/game_spy_core.h"

#include "platform/matchmaking/gsi_available.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"
#include "tnet/time_keeper.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The reasons passed to the owner's setError: the first for failures of a kit call, the second for
// an error on the socket.
constexpr int kReasonKit = 10;
constexpr int kReasonSocketError = 8;
// Ids of the session's own keys. registerCustomKeys ties them to names, and the same names are
// used in the browse filter and in serverKeyValueCallback, so a change must be made in all of
// these places.
constexpr int kKeyAvgPing = 51;
constexpr int kKeyMapIndex = 52;
constexpr int kKeyTeamBalancing = 53;
constexpr int kKeyFriendlyFire = 54;
// What a host reports. Each id here has its case in serverKeyCallback; a key added without one
// would be announced with no value.
constexpr int kServerKeys[10] = {kQr2KeyHostname,   kQr2KeyGamever, kQr2KeyMaxplayers, kQr2KeyNumplayers,
                                 kKeyAvgPing,       kKeyMapIndex,   kQr2KeyGametype,   kQr2KeyGamevariant,
                                 kKeyTeamBalancing, kKeyFriendlyFire};
// The keys a browse asks for, as the byte ids ServerBrowserUpdate takes. 51 to 54 are the custom
// keys above.
constexpr unsigned char kBrowseKeys[10] = {1, 8, 10, 3, 51, 52, 6, 7, 53, 54};

std::int32_t Now() { return static_cast<std::int32_t>(GetNetTimeMs()); }

// The data is the core that createSocket, acceptAs or the two connect functions stored. A
// connection that is still waiting in m_deferred has not been given one here, which is why the
// callbacks below test for null.
cGameSpyCore* CoreOfSocket(GT2Socket socket) { return static_cast<cGameSpyCore*>(gt2GetSocketData(socket)); }
cGameSpyCore* CoreOfConnection(GT2Connection c) { return static_cast<cGameSpyCore*>(gt2GetConnectionData(c)); }

void OnSocketError(GT2Socket socket) {
    if (cGameSpyCore* core = CoreOfSocket(socket)) core->socketErrorCallback(socket);
}
void OnAttempt(GT2Socket socket, GT2Connection c, unsigned int ip, unsigned short port, int latency,
               std::uint8_t* message, int length) {
    if (cGameSpyCore* core = CoreOfSocket(socket)) core->connectionAttempt(socket, c, ip, port, latency, message, length);
}
void OnConnected(GT2Connection c, GT2Result result, std::uint8_t* message, int length) {
    if (cGameSpyCore* core = CoreOfConnection(c)) core->connectedCallback(c, result, message, length);
}
void OnReceived(GT2Connection c, std::uint8_t* data, int length, GT2Bool) {
    if (cGameSpyCore* core = CoreOfConnection(c)) core->receivedCallback(c, data, length);
}
void OnClosed(GT2Connection c, GT2CloseReason) {
    if (cGameSpyCore* core = CoreOfConnection(c)) core->closedCallback(c);
}
GT2Bool OnUnrecognized(GT2Socket socket, unsigned int ip, unsigned short port, std::uint8_t* data, int length) {
    cGameSpyCore* core = CoreOfSocket(socket);
    return core && core->unrecognizedMessageCallback(socket, ip, port, data, length);
}

GT2ConnectionCallbacks ConnectionCallbacks() {
    GT2ConnectionCallbacks callbacks;
    callbacks.connected = OnConnected;
    callbacks.received = OnReceived;
    callbacks.closed = OnClosed;
    callbacks.ping = nullptr;
    return callbacks;
}

// The lowest byte becomes the first part of the address: 0x04030201 gives 1, 2, 3, 4. Records and
// the blocked list hold addresses in this order, so they can be compared with memcmp.
void AddressOfIp(unsigned int ip, std::uint8_t out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(ip >> (8 * i));
}

bool HasMagic(const std::uint8_t* data, int length) {
    // The length is tested before the six bytes are compared, so a shorter packet is never read
    // past its end.
    return data && length >= 6 && std::memcmp(data, kMmNegotiationMagic, 6) == 0;
}

// Leading decimal digits, clamped to most; 0 without any.
std::int64_t LeadingNumber(const char* text, std::int64_t most) {
    std::int64_t value = 0;
    for (int i = 0; text && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping inside the loop keeps value from overflowing on a long run of digits. With most
        // at 255, "300" goes 3, 30, 300 and returns 255; "12ab" returns 12, and "-5" returns 0.
        if (value > most) return most;
    }
    return value;
}

std::uint8_t U8Value(const char* text) { return static_cast<std::uint8_t>(LeadingNumber(text, 255)); }

// The characters a host name prefix may bring into the filter text; quotes and percent signs are
// not among them.
bool IsPrefixChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' ||
           c == '-';
}

// What serverKeyValueCallback gets through its one instance pointer: the record to fill and the
// game whose version it is compared with.
struct KeyTarget {
    const cGameSpyNetGame* game;
    ServerRecord* record;
};

}  // namespace

// A ring of fixed size: when it is full, the oldest address is overwritten. An address already
// held is not added again and does not become newer.
void cBlockedAddressList::add(const std::uint8_t address[4]) {
    if (contains(address)) return;
    std::memcpy(m_addresses[m_next], address, 4);
    m_next = (m_next + 1) % kCapacity;
    if (m_count < kCapacity) ++m_count;
}

bool cBlockedAddressList::contains(const std::uint8_t address[4]) const {
    // Slots fill from 0 upwards, so the first m_count are the valid ones both before and after the
    // ring wraps.
    for (int i = 0; i < m_count; ++i) {
        if (std::memcmp(m_addresses[i], address, 4) == 0) return true;
    }
    return false;
}

void cBlockedAddressList::clear() {
    // The bytes stay in place; a count of 0 is enough to keep contains from looking at them.
    m_count = 0;
    m_next = 0;
}

cGameSpyCore::~cGameSpyCore() { shutdown(); }

// Sets the starting state and the owner that nearly every other method reads. Socket and browser
// pointers are set to null without being released, so a core that was in use must go through
// shutdown first.
void cGameSpyCore::open(cGameSpyNetGame* owner) {
    m_owner = owner;
    m_connectState = eConnectIdle;
    m_connectFailReason = 0;
    m_connectedMask = 0;
    m_socket = nullptr;
    m_socketOpen = 0;
    m_browsing = 0;
    m_availability = eAvailIdle;
    m_servers = nullptr;
    m_serverCount = 0;
    m_serverCapacity = 0;
    m_browseComplete = 0;
    m_browser = nullptr;
    for (NatNegotiation& n : m_natQueue) n = NatNegotiation{};
    m_natCount = 0;
    m_natRunning = 0;
    m_stateChangesSent = 0;
    clearConnections();
}

// Ends reporting, negotiation, connections and browsing without telling the session. It can be
// called twice: the second time the socket and browser are null and the queue is empty.
void cGameSpyCore::shutdown() {
    m_availability = eAvailIdle;
    if (m_socket) {
        // The kit's one reporting instance is this core's only while it reports.
        if (m_reporting) qr2_shutdown(nullptr);
        // Negotiations run on the raw socket under GT2, so they are freed while GT2 can still name
        // that socket.
        NNFreeNegotiationsOf(gt2GetSocketSOCKET(m_socket));
        gt2CloseSocket(m_socket);
        m_socket = nullptr;
        m_socketOpen = 0;
    }
    m_reporting = 0;
    // Queued negotiations are dropped without their callbacks, so none of them starts a connection
    // or calls the session during shutdown.
    cancelNatNegotiations();
    if (m_browser) {
        ServerBrowserHalt(m_browser);
        freeBrowser();
    }
    m_blocked.clear();
    clearConnections();
}

// Clears out peers that came before the host told of them. A connection the transport has already
// given up is just forgotten; one still pending after kDeferMs is refused.
void cGameSpyCore::expireDeferred() {
    std::int32_t now = Now();
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        GT2Connection c = m_deferred[i];
        if (!c) continue;
        if (!gt2IsPending(c)) {
            m_deferred[i] = nullptr;
        } else if (now - m_deferredAt[i] >= kDeferMs) {
            // Never told of: refused as any other unannounced peer.
            m_deferred[i] = nullptr;
            gt2Reject(c, &kRejectFull, 1);
        }
    }
}

// One step of everything the core drives. Callbacks of GT2, the browser and the negotiation kit
// run inside these calls, so members may change between two lines.
void cGameSpyCore::update() {
    updateAvailability();
    expireDeferred();
    if (m_socketOpen && m_socket) {
        gt2Think(m_socket);
        // m_socket is tested again because gt2Think may report a socket error, and
        // socketErrorCallback closes the socket.
        if (m_reporting && m_socket) updateReporting();
    }
    updateBrowsing();
    natNegUpdate();
}

void cGameSpyCore::clearConnections() {
    for (GT2Connection& c : m_connections) c = nullptr;
    for (GT2Connection& c : m_deferred) c = nullptr;
}

// Makes the one socket unless it exists already; the address is not looked at when it does.
bool cGameSpyCore::createSocket(const char* localAddress) {
    if (m_socket) return true;
    if (gt2CreateSocket(&m_socket, localAddress, kSocketBufferBytes, kSocketBufferBytes, OnSocketError) != GT2Success) {
        m_socket = nullptr;
        return false;
    }
    // Without this pointer OnAttempt, OnSocketError and OnUnrecognized could not find the core and
    // would do nothing.
    gt2SetSocketData(m_socket, this);
    gt2SetUnrecognizedMessageCallback(m_socket, OnUnrecognized);
    return true;
}

void cGameSpyCore::closeSocket() {
    if (m_reporting) qr2_shutdown(nullptr);
    if (m_socket) {
        // Nothing of the kit may go on using the socket: a negotiation under
        // way on it ends, and the queue's head is failed at the next update.
        NNFreeNegotiationsOf(gt2GetSocketSOCKET(m_socket));
        m_natRunning = 0;
        gt2CloseSocket(m_socket);
    }
    m_socket = nullptr;
    m_socketOpen = 0;
    // Only the table is emptied. m_connectedMask keeps its bits, and sendTo therefore tests the
    // connection as well as the mask.
    clearConnections();
}

GT2Connection cGameSpyCore::connection(int player) const {
    return IsPlayerIndex(player) ? m_connections[player] : nullptr;
}

// Opens the session to others: socket, listening, the host's place at index 0, then reporting.
// Returns 1, or 0 with the socket closed again.
int cGameSpyCore::hostGame(const char* localAddress) {
    clearConnections();
    if (!createSocket(localAddress)) return 0;
    m_socketOpen = 1;
    gt2Listen(m_socket, OnAttempt);
    // Set before any attempt can arrive, because connectionAttempt takes this flag as the sign
    // that it acts for the host.
    m_reporting = 1;
    m_connectedMask = static_cast<std::uint16_t>(m_connectedMask | PlayerBit(0));
    m_owner->session()->becomeHost();
    if (!startReporting()) {
        // Cleared before closeSocket, which would otherwise shut down a reporting instance that
        // did not start.
        m_reporting = 0;
        closeSocket();
        return 0;
    }
    return 1;
}

// Starts the way to the chosen host. A return of 1 means only that the attempt was made: it may
// already have failed, so the caller has to follow m_connectState. natClass 2 in a public game
// goes through negotiation, 1 uses the host's private address, and all else the public one.
int cGameSpyCore::connectToServer(const char* localAddress, const char*, int natClass) {
    clearConnections();
    if (!createSocket(localAddress)) return 0;
    m_socketOpen = 1;
    gt2Think(m_socket);
    // The think above may have run the socket error callback, which closes the socket and leaves
    // null here.
    if (!m_socket) return 0;
    gt2Listen(m_socket, OnAttempt);
    // A client does not report, and with m_reporting off connectionAttempt treats newcomers as
    // peers rather than as players to seat.
    if (m_reporting) qr2_shutdown(nullptr);
    m_reporting = 0;
    auto cookie = static_cast<std::int32_t>(m_owner->getLocalCookie());
    const ServerRecord& host = m_owner->chosenServer();
    char hostText[20];
    std::snprintf(hostText, sizeof hostText, "%u.%u.%u.%u", host.publicAddress[0], host.publicAddress[1],
                  host.publicAddress[2], host.publicAddress[3]);
    // The state moves first: the steps below may end in failure at once.
    m_connectState = eConnecting;
    m_connectedMask = static_cast<std::uint16_t>(m_connectedMask | PlayerBit(0));
    if (m_owner->gameInfo().isPublic && natClass == 2) {
        // The cookie reaches the host by way of the browser, so a public join that needs
        // negotiation cannot go on without the one from the last search.
        if (!m_browser) {
            closeSocket();
            m_connectState = eConnectIdle;
            return 0;
        }
        // The host gets the cookie first. It then queues the other side of the negotiation under
        // the same cookie in natnegCallback, while this side uses role 0.
        ServerBrowserSendNatNegotiateCookieToServer(m_browser, hostText, host.publicQueryPort, cookie);
        if (!queueNatNegotiation(cookie, 0, 0, host.publicAddress, host.publicQueryPort, completeConnect2Server, this))
            completeConnect2Server(false, host.publicAddress, host.publicQueryPort, 0, this);
    } else if (natClass == 1) {
        completeConnect2Server(true, host.privateAddress, host.privateQueryPort, 0, this);
    } else {
        completeConnect2Server(true, host.publicAddress, host.publicQueryPort, 0, this);
    }
    return 1;
}

// The common end of all ways to the host, called directly or as the callback of a negotiation. It
// starts the GT2 connection; whether the host takes us is learnt later in connectedCallback.
void cGameSpyCore::completeConnect2Server(bool success, const std::uint8_t address[4], std::uint16_t port, int player,
                                          void* data) {
    auto* self = static_cast<cGameSpyCore*>(data);
    // The browser was kept for the cookie; once that is sent, it is freed unless a search still
    // uses it.
    if (self->m_browser && !self->m_browsing) self->freeBrowser();
    if (!IsPlayerIndex(player)) return;
    if (success && self->m_socket) {
        char text[24];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", address[0], address[1], address[2], address[3], port);
        GT2ConnectionCallbacks callbacks = ConnectionCallbacks();
        GT2Connection c = nullptr;
        // No message goes with this attempt, unlike one to a peer: the host picks the index
        // itself. GT2False makes the call return at once instead of waiting for the answer.
        if (gt2Connect(self->m_socket, &c, text, nullptr, 0, kConnectTimeoutMs, &callbacks, GT2False) == GT2Success) {
            self->m_connections[player] = c;
            gt2SetConnectionData(c, self);
            return;
        }
        // The connection did not start: failed, not connecting forever.
        self->closeSocket();
        self->m_connectFailReason = kFailNoMessage;
        self->m_connectState = eConnectFailed;
        return;
    }
    self->closeSocket();
    // With success still true the only cause left is a missing socket; otherwise the negotiation
    // failed.
    self->m_connectFailReason = success ? kFailNoMessage : kFailNegotiation;
    self->m_connectState = eConnectFailed;
}

bool cGameSpyCore::needsNatNegotiation() const { return m_owner && m_owner->gameInfo().isPublic; }

// The active side towards another client: it connects, while the other side waits in
// startPeerNatNegotiation. Without negotiation the completion runs at once.
int cGameSpyCore::connectToPlayer(int player, const sNetPlayerRecord& record) {
    if (!IsPlayerIndex(player)) return 0;
    if (needsNatNegotiation()) {
        // XOR gives both peers the same cookie whichever side computes it: 5 ^ 9 and 9 ^ 5 are
        // both 12.
        auto cookie = static_cast<std::int32_t>(m_owner->getLocalCookie() ^ record.cookie);
        queueNatNegotiation(cookie, 0, player, record.address, record.port, peerCompleteConnectToNewPlayer, this);
    } else {
        peerCompleteConnectToNewPlayer(true, record.address, record.port, player, this);
    }
    return 1;
}

// Connects to a peer once its address is usable. On failure nothing is recorded here, so the
// player's bit stays clear.
void cGameSpyCore::peerCompleteConnectToNewPlayer(bool success, const std::uint8_t address[4], std::uint16_t port,
                                                  int player, void* data) {
    auto* self = static_cast<cGameSpyCore*>(data);
    if (!success || !self->m_socket || !IsPlayerIndex(player)) return;
    char text[24];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", address[0], address[1], address[2], address[3], port);
    // The single byte sent with the attempt is our own index; the peer's connectionAttempt reads
    // it to know which player is calling.
    std::uint8_t own = static_cast<std::uint8_t>(self->m_owner->session()->getLocalPlayerIndex());
    GT2ConnectionCallbacks callbacks = ConnectionCallbacks();
    GT2Connection c = nullptr;
    if (gt2Connect(self->m_socket, &c, text, &own, 1, kConnectTimeoutMs, &callbacks, GT2False) == GT2Success) {
        self->m_connections[player] = c;
        gt2SetConnectionData(c, self);
        self->m_connectedMask = static_cast<std::uint16_t>(self->m_connectedMask | PlayerBit(player));
    }
}

// Settles a peer that called before the host named it. Now that the record is known, the
// connection must come from exactly that address and port, and the index must still be free.
void cGameSpyCore::acceptDeferred(int player, const sNetPlayerRecord& record) {
    if (!IsPlayerIndex(player)) return;
    GT2Connection c = m_deferred[player];
    // The slot is emptied first, so that whatever is decided below, expireDeferred no longer
    // handles this connection.
    m_deferred[player] = nullptr;
    if (!c || !gt2IsPending(c)) return;
    std::uint8_t address[4];
    AddressOfIp(gt2GetRemoteIP(c), address);
    if (std::memcmp(address, record.address, 4) != 0 || gt2GetRemotePort(c) != record.port ||
        (m_connectedMask & PlayerBit(player))) {
        gt2Reject(c, &kRejectFull, 1);
        return;
    }
    acceptAs(player, c);
    m_owner->session()->peerConnectionCompleted(player, true);
}

// The waiting side towards a new peer. An early connection is settled first; then, in a public
// game, the other half of the negotiation is queued with role 1. 0 means that nothing was queued,
// which is normal when no negotiation is needed.
int cGameSpyCore::startPeerNatNegotiation(int player, const sNetPlayerRecord& record) {
    acceptDeferred(player, record);
    if (!needsNatNegotiation()) return 0;
    auto cookie = static_cast<std::int32_t>(m_owner->getLocalCookie() ^ record.cookie);
    return queueNatNegotiation(cookie, 1, player, record.address, record.port, peerNatNegCompleted, this);
}

// This side opens no connection itself: the peer with role 0 does, and it arrives through
// connectionAttempt. The session only learns how the negotiation ended.
void cGameSpyCore::peerNatNegCompleted(bool success, const std::uint8_t*, std::uint16_t, int player, void* data) {
    auto* self = static_cast<cGameSpyCore*>(data);
    self->m_owner->session()->peerConnectionCompleted(player, success);
}

// Drops one player's connection and bit. Calling it for a player who is not connected only clears
// the slot.
void cGameSpyCore::disconnectPlayer(int player) {
    if (!IsPlayerIndex(player)) return;
    if (m_connectedMask & PlayerBit(player)) {
        GT2Connection c = m_connections[player];
        if (c && gt2GetConnectionSocket(c)) gt2CloseConnection(c);
        m_connectedMask = static_cast<std::uint16_t>(m_connectedMask & ~PlayerBit(player));
    }
    m_connections[player] = nullptr;
}

// Without a valid index, a set bit and a connection the packet is silently dropped. GT2False asks
// for unreliable sending, so GT2 does not resend what is lost.
void cGameSpyCore::sendTo(int player, const std::uint8_t* bytes, std::uint32_t length) {
    if (!IsPlayerIndex(player) || !(m_connectedMask & PlayerBit(player)) || !m_connections[player]) return;
    gt2Send(m_connections[player], bytes, static_cast<int>(length), GT2False);
}

// The owner's error is set before the socket is closed. The test covers a socket that setError's
// consequences may already have closed.
void cGameSpyCore::socketErrorCallback(GT2Socket) {
    m_owner->setError(eErrorUnexpectedTermination, kReasonSocketError);
    if (m_socket) closeSocket();
}

// Gives a pending connection to a player. Table, mask and core pointer are set before gt2Accept,
// so a callback that follows finds the player at once.
void cGameSpyCore::acceptAs(int player, GT2Connection connection) {
    m_connectedMask = static_cast<std::uint16_t>(m_connectedMask | PlayerBit(player));
    m_connections[player] = connection;
    gt2SetConnectionData(connection, this);
    GT2ConnectionCallbacks callbacks = ConnectionCallbacks();
    gt2Accept(connection, &callbacks);
}

// Decides about an incoming connection. A reporting host seats the caller at a free index; a
// client takes only peers that name their index and match what the host told of them. What is
// neither accepted nor deferred is rejected with one byte, which the caller reads in
// connectedCallback.
void cGameSpyCore::connectionAttempt(GT2Socket, GT2Connection connection, unsigned int ip, unsigned short port, int,
                                     const std::uint8_t* message, int length) {
    std::uint8_t address[4];
    AddressOfIp(ip, address);
    if (m_reporting) {
        if (m_blocked.contains(address)) {
            gt2Reject(connection, &kRejectBlocked, 1);
            return;
        }
        int most = m_owner->gameInfo().maxPlayers;
        if (most > kNetMaxPlayers) most = kNetMaxPlayers;
        // The mask includes the host's own bit, so maxPlayers counts the host too: with 4 allowed
        // and mask 0b0111, three are in and one more fits. The second test keeps one address from
        // taking up all the places with unfinished joins.
        if (CountBits16(m_connectedMask) < most && waitingFrom(address) < kMaxWaitingPerAddress) {
            // Index 0 is the host, so the search begins at 1 and takes the lowest free one.
            for (int i = 1; i < kNetMaxPlayers; ++i) {
                if (m_connectedMask & PlayerBit(i)) continue;
                // The session learns of the waiting player, with address and port, before the
                // connection is accepted, so its record exists by the time data arrives.
                m_owner->session()->addWaitingPlayer(i, address, port);
                acceptAs(i, connection);
                return;
            }
        }
        gt2Reject(connection, &kRejectFull, 1);
        return;
    }
    // A peer joining after us: its own index, from where the host said it is.
    if (message && length == 1 && message[0] < kNetMaxPlayers && !(m_connectedMask & PlayerBit(message[0]))) {
        int player = message[0];
        const sNetPlayerRecord& r = m_owner->session()->record(player);
        // A player the host has told of must match the record in address and port; a mismatch
        // falls through to the rejection below.
        if (m_owner->session()->players() & PlayerBit(player)) {
            if (std::memcmp(r.address, address, 4) == 0 && r.port == port) {
                acceptAs(player, connection);
                // The session waits for each peer's connection; this is it.
                m_owner->session()->peerConnectionCompleted(player, true);
                return;
            }
        } else if (!m_deferred[player] || !gt2IsPending(m_deferred[player])) {
            // The host has not told of this peer yet: it waits (the transport
            // drops it after a while) until the host does.
            m_deferred[player] = connection;
            m_deferredAt[player] = Now();
            return;
        }
    }
    gt2Reject(connection, &kRejectFull, 1);
}

// Counts the waiting players from one address. Players who have left the waiting state no longer
// count towards kMaxWaitingPerAddress.
int cGameSpyCore::waitingFrom(const std::uint8_t address[4]) const {
    const cNetGameSessionManagement* session = m_owner->session();
    int n = 0;
    for (int i = 1; i < kNetMaxPlayers; ++i) {
        if ((session->waitingPlayers() & PlayerBit(i)) && std::memcmp(session->record(i).address, address, 4) == 0) ++n;
    }
    return n;
}

// Returns kNetMaxPlayers when there is no such player. The null test matters: a null connection
// would otherwise match the first empty slot.
int cGameSpyCore::findPlayerOfConnection(GT2Connection connection) const {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (connection && m_connections[i] == connection) return i;
    }
    return kNetMaxPlayers;
}

// Frees the player's place and tells the session. A connection that is not in the table is
// ignored, so a player is not removed twice for one connection.
void cGameSpyCore::closedCallback(GT2Connection connection) {
    int player = findPlayerOfConnection(connection);
    if (player >= kNetMaxPlayers) return;
    m_connectedMask = static_cast<std::uint16_t>(m_connectedMask & ~PlayerBit(player));
    m_connections[player] = nullptr;
    m_owner->session()->removePlayer(player);
}

// The answer to an attempt of ours. While joining it settles m_connectState; a failed attempt, to
// the host or to a peer, also gives up its slot.
void cGameSpyCore::connectedCallback(GT2Connection connection, GT2Result result, const std::uint8_t* message,
                                     int length) {
    if (m_connectState == eConnecting) {
        if (result == GT2Success) {
            m_connectState = eConnected;
        } else if (result == GT2Rejected) {
            // The first byte of a rejection is the reason, such as the host's kRejectFull or
            // kRejectBlocked. An empty rejection gives kFailNoMessage.
            m_connectFailReason = message && length > 0 ? message[0] : kFailNoMessage;
            m_connectState = eConnectFailed;
        } else {
            m_connectFailReason = kFailNoMessage;
            m_connectState = eConnectFailed;
        }
    }
    // A failed attempt had already been put in the table, so it is taken out in the same way as a
    // closed connection.
    if (result != GT2Success) closedCallback(connection);
}

void cGameSpyCore::receivedCallback(GT2Connection connection, const std::uint8_t* data, int length) {
    if (!data || length <= 0) return;
    // Negotiation packets can come from an address that already has a connection. They go to the
    // negotiation kit and must not reach the packet engine as game data.
    if (HasMagic(data, length)) {
        NNProcessData(data, length, Gt2AddressOf(gt2GetRemoteIP(connection), gt2GetRemotePort(connection)));
        return;
    }
    int player = findPlayerOfConnection(connection);
    if (player >= kNetMaxPlayers) return;
    m_owner->packetEngine()->receivePacket(player, data, static_cast<std::uint32_t>(length), 0, 0);
}

// Sorts packets that belong to no GT2 connection: queries to the reporting kit, negotiation
// packets to the negotiation kit. True tells GT2 that the packet was dealt with.
bool cGameSpyCore::unrecognizedMessageCallback(GT2Socket, unsigned int ip, unsigned short port,
                                               const std::uint8_t* data, int length) {
    if (!data || length < 2) return false;
    sUdpAddress from = Gt2AddressOf(ip, port);
    if (data[0] == kMmQueryMagic[0] && data[1] == kMmQueryMagic[1]) {
        // A query that comes while we do not report is swallowed, since there is no instance to
        // answer it.
        if (m_reporting) qr2_parse_query(nullptr, data, length, from);
        return true;
    }
    if (HasMagic(data, length)) {
        NNProcessData(data, length, from);
        return true;
    }
    return false;
}

void cGameSpyCore::registerCustomKeys() {
    qr2_register_key(kKeyAvgPing, "AVG_PING");
    qr2_register_key(kKeyMapIndex, "MAP_INDEX");
    qr2_register_key(kKeyTeamBalancing, "TEAM_BALANCING");
    qr2_register_key(kKeyFriendlyFire, "FRIENDLY_FIRE");
}

// Starts the reporting kit on GT2's own socket, which is why its queries come in through
// unrecognizedMessageCallback. The socket must exist already.
int cGameSpyCore::startReporting() {
    registerCustomKeys();
    qr2_error_t error =
        qr2_init_socket(nullptr, gt2GetSocketSOCKET(m_socket), gt2GetLocalPort(m_socket), m_owner->gameName(),
                        m_owner->secretKey(), static_cast<int>(m_owner->gameInfo().isPublic), 1, serverKeyCallback,
                        nullptr, nullptr, keyListCallback, nullptr, addErrorCallback, this);
    if (error != e_qrnoerror) {
        NetWarn("reporting does not start (kit error %d)", static_cast<int>(error));
        return 0;
    }
    // No state change is pending at the start.
    m_stateChangeCountdown = 0;
    m_nextStateChange = 0;
    qr2_register_natneg_callback(nullptr, natnegCallback);
    return 1;
}

void cGameSpyCore::stopReporting() { qr2_shutdown(nullptr); }

// Comes from the kit after a start that succeeded, so the failure goes to the owner's error
// instead of a return value.
void cGameSpyCore::addErrorCallback(qr2_error_t, char*, void* userdata) {
    static_cast<cGameSpyCore*>(userdata)->m_owner->setError(eErrorCouldNotRegisterGame, kReasonKit);
}

// A client wants to join through negotiation. Its address is not known yet, so zeros are queued;
// natNegCompletedCallback puts in the real one when the kit reports it.
void cGameSpyCore::natnegCallback(int cookie, void* userdata) {
    auto* self = static_cast<cGameSpyCore*>(userdata);
    const std::uint8_t none[4] = {};
    self->queueNatNegotiation(cookie, 1, 0, none, 0, serverNatNegCallback, self);
}

// Asks for a burst of three state change messages. A request during a burst starts the count again
// but keeps the time of the next message, so the spacing still holds.
void cGameSpyCore::requestStateChange() {
    if (m_stateChangeCountdown == 0) m_nextStateChange = Now();
    m_stateChangeCountdown = 1;
}

void cGameSpyCore::updateReporting() {
    qr2_think(nullptr);
    if (m_stateChangeCountdown == 0) return;
    std::int32_t now = Now();
    if (now - m_nextStateChange < 0) return;
    // The count goes 1, 2, 3, 0, with one message sent at each step: three in all,
    // kStateChangeSpacingMs apart.
    m_stateChangeCountdown = m_stateChangeCountdown == 3 ? 0 : m_stateChangeCountdown + 1;
    qr2_send_statechanged(nullptr);
    ++m_stateChangesSent;
    m_nextStateChange = now + kStateChangeSpacingMs;
}

// Called by the kit for one key at a time. Values are read from the owner at that moment, so a
// changed setting or player count shows in the next answer without being stored here.
void cGameSpyCore::serverKeyCallback(int keyid, qr2_buffer_t buffer, void* userdata) {
    auto* self = static_cast<cGameSpyCore*>(userdata);
    const sNetGameInfo& info = self->m_owner->gameInfo();
    switch (keyid) {
        case kQr2KeyHostname: {
            char name[kNetNameBytes];
            CopyNetName(name, info.sessionName, kNetNameBytes);
            qr2_buffer_add(buffer, name);
            break;
        }
        case kQr2KeyGamever:
            qr2_buffer_add(buffer, self->m_owner->gameVersion());
            break;
        case kQr2KeyGametype:
            qr2_buffer_add_int(buffer, info.gameType);
            break;
        case kQr2KeyGamevariant:
            qr2_buffer_add_int(buffer, info.gameVariant);
            break;
        case kQr2KeyNumplayers:
            qr2_buffer_add_int(buffer, CountBits16(self->m_owner->session()->players()));
            break;
        case kQr2KeyMaxplayers:
            qr2_buffer_add_int(buffer, info.maxPlayers);
            break;
        case kKeyAvgPing:
            qr2_buffer_add_int(buffer, self->m_owner->timeKeeper()->getAveragePing());
            break;
        case kKeyMapIndex:
            qr2_buffer_add_int(buffer, info.mapIndex);
            break;
        case kKeyTeamBalancing:
            qr2_buffer_add_int(buffer, info.teamBalancing);
            break;
        case kKeyFriendlyFire:
            qr2_buffer_add_int(buffer, info.friendlyFire);
            break;
        default:
            break;
    }
}

void cGameSpyCore::keyListCallback(qr2_key_type type, qr2_keybuffer_t buffer, void*) {
    // Only server keys are listed; for the other key types the list stays empty.
    if (type != key_server) return;
    for (int key : kServerKeys) qr2_keybuffer_add(buffer, key);
}

// Writes the search condition for a public browse. The version is always asked for, and a field of
// -1 adds nothing: with version "1", gameType 2, every other number -1, no prefix and includeFull
// 1, the text is gamever='1' and gametype = '2'. Returns false when the text does not fit out.
bool cGameSpyCore::buildFilter(const BrowseFilter& f, const char* version, char (&out)[256]) {
    char prefix[sizeof f.hostNamePrefix] = {};
    int n = 0;
    for (std::size_t i = 0; i < sizeof f.hostNamePrefix && f.hostNamePrefix[i]; ++i) {
        // Characters outside the allowed set are left out rather than refused, so "O'Neil%"
        // becomes ONeil and cannot end the quoted text early.
        if (IsPrefixChar(f.hostNamePrefix[i])) prefix[n++] = f.hostNamePrefix[i];
    }
    prefix[sizeof prefix - 1] = 0;
    char text[1024];
    int at = std::snprintf(text, sizeof text, "gamever='%s'", version);
    auto clause = [&](const char* format, int value) {
        // snprintf returns the length it wanted, so at may pass the end of text. The range test
        // then stops further clauses, and the last check refuses the result.
        if (value != -1 && at >= 0 && at < static_cast<int>(sizeof text))
            at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), format, value);
    };
    clause(" and FRIENDLY_FIRE = '%d'", f.friendlyFire);
    clause(" and TEAM_BALANCING = '%d'", f.teamBalancing);
    clause(" and gamevariant = '%d'", f.gameVariant);
    clause(" and gametype = '%d'", f.gameType);
    clause(" and MAP_INDEX = '%d'", f.mapIndex);
    clause(" and maxplayers = '%d'", f.maxPlayers);
    clause(" and numplayers >= '%d'", f.minPlayers);
    if (prefix[0] && at >= 0 && at < static_cast<int>(sizeof text))
        at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), " and hostname like '%s%%'", prefix);
    if (f.includeFull == 0 && at >= 0 && at < static_cast<int>(sizeof text))
        at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), " and numplayers != maxplayers");
    if (at < 0 || at >= static_cast<int>(sizeof out)) return false;
    // The extra byte is the terminating zero, so the longest text that fits is 255 characters.
    std::memcpy(out, text, static_cast<std::size_t>(at) + 1);
    return true;
}

// Starts a search that fills the caller's records, which must stay valid for as long as the list
// is used or updated. Returns 1 once the search runs; results come in later through
// serverBrowserCallback.
int cGameSpyCore::browseServers(const BrowseFilter& filter, const char* localAddress, ServerRecord* records,
                                std::uint32_t bytes) {
    m_servers = records;
    m_serverCount = 0;
    // Complete until a search has really started, so after an early failure nobody waits for an
    // end that does not come.
    m_browseComplete = 1;
    // Rounded down to whole records, so a partial one at the end of the buffer is not used.
    m_serverCapacity = records ? static_cast<std::int32_t>(bytes / kServerRecordBytes) : 0;
    if (!m_socket) {
        if (!createSocket(localAddress)) {
            m_owner->setError(eErrorCouldNotCreateSocket, kReasonKit);
            return 0;
        }
        m_socketOpen = 1;
        gt2Listen(m_socket, OnAttempt);
    }
    // A core that searches stops hosting; the flag goes off with the kit's instance.
    if (m_reporting) qr2_shutdown(nullptr);
    m_reporting = 0;
    registerCustomKeys();
    m_browsing = 1;
    // A browser left from an earlier search is released before its pointer is replaced.
    freeBrowser();
    m_browser = ServerBrowserNew(m_owner->gameName(), m_owner->gameName(), m_owner->secretKey(), 0, 20, 1,
                                 serverBrowserCallback, this);
    if (!m_browser) return 0;
    SBError error;
    if (m_owner->gameInfo().isPublic) {
        char text[256];
        if (!buildFilter(filter, m_owner->gameVersion(), text)) {
            NetWarn("the session filter does not fit 255 characters; refused");
            error = sbe_paramerror;
        } else {
            error = ServerBrowserUpdate(m_browser, GT2True, GT2True, kBrowseKeys, 10, text);
        }
    } else {
        unsigned port = m_owner->gameInfo().port;
        // The LAN search covers the game's port and the 100 above it. The end is held at 65535
        // because the call takes 16-bit ports: 65500 searches up to 65535, not 65600.
        unsigned last = port + 100 > 65535 ? 65535 : port + 100;
        error = ServerBrowserLANUpdate(m_browser, GT2True, static_cast<unsigned short>(port),
                                       static_cast<unsigned short>(last));
    }
    if (error == sbe_noerror) {
        m_browseComplete = 0;
        return 1;
    }
    m_owner->setError(eErrorFailureDuringGetGameList, kReasonKit);
    freeBrowser();
    m_browsing = 0;
    return 0;
}

// Gives the caller's own buffer back, or null while it is empty; count may be null.
ServerRecord* cGameSpyCore::getServerList(int* count) {
    if (count) *count = m_servers ? m_serverCount : 0;
    return m_servers && m_serverCount ? m_servers : nullptr;
}

// Only stops the updates and tells whether a search was on. The browser itself stays, because
// connectToServer may need it to send the cookie.
int cGameSpyCore::stopBrowsing() {
    int was = m_browsing;
    m_browsing = 0;
    return was;
}

void cGameSpyCore::freeBrowser() {
    if (m_browser) ServerBrowserFree(m_browser);
    m_browser = nullptr;
}

void cGameSpyCore::updateBrowsing() {
    if (!m_browsing || !m_browser) return;
    // The kit can lose its connection without reporting the end of the list; this keeps the search
    // from looking unfinished forever.
    if (!m_browseComplete && ServerBrowserState(m_browser) == sb_disconnected) m_browseComplete = 1;
    ServerBrowserThink(m_browser);
}

// Stores one key of a server in the record. Unknown keys are skipped, and a number that does not
// fit its byte is held at 255, so a remote host's text cannot wrap round.
void cGameSpyCore::serverKeyValueCallback(const char* key, const char* value, void* instance) {
    auto* target = static_cast<KeyTarget*>(instance);
    ServerRecord& r = *target->record;
    if (!key || !value) return;
    if (std::strcmp(key, "numplayers") == 0)
        r.playerCount = U8Value(value);
    else if (std::strcmp(key, "maxplayers") == 0)
        r.maxPlayers = U8Value(value);
    else if (std::strcmp(key, "MAP_INDEX") == 0)
        r.mapIndex = U8Value(value);
    else if (std::strcmp(key, "gametype") == 0)
        r.gameType = U8Value(value);
    else if (std::strcmp(key, "gamevariant") == 0)
        r.gameVariant = U8Value(value);
    else if (std::strcmp(key, "TEAM_BALANCING") == 0)
        r.teamBalancing = U8Value(value);
    else if (std::strcmp(key, "FRIENDLY_FIRE") == 0)
        r.friendlyFire = U8Value(value);
    else if (std::strcmp(key, "AVG_PING") == 0)
        r.averagePing = static_cast<std::int32_t>(LeadingNumber(value, INT_MAX));
    else if (std::strcmp(key, "hostname") == 0)
        CopyNetName(r.hostName, value, kNetNameBytes - 1);
    else if (std::strcmp(key, "gamever") == 0)
        r.versionMatch = std::strcmp(value, target->game->gameVersion()) == 0 ? 1 : 0;
}

// Keeps the list in step with the browser. Added servers are appended while there is room, updated
// ones are read again in place, and lost ones stay but no longer match.
void cGameSpyCore::serverBrowserCallback(ServerBrowser sb, SBCallbackReason reason, SBServer server, void* instance) {
    auto* self = static_cast<cGameSpyCore*>(instance);
    if (reason == sbc_updatecomplete) {
        self->m_browseComplete = 1;
        return;
    }
    if (reason == sbc_queryerror) {
        self->m_browseComplete = 1;
        self->m_owner->setError(eErrorFailureDuringGetGameList, kReasonKit);
        return;
    }
    // Relies on the kit's order of reasons, in which the ones about a single server lie between
    // added and deleted.
    if (reason < sbc_serveradded || reason > sbc_serverdeleted || !server) return;
    ServerRecord scratch;
    AddressOfIp(SBServerGetPublicInetAddress(server), scratch.publicAddress);
    scratch.publicQueryPort = SBServerGetPublicQueryPort(server);
    bool hasPrivate = SBServerHasPrivateAddress(server);
    if (hasPrivate) AddressOfIp(SBServerGetPrivateInetAddress(server), scratch.privateAddress);
    scratch.privateQueryPort = SBServerGetPrivateQueryPort(server);
    scratch.averagePing = 0;
    unsigned int mine = ServerBrowserGetMyPublicIPAddr(sb);
    // The same public address as ours means that both are behind one router, so class 1 makes
    // connectToServer use the private address.
    if (hasPrivate && SBServerGetPublicInetAddress(server) == mine) {
        scratch.natClass = 1;
    } else if (hasPrivate && SBServerGetPrivateInetAddress(server) != SBServerGetPublicInetAddress(server)) {
        scratch.natClass = 2;
        scratch.publicQueryPort = SBServerGetPublicQueryPort(server);
    } else {
        // Class 0 can be reached directly and class 2 needs negotiation; connectToServer chooses
        // its way by this value.
        scratch.natClass = SBServerDirectConnect(server) ? 0 : 2;
        if (scratch.natClass == 2) scratch.publicQueryPort = SBServerGetPublicQueryPort(server);
    }
    ServerRecord* match = nullptr;
    for (int i = 0; self->m_servers && i < self->m_serverCount; ++i) {
        ServerRecord& r = self->m_servers[i];
        // Address and port together identify a server, since several may share one public address.
        if (std::memcmp(r.publicAddress, scratch.publicAddress, 4) == 0 && r.publicQueryPort == scratch.publicQueryPort) {
            match = &r;
            break;
        }
    }
    switch (reason) {
        case sbc_serveradded: {
            KeyTarget target{self->m_owner, &scratch};
            SBServerEnumKeys(server, serverKeyValueCallback, &target);
            if (self->m_servers && self->m_serverCount < self->m_serverCapacity)
                self->m_servers[self->m_serverCount++] = scratch;
            break;
        }
        case sbc_serverupdated:
            if (match) {
                KeyTarget target{self->m_owner, match};
                SBServerEnumKeys(server, serverKeyValueCallback, &target);
            }
            break;
        default:
            // The record is not removed, so the positions of the others do not change while a
            // caller is using the list.
            if (match) match->versionMatch = 0;
            break;
    }
}

// Only starts the check; the answer is fetched by updateAvailability on later updates.
int cGameSpyCore::startAvailabilityCheck() {
    GSIStartAvailableCheck(m_owner->gameName());
    m_availability = eAvailPending;
    return 1;
}

void cGameSpyCore::updateAvailability() {
    if (m_availability != eAvailPending) return;
    switch (GSIAvailableCheckThink()) {
        case GSIACWaiting:
            break;
        case GSIACAvailable:
            m_availability = eAvailable;
            break;
        case GSIACUnavailable:
            m_availability = eUnavailable;
            break;
        case GSIACTemporarilyUnavailable:
            m_availability = eTemporarilyUnavailable;
            break;
        // An answer that is not known counts as available, so it does not block play.
        default:
            m_availability = eAvailable;
            break;
    }
}

// Adds a negotiation at the end of the queue; natNegUpdate starts it when it reaches the head.
// When the queue is full it returns 0 and the callback is not run, so the caller has to deal with
// that.
int cGameSpyCore::queueNatNegotiation(std::int32_t cookie, std::int32_t role, int player, const std::uint8_t address[4],
                                      std::uint16_t port, NatNegotiationCallback callback, void* data) {
    if (m_natCount >= kNatQueueLength) return 0;
    NatNegotiation& n = m_natQueue[m_natCount++];
    n.cookie = cookie;
    n.role = role;
    std::memcpy(n.peerAddress, address, 4);
    n.peerPort = port;
    n.player = player;
    n.callback = callback;
    n.data = data;
    return 1;
}

void cGameSpyCore::removeNatHead() {
    if (m_natCount <= 0) return;
    // The head is always slot 0, so the rest moves down by one and the slot freed at the end is
    // reset.
    for (int i = 1; i < m_natCount; ++i) m_natQueue[i - 1] = m_natQueue[i];
    m_natQueue[--m_natCount] = NatNegotiation{};
}

// Fails whatever is still queued. The entry is copied and removed before its callback runs,
// because the callback may close the socket or queue something new.
void cGameSpyCore::scrollNatQueue() {
    while (m_natCount > 0) {
        NatNegotiation head = m_natQueue[0];
        removeNatHead();
        if (head.callback) head.callback(false, head.peerAddress, head.peerPort, head.player, head.data);
    }
}

// Runs one negotiation at a time. If the head cannot start, for instance because closeSocket has
// taken the socket, it and all behind it fail.
void cGameSpyCore::natNegUpdate() {
    if (!m_natRunning && m_natCount > 0) {
        NatNegotiation head = m_natQueue[0];
        bool started = m_socket && NNBeginNegotiationWithSocket(gt2GetSocketSOCKET(m_socket), head.cookie, head.role,
                                                                nullptr, natNegCompletedCallback, this) == ne_noerror;
        if (started) {
            m_natRunning = 1;
        } else {
            removeNatHead();
            if (head.callback) head.callback(false, head.peerAddress, head.peerPort, head.player, head.data);
            scrollNatQueue();
        }
    }
    NNThink();
}

// Ends the head negotiation and tells whoever queued it. A result that finds the queue empty, as
// after a cancel, is ignored.
void cGameSpyCore::natNegCompletedCallback(NegotiateResult result, SOCKET, const sUdpAddress* peer, void* userdata) {
    auto* self = static_cast<cGameSpyCore*>(userdata);
    if (self->m_natCount <= 0) return;
    self->m_natRunning = 1;
    NatNegotiation head = self->m_natQueue[0];
    std::uint8_t address[4];
    std::uint16_t port = head.peerPort;
    std::memcpy(address, head.peerAddress, 4);
    // The address found by the kit replaces the queued one; without a usable one the queued
    // address stands.
    if (peer && peer->port) {
        std::memcpy(address, peer->address, 4);
        port = peer->port;
    }
    // Removed and marked idle before the callback, so the queue is consistent if the callback
    // queues another.
    self->removeNatHead();
    self->m_natRunning = 0;
    if (head.callback) head.callback(result == nr_success, address, port, head.player, head.data);
    if (result != nr_success) self->scrollNatQueue();
}

// Drops the queue without running callbacks, unlike scrollNatQueue. Only the head can be under
// way, so only its cookie is cancelled in the kit.
void cGameSpyCore::cancelNatNegotiations() {
    if (m_natCount > 0) NNCancel(m_natQueue[0].cookie);
    for (NatNegotiation& n : m_natQueue) n = NatNegotiation{};
    m_natCount = 0;
    m_natRunning = 0;
}
