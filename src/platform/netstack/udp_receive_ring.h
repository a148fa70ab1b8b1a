#pragma once
// A receive kept posted on a UDP socket: one io_uring with a multishot
// receive that the kernel fills, as datagrams arrive, into buffers of ours.
// Looking for waiting datagrams then reads memory, with no system call
// while none waits; the buffers taken go back to the kernel a batch at a
// time, one system call for many datagrams.
//
// The kernel finishes each receive in the thread that posted it, on its
// next way out of the kernel (it is woken for it), so another thread may
// look too. A posted receive that ends (its buffers ran out, an earlier
// send was refused, the posting thread ended) is posted again by the next
// look, from the thread that looks, once what it brought is taken: the
// order of arrival holds.

#include "platform/netstack/udp_socket.h"

#include <cstddef>
#include <cstdint>

class cUdpReceiveRing {
public:
    // Buffers given to the kernel; datagrams beyond them wait in the socket.
    static constexpr unsigned kBuffers = 64;
    static constexpr std::uint32_t kPayloadBytes = 2048;
    // Buffers taken before they go back in one call.
    static constexpr unsigned kReturnBatch = 16;

    // A ring posted on the socket, or null where the system has none (or
    // refuses the receive): the socket then makes a receive call a look.
    static cUdpReceiveRing* Open(int socket);
    // Takes the posted receive off the socket and frees the ring.
    static void Close(cUdpReceiveRing* ring);

    // Up to count waiting datagrams, in order, each into the caller's
    // buffer as a receive call would (the full length, the rest cut off):
    // how many came. False in `working` when the ring can no longer
    // receive; the caller closes it and receives by calls.
    int take(sUdpDatagram* datagrams, int count, bool& working);

    cUdpReceiveRing(const cUdpReceiveRing&) = delete;
    cUdpReceiveRing& operator=(const cUdpReceiveRing&) = delete;

private:
    cUdpReceiveRing() = default;
    ~cUdpReceiveRing();
    bool map(int socket);
    // Gives the buffers taken back and, with `post`, posts the receive, in
    // one call: false when the kernel refuses.
    bool submit(bool post);
    void* nextEntry();
    std::uint8_t* buffer(unsigned id) const;

    int m_socket = -1;
    int m_fd = -1;
    void* m_rings = nullptr;  // the submission and completion rings, one mapping
    std::size_t m_ringsBytes = 0;
    void* m_entries = nullptr;  // the submission entries
    std::size_t m_entriesBytes = 0;
    unsigned* m_sqTail = nullptr;
    unsigned m_sqMask = 0;
    unsigned* m_sqArray = nullptr;
    unsigned m_queued = 0;  // entries written and not yet submitted
    unsigned* m_cqHead = nullptr;
    unsigned* m_cqTail = nullptr;
    unsigned m_cqMask = 0;
    void* m_cqes = nullptr;
    // The first page holds the message header; the buffers follow.
    std::uint8_t* m_memory = nullptr;
    void* m_message = nullptr;
    std::uint16_t m_taken[kBuffers] = {};  // buffers taken and not yet given back
    unsigned m_takenCount = 0;
    bool m_posted = false;
    bool m_keepMemory = false;  // the kernel may still write into it
};
