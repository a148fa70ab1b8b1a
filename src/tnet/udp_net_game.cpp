#include "tnet/udp_net_game.h"

#include "tnet/net_game_session_management.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"

#include <cstdio>
#include <cstring>

namespace {

std::uint16_t g_hostPort = kDefaultNetHostPort;

constexpr int kNotConnected = -1;
constexpr std::uint8_t kRejectFull = 0;
constexpr std::uint8_t kRejectAddress = 1;

constexpr int kSocketReason = 10;

}  // namespace

void SetNetHostPort(std::uint16_t port) { g_hostPort = port; }
std::uint16_t NetHostPort() { return g_hostPort; }

cUdpNetGame::cUdpNetGame() = default;

cUdpNetGame::~cUdpNetGame() { closeTransport(); }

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

void cUdpNetGame::closeTransport() {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (m_connections[i].link == Link::Made) sendSetup(m_connections[i].address, sUdpSetup{eSetupBye, 0, 0, 0});
        m_connections[i] = Connection{};
    }
    m_shim.flush(m_socket);
    m_shim.flush(m_socket);
    m_connectedMask = 0;
    m_socket.close();
}

void cUdpNetGame::reset() {
    closeTransport();
    m_shim.discard();
    cNetGame::reset();
}

void cUdpNetGame::close() {
    // The last update still has the socket to send what is due.
    cNetGame::close();
    closeTransport();
}

int cUdpNetGame::update(std::int32_t now) {
    pollNetworkLink(false);
    pump();
    if (m_state == eNetStateIdle) {
        m_shim.flush(m_socket);
        return m_error;
    }
    cNetGame::update(now);
    if (m_state == eNetStateHostRequested)
        startHosting();
    else if (m_state == eNetStateJoinRequested)
        startConnecting(now);
    if (!m_error) runConnections(now);
    m_shim.flush(m_socket);
    return m_error;
}

void cUdpNetGame::startHosting() {
    if (m_connectStage != 0) {
        m_state = eNetStateHosting;
        return;
    }
    m_error = 0;
    m_reason = 0;
    if (!openSocket(m_gameInfo.address, m_gameInfo.port)) {
        setError(eErrorCouldNotCreateSocket, kSocketReason);
        m_state = eNetStateIdle;
        return;
    }
    m_gameInfo.port = m_socket.local().port;
    m_connectedMask = PlayerBit(0);
    m_session->becomeHost();
    m_state = eNetStateHosting;
}

void cUdpNetGame::startConnecting(std::int32_t now) {
    if (m_connectStage == 0) {
        m_error = 0;
        m_reason = 0;
        if (!openSocket(m_localAddress, m_localPort)) {
            setError(eErrorCouldNotConnectToSocket, kSocketReason);
            m_state = eNetStateIdle;
            return;
        }
        Connection& host = m_connections[0];
        host = Connection{};
        host.link = Link::ToHost;
        std::memcpy(host.address.address, m_gameInfo.address, 4);
        host.address.port = m_gameInfo.port;
        host.started = now;
        host.lastTry = now;
        m_connectedMask = PlayerBit(0);
        sendSetup(host.address, sUdpSetup{eSetupConnect, 0, 0, getLocalCookie()});
        m_connectStage = 1;
    }
}

void cUdpNetGame::runConnections(std::int32_t now) {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        Connection& c = m_connections[i];
        if (c.link != Link::ToHost && c.link != Link::ToPeer) continue;
        if (now - c.started >= kConnectTimeoutMs) {
            if (c.link == Link::ToHost) {
                drop(i);
                m_state = eNetStateIdle;
                setError(eErrorCouldNotConnectToSocket, 1);
            } else {
                drop(i);
                m_session->peerConnectionCompleted(i, false);
            }
            continue;
        }
        if (now - c.lastTry < kSetupRetryMs) continue;
        c.lastTry = now;
        if (c.link == Link::ToHost)
            sendSetup(c.address, sUdpSetup{eSetupConnect, 0, 0, getLocalCookie()});
        else
            sendSetup(c.address, sUdpSetup{eSetupPeerHello, static_cast<std::uint8_t>(m_session->getLocalPlayerIndex()), 0,
                                           getLocalCookie()});
    }
}

