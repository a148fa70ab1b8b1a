#pragma once
// One non-blocking UDP socket (IPv4). Where the system allows it, a receive
// stays posted on the socket (udp_receive_ring.h), so looking for waiting
// datagrams makes no system call while none waits; elsewhere each look is
// a receive call. Either way a look takes what has arrived, in order.
// While the link is down (net_stack.h) nothing leaves and nothing arrives.

#include <cstdint>

struct sUdpAddress {
    std::uint8_t address[4] = {};  // in dotted order
    std::uint16_t port = 0;
    bool operator==(const sUdpAddress& other) const;
};

class cUdpReceiveRing;

// One datagram of a batch receive: the caller's buffer and what came in it.
struct sUdpDatagram {
    std::uint8_t* buffer = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t length = 0;  // the full length, which may be more than capacity
    sUdpAddress from;
};

class cUdpSocket {
public:
    cUdpSocket() = default;
    ~cUdpSocket() { close(); }
    cUdpSocket(const cUdpSocket&) = delete;
    cUdpSocket& operator=(const cUdpSocket&) = delete;

    // Binds to the address (0.0.0.0: every interface) and port (0: the
    // system chooses). False, with a log line, when that fails.
    bool open(const sUdpAddress& local);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // Lets datagrams go to the broadcast address (LAN queries).
    bool enableBroadcast();
    // The address and port actually bound.
    const sUdpAddress& local() const { return m_local; }
    bool sendTo(const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length);
    // The next waiting datagram: its full length (which may be more than
    // capacity: the rest is cut off), or -1 when none waits.
    int receiveFrom(sUdpAddress& from, std::uint8_t* buffer, std::uint32_t capacity);
    // Up to count waiting datagrams (at most one system call), in order,
    // each as receiveFrom takes it: how many came (0 when none waits).
    // Fewer than count means the socket had no more.
    int receiveBatch(sUdpDatagram* datagrams, int count);
    // Whether looks read the posted receive rather than make calls.
    bool hasReceiveRing() const { return m_ring != nullptr; }
    // Sockets opened from now on post a receive where they can (the
    // default), or make a receive call every look.
    static void SetReceiveRingAllowed(bool allowed);
    static bool ReceiveRingAllowed();

private:
    int receiveArrived(sUdpDatagram* datagrams, int count);
    int receiveCalls(sUdpDatagram* datagrams, int count);
    void closeRing();

    int m_fd = -1;
    sUdpAddress m_local;
    cUdpReceiveRing* m_ring = nullptr;
};
