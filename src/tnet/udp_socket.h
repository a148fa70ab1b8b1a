#pragma once
// One non-blocking UDP socket (IPv4). Where the system allows it, a
// receive is kept posted on the socket (an io_uring multishot receive into
// a ring of buffers), so looking for the next datagram reads memory the
// kernel fills as datagrams arrive, with no system call while none waits;
// elsewhere each look is a receive call.

#include <cstdint>

struct sUdpAddress {
    std::uint8_t address[4] = {};  // in dotted order
    std::uint16_t port = 0;
    bool operator==(const sUdpAddress& other) const;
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
    // The address and port actually bound.
    const sUdpAddress& local() const { return m_local; }
    bool sendTo(const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length);
    // The next waiting datagram: its full length (which may be more than
    // capacity: the rest is cut off), or -1 when none waits.
    int receiveFrom(sUdpAddress& from, std::uint8_t* buffer, std::uint32_t capacity);

    // Whether receives go through the posted ring.
    bool receivesPosted() const { return m_ring != nullptr; }

private:
    struct Ring;
    bool openRing();
    void closeRing();
    int receivePosted(sUdpAddress& from, std::uint8_t* buffer, std::uint32_t capacity);

    int m_fd = -1;
    sUdpAddress m_local;
    Ring* m_ring = nullptr;
};