void cUdpNetGame::pump() {
    std::uint8_t buffer[2048];
    sUdpAddress from;
    for (int n; (n = m_socket.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
        // A datagram longer than the buffer reports its full length.
        receiveDatagram(from, buffer, static_cast<std::uint32_t>(n));
    }
}

void cUdpNetGame::receiveDatagram(const sUdpAddress& from, const std::uint8_t* bytes, std::uint32_t length) {
    ++m_counters.datagrams;
    if (m_error || !hasParts()) {
        ++m_counters.whileInError;
        return;
    }
    if (!bytes || length == 0 || length > kMaxPacketBytes) {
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
    m_packetEngine->receivePacket(player, bytes, length, 0, 0);
}

int cUdpNetGame::connectionAt(const sUdpAddress& from) const {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (m_connections[i].link != Link::None && m_connections[i].address == from) return i;
    }
    return kNotConnected;
}

void cUdpNetGame::receiveSetup(const sUdpAddress& from, const std::uint8_t* bytes, std::uint32_t length) {
    sUdpSetup m;
    if (!ReadUdpSetup(bytes, length, m)) {
        ++m_counters.badSetup;
        NetWarn("a set-up datagram of %u bytes from port %u does not read; dropped", length, from.port);
        return;
    }
    int at = connectionAt(from);
    switch (m.kind) {
        case eSetupConnect: {
            if (!m_isHost || m_state != eNetStateHosting) break;
            if (at != kNotConnected) {
                // Our answer was lost: the same one again.
                if (m_connections[at].link == Link::Made)
                    sendSetup(from, sUdpSetup{eSetupAccept, static_cast<std::uint8_t>(at), 0, 0});
                return;
            }
            int most = m_gameInfo.maxPlayers ? m_gameInfo.maxPlayers : kNetMaxPlayers;
            int free = kNotConnected;
            for (int i = 1; i < kNetMaxPlayers && free == kNotConnected; ++i) {
                if (!(m_connectedMask & PlayerBit(i))) free = i;
            }
            if (CountBits16(m_connectedMask) >= most || free == kNotConnected) {
                sendSetup(from, sUdpSetup{eSetupReject, 0, kRejectFull, 0});
                return;
            }
            Connection& c = m_connections[free];
            c = Connection{};
            c.link = Link::Made;
            c.address = from;
            c.cookie = m.cookie;
            m_connectedMask = static_cast<std::uint16_t>(m_connectedMask | PlayerBit(free));
            m_session->addWaitingPlayer(free, from.address, from.port);
            sendSetup(from, sUdpSetup{eSetupAccept, static_cast<std::uint8_t>(free), 0, 0});
            return;
        }
        case eSetupAccept:
        case eSetupReject: {
            // The host answers each repeated connect; the answers after the first change nothing.
            if (at == 0 && m.kind == eSetupAccept && m_connections[0].link == Link::Made) return;
            if (at != 0 || m_connections[0].link != Link::ToHost || m_state != eNetStateJoinRequested) break;
            if (m.kind == eSetupAccept) {
                m_connections[0].link = Link::Made;
                m_state = eNetStateJoined;
            } else {
                drop(0);
                m_state = eNetStateIdle;
                setError(eErrorCouldNotConnectToSocket, m.reason == kRejectAddress ? 2 : 1);
            }
            return;
        }
        case eSetupPeerHello: {
            // Only from the address and with the cookie the host announced.
            if (m_isHost || !m_session->hasLocalPlayerIndex() || at != m.index) break;
            Connection& c = m_connections[at];
            if ((c.link != Link::Announced && c.link != Link::Made) || c.cookie != m.cookie) break;
            c.link = Link::Made;
            sendSetup(from, sUdpSetup{eSetupPeerWelcome, static_cast<std::uint8_t>(m_session->getLocalPlayerIndex()), 0,
                                      getLocalCookie()});
            return;
        }
        case eSetupPeerWelcome: {
            if (m_isHost || at != m.index) break;
            Connection& c = m_connections[at];
            if (c.link != Link::ToPeer || c.cookie != m.cookie) break;
            c.link = Link::Made;
            m_session->peerConnectionCompleted(at, true);
            return;
        }
        case eSetupBye:
            if (at == kNotConnected) break;
            drop(at);
            m_session->removePlayer(at);
            return;
        default:
            break;
    }
    ++m_counters.strangers;
}

void cUdpNetGame::sendSetup(const sUdpAddress& to, const sUdpSetup& message) {
    std::uint8_t bytes[kUdpSetupMaxBytes];
    std::uint32_t length = WriteUdpSetup(message, bytes);
    if (length) m_shim.send(m_socket, to, bytes, length);
}

void cUdpNetGame::drop(int player) {
    if (!IsPlayerIndex(player)) return;
    m_connections[player] = Connection{};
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
    m_shim.send(m_socket, m_connections[player].address, bytes, length);
}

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

int cUdpNetGame::startPeerConnection(int player, const sNetPlayerRecord& record) {
    if (!IsPlayerIndex(player) || player == 0 || player == m_session->getLocalPlayerIndex()) return 0;
    auto now = static_cast<std::int32_t>(GetNetTimeMs());
    Connection& c = m_connections[player];
    c = Connection{};
    c.link = Link::ToPeer;
    std::memcpy(c.address.address, record.address, 4);
    c.address.port = record.port;
    c.cookie = record.cookie;
    c.started = now;
    c.lastTry = now;
    m_connectedMask = static_cast<std::uint16_t>(m_connectedMask | PlayerBit(player));
    sendSetup(c.address, sUdpSetup{eSetupPeerHello, static_cast<std::uint8_t>(m_session->getLocalPlayerIndex()), 0,
                                   getLocalCookie()});
    return 1;
}

void cUdpNetGame::disconnectPlayers(std::uint16_t players) {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (!(players & PlayerBit(i)) || m_connections[i].link == Link::None) continue;
        if (m_connections[i].link == Link::Made) sendSetup(m_connections[i].address, sUdpSetup{eSetupBye, 0, 0, 0});
        drop(i);
    }
}

bool cUdpNetGame::isConnectedTo(int player) const {
    return IsPlayerIndex(player) && m_connections[player].link == Link::Made;
}
