/*
 * Sends and receives datagrams on one IPv4 socket, through a posted receive or through plain
 * calls. While m_ring is set, receives read the ring; once it reports that it no longer works,
 * receiveArrived closes it and the socket stays with calls until the next open. The link state is
 * applied here too: with the link down a send reports success without sending, and arrivals are
 * taken and thrown away.
 */
#include "platform/netstack/udp_socket.h"

#include "platform/netstack/net_stack.h"
#include "platform/netstack/stack_log.h"
#include "platform/netstack/udp_receive_ring.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The address bytes are in network order already and are copied as they are; only the port needs
// turning.
sockaddr_in ToSockaddr(const sUdpAddress& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = htons(a.port);
    std::memcpy(&s.sin_addr.s_addr, a.address, 4);
    return s;
}

sUdpAddress FromSockaddr(const sockaddr_in& s) {
    sUdpAddress a;
    std::memcpy(a.address, &s.sin_addr.s_addr, 4);
    a.port = ntohs(s.sin_port);
    return a;
}

// File scope: a switch for tests that want the plain receive calls.
std::atomic<bool> g_ringAllowed{true};

}  // namespace

bool sUdpAddress::operator==(const sUdpAddress& other) const {
    return port == other.port && std::memcmp(address, other.address, 4) == 0;
}

bool cUdpSocket::open(const sUdpAddress& local) {
    // An open socket is replaced, and after a failed open the object is closed.
    close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        StackWarn("no UDP socket: %s", std::strerror(errno));
        return false;
    }
    sockaddr_in s = ToSockaddr(local);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
        StackWarn("cannot bind UDP port %u: %s", local.port, std::strerror(errno));
        close();
        return false;
    }
    socklen_t size = sizeof s;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&s), &size);
    // Read back from the system, because with port 0 the number is known only after the bind.
    m_local = FromSockaddr(s);
    // The switch is read only here, so changing it leaves open sockets as they are. A null ring is
    // no failure: receives then go by calls.
    if (g_ringAllowed.load(std::memory_order_relaxed)) m_ring = cUdpReceiveRing::Open(m_fd);
    return true;
}

void cUdpSocket::SetReceiveRingAllowed(bool allowed) { g_ringAllowed.store(allowed, std::memory_order_relaxed); }

bool cUdpSocket::ReceiveRingAllowed() { return g_ringAllowed.load(std::memory_order_relaxed); }

void cUdpSocket::closeRing() {
    // Deleting null does nothing, so this also serves a socket without a ring.
    cUdpReceiveRing::Close(m_ring);
    m_ring = nullptr;
}

bool cUdpSocket::enableBroadcast() {
    int on = 1;
    return m_fd >= 0 && ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

void cUdpSocket::close() {
    // The posted receive leaves the socket first.
    closeRing();
    if (m_fd >= 0) ::close(m_fd);
    // Back to the unopened state, so a second close, as from the destructor, finds nothing to do.
    m_fd = -1;
    m_local = sUdpAddress{};
}

bool cUdpSocket::sendTo(const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length) {
    if (m_fd < 0) return false;
    // Into a pulled cable: the datagram leaves and goes nowhere.
    if (!NetStackLinkUp()) return true;
    sockaddr_in s = ToSockaddr(to);
    // The socket does not block, so a full send buffer gives false instead of a wait.
    return ::sendto(m_fd, bytes, length, 0, reinterpret_cast<sockaddr*>(&s), sizeof s) == static_cast<ssize_t>(length);
}

int cUdpSocket::receiveBatch(sUdpDatagram* datagrams, int count) {
    // Taken before the link is tested, so that datagrams from the time the link was down are used
    // up. The caller's buffers may have been written even when the result is 0.
    const int n = receiveArrived(datagrams, count);
    // With the cable out nothing arrives: what the system held meanwhile is
    // lost, as it would be on the wire.
    return NetStackLinkUp() ? n : 0;
}

int cUdpSocket::receiveArrived(sUdpDatagram* datagrams, int count) {
    if (m_fd < 0 || !datagrams || count <= 0) return 0;
    if (m_ring) {
        bool working = true;
        const int n = m_ring->take(datagrams, count, working);
        if (working) return n;
        StackWarn("UDP port %u: the posted receive failed; receiving by calls", m_local.port);
        // The ring's receive must be off the socket before the calls, or both would take from the
        // same queue. With count 8 and 3 from the ring, the calls fill places 3 to 7.
        closeRing();
        // What the ring took comes first; what waits behind it, by calls.
        return n < count ? n + receiveCalls(datagrams + n, count - n) : n;
    }
    return receiveCalls(datagrams, count);
}

int cUdpSocket::receiveCalls(sUdpDatagram* datagrams, int count) {
    constexpr int kMost = 16;
    // The arrays below have 16 places, so a larger count still brings at most 16 datagrams.
    if (count > kMost) count = kMost;
    mmsghdr headers[kMost];
    iovec parts[kMost];
    sockaddr_in senders[kMost];
    std::memset(headers, 0, sizeof(mmsghdr) * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        parts[i].iov_base = datagrams[i].buffer;
        parts[i].iov_len = datagrams[i].capacity;
        headers[i].msg_hdr.msg_iov = &parts[i];
        headers[i].msg_hdr.msg_iovlen = 1;
        headers[i].msg_hdr.msg_name = &senders[i];
        headers[i].msg_hdr.msg_namelen = sizeof senders[i];
    }
    for (;;) {
        // MSG_TRUNC makes msg_len the full length even where the buffer was too small. With
        // nothing waiting the call fails at once, and the result is 0.
        const int n = ::recvmmsg(m_fd, headers, static_cast<unsigned>(count), MSG_TRUNC, nullptr);
        if (n >= 0) {
            for (int i = 0; i < n; ++i) {
                datagrams[i].length = headers[i].msg_len;
                datagrams[i].from = FromSockaddr(senders[i]);
            }
            return n;
        }
        // As for receiveFrom: a refused earlier send reports itself here.
        if (errno == ECONNREFUSED || errno == EINTR) continue;
        return 0;
    }
}

// An empty datagram is a valid result of 0, so callers must test for -1 to learn that none waits.
int cUdpSocket::receiveFrom(sUdpAddress& from, std::uint8_t* buffer, std::uint32_t capacity) {
    if (m_fd < 0) return -1;
    if (m_ring) {
        sUdpDatagram d;
        d.buffer = buffer;
        d.capacity = capacity;
        // Goes through receiveBatch to share its link test and its change to calls when the ring
        // fails.
        if (receiveBatch(&d, 1) != 1) return -1;
        from = d.from;
        return static_cast<int>(d.length);
    }
    sockaddr_in s{};
    socklen_t size = sizeof s;
    for (;;) {
        ssize_t n = ::recvfrom(m_fd, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&s), &size);
        // With the link down the loop reads and drops each waiting datagram until the socket is
        // empty and the call fails.
        if (n >= 0 && !NetStackLinkUp()) continue;
        if (n >= 0) {
            from = FromSockaddr(s);
            return static_cast<int>(n);
        }
        // A refused earlier send reports itself here; the next datagram may wait behind it.
        if (errno == ECONNREFUSED || errno == EINTR) continue;
        return -1;
    }
}
