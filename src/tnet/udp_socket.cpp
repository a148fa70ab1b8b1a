/*
 * Sends and receives IPv4 datagrams without blocking, with two ways to receive. Opening binds the
 * socket, reads back the bound address and then tries to set up the ring; if that fails, m_ring
 * stays null and receiveFrom uses recvfrom. With a ring, the kernel fills buffers and queues
 * completions, and receivePosted takes a completion, copies its datagram out and gives the buffer
 * back. The ring state is changed without a lock, so calls on one socket must not overlap.
 */
#include "tnet/udp_socket.h"

#include "tnet/net_warn.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <netinet/in.h>
#include <new>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The address bytes are in network order already and are copied as they are; only the port is
// swapped.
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

}  // namespace

// The posted receive: one io_uring with a multishot receive on the socket,
// drawing from a ring of buffers that each hold one datagram. The memory is
// mapped once when the socket opens.
namespace {

constexpr std::size_t kRingPageBytes = 4096;
// The Ring record sits halfway into the first page, behind the buffer ring: 32 entries of 16 bytes
// end at 512, well below 2048.
constexpr std::size_t kRingRecordOffset = 2048;
// Bounds the loop in receivePosted when each newly posted receive ends at once without a datagram.
constexpr int kMaxRearms = 4;
constexpr std::size_t kRingTailOffset = 14;
// Must be a power of two: the kernel demands it for a buffer ring, and giveBack masks with the
// count less one.
constexpr unsigned kRingBuffers = 32;
// 16 bytes of result header, 16 of sender address and 2048 of payload make 2080 for one buffer; a
// longer datagram loses its end.
constexpr std::uint32_t kRingBufferBytes = sizeof(io_uring_recvmsg_out) + sizeof(sockaddr_in) + 2048;

}  // namespace

struct cUdpSocket::Ring {
    static constexpr unsigned kBuffers = kRingBuffers;
    static constexpr unsigned kCompletions = 64;
    static constexpr std::uint32_t kHeaderBytes = sizeof(io_uring_recvmsg_out) + sizeof(sockaddr_in);
    static constexpr std::uint32_t kBufferBytes = kRingBufferBytes;

    int fd = -1;
    void* sqRing = nullptr;
    std::size_t sqRingBytes = 0;
    void* cqRing = nullptr;  // the same mapping as sqRing when the kernel has one for both
    std::size_t cqRingBytes = 0;
    io_uring_sqe* sqes = nullptr;
    std::size_t sqesBytes = 0;
    unsigned* sqHead = nullptr;
    unsigned* sqTail = nullptr;
    unsigned sqMask = 0;
    unsigned* sqArray = nullptr;
    unsigned* cqHead = nullptr;
    unsigned* cqTail = nullptr;
    unsigned cqMask = 0;
    io_uring_cqe* cqes = nullptr;
    // kBuffers entries at the start of the mapping; the kernel reads the
    // ring's tail from the last two bytes of the first entry.
    io_uring_buf* buffers = nullptr;
    std::uint8_t* memory = nullptr;        // the buffers, after the first page
    // Counts the buffers handed over so far and wraps at 65536; as that is a multiple of 32, the
    // masked slot stays right across the wrap.
    unsigned short bufferTail = 0;
    msghdr header{};
    bool armed = false;

    std::uint8_t* buffer(unsigned id) const { return memory + static_cast<std::size_t>(id) * kBufferBytes; }
    // Offers a buffer to the kernel. The entry must be complete before the release store moves the
    // tail, since the kernel may fill the buffer from then on. The entry's reserved field is left
    // alone, because in the first entry it is the tail itself.
    void giveBack(unsigned id) {
        io_uring_buf& b = buffers[bufferTail & (kBuffers - 1)];
        b.addr = reinterpret_cast<std::uint64_t>(buffer(id));
        b.len = kBufferBytes;
        b.bid = static_cast<std::uint16_t>(id);
        ++bufferTail;
        auto* tail = reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(buffers) + kRingTailOffset);
        __atomic_store_n(tail, bufferTail, __ATOMIC_RELEASE);
    }
    // Posts the multishot receive; false when the kernel refuses it.
    bool arm(int socket) {
        unsigned tail = *sqTail;
        io_uring_sqe* e = &sqes[tail & sqMask];
        std::memset(e, 0, sizeof *e);
        e->opcode = IORING_OP_RECVMSG;
        e->fd = socket;
        e->addr = reinterpret_cast<std::uint64_t>(&header);
        e->len = 0;
        e->msg_flags = MSG_TRUNC;
        e->ioprio = IORING_RECV_MULTISHOT;
        e->flags = IOSQE_BUFFER_SELECT;
        e->buf_group = 0;
        sqArray[tail & sqMask] = tail & sqMask;
        __atomic_store_n(sqTail, tail + 1, __ATOMIC_RELEASE);
        armed = syscall(__NR_io_uring_enter, fd, 1, 0, 0, nullptr, 0) == 1;
        return armed;
    }
};

namespace {

constexpr std::size_t kRingMappingBytes = kRingPageBytes + kRingBuffers * static_cast<std::size_t>(kRingBufferBytes);
static_assert(sizeof(io_uring_buf) * kRingBuffers <= kRingRecordOffset);

}  // namespace

bool cUdpSocket::openRing() {
    // One mapping holds the buffer ring, this record and the buffers.
    void* block = mmap(nullptr, kRingMappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    static_assert(kRingRecordOffset + sizeof(Ring) <= kRingPageBytes);
    auto* r = new (static_cast<std::uint8_t*>(block) + kRingRecordOffset) Ring();
    r->buffers = static_cast<io_uring_buf*>(block);
    r->memory = static_cast<std::uint8_t*>(block) + kRingPageBytes;
    // Set before the first step that needs undoing through closeRing, so that a half-built ring
    // can be taken down from here on.
    m_ring = r;
    io_uring_params params{};
    params.flags = IORING_SETUP_CQSIZE;
    params.cq_entries = Ring::kCompletions;
    r->fd = static_cast<int>(syscall(__NR_io_uring_setup, 2, &params));
    // With this feature one mapping covers both queues, so its size is the larger of the two and
    // it is unmapped once.
    if (r->fd < 0 || !(params.features & IORING_FEAT_SINGLE_MMAP)) {
        closeRing();
        return false;
    }
    r->sqRingBytes = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    r->cqRingBytes = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    if (r->cqRingBytes > r->sqRingBytes) r->sqRingBytes = r->cqRingBytes;
    r->sqRing = mmap(nullptr, r->sqRingBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, r->fd, IORING_OFF_SQ_RING);
    if (r->sqRing == MAP_FAILED) {
        r->sqRing = nullptr;
        closeRing();
        return false;
    }
    r->cqRing = r->sqRing;
    r->sqesBytes = params.sq_entries * sizeof(io_uring_sqe);
    void* sqes = mmap(nullptr, r->sqesBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, r->fd, IORING_OFF_SQES);
    if (sqes == MAP_FAILED) {
        closeRing();
        return false;
    }
    r->sqes = static_cast<io_uring_sqe*>(sqes);
    auto* sq = static_cast<std::uint8_t*>(r->sqRing);
    r->sqHead = reinterpret_cast<unsigned*>(sq + params.sq_off.head);
    r->sqTail = reinterpret_cast<unsigned*>(sq + params.sq_off.tail);
    r->sqMask = *reinterpret_cast<unsigned*>(sq + params.sq_off.ring_mask);
    r->sqArray = reinterpret_cast<unsigned*>(sq + params.sq_off.array);
    r->cqHead = reinterpret_cast<unsigned*>(sq + params.cq_off.head);
    r->cqTail = reinterpret_cast<unsigned*>(sq + params.cq_off.tail);
    r->cqMask = *reinterpret_cast<unsigned*>(sq + params.cq_off.ring_mask);
    r->cqes = reinterpret_cast<io_uring_cqe*>(sq + params.cq_off.cqes);

    io_uring_buf_reg reg{};
    reg.ring_addr = reinterpret_cast<std::uint64_t>(r->buffers);
    reg.ring_entries = Ring::kBuffers;
    reg.bgid = 0;
    if (syscall(__NR_io_uring_register, r->fd, IORING_REGISTER_PBUF_RING, &reg, 1) != 0) {
        closeRing();
        return false;
    }
    // The kernel needs the buffers before the receive is posted, or the receive would end for want
    // of one.
    for (unsigned i = 0; i < Ring::kBuffers; ++i) r->giveBack(i);
    r->header.msg_namelen = sizeof(sockaddr_in);
    if (!r->arm(m_fd)) {
        closeRing();
        return false;
    }
    return true;
}

void cUdpSocket::closeRing() {
    Ring* r = m_ring;
    if (!r) return;
    m_ring = nullptr;
    // Closing the ring cancels the posted receive.
    if (r->fd >= 0) ::close(r->fd);
    if (r->sqes) munmap(r->sqes, r->sqesBytes);
    if (r->sqRing) munmap(r->sqRing, r->sqRingBytes);
    // The record lies inside the block it describes, so the pointer is copied out before the
    // record is destroyed and unmapped with it.
    void* block = r->buffers;
    r->~Ring();
    munmap(block, kRingMappingBytes);
}

int cUdpSocket::receivePosted(sUdpAddress& from, std::uint8_t* buffer, std::uint32_t capacity) {
    Ring& r = *m_ring;
    for (int rearmed = 0;;) {
        unsigned head = *r.cqHead;
        if (head == __atomic_load_n(r.cqTail, __ATOMIC_ACQUIRE)) {
            if (r.armed || rearmed == kMaxRearms) return -1;
            // The posted receive ended (its buffers ran out, or an error
            // ended it): post it again, and look once more.
            ++rearmed;
            if (!r.arm(m_fd)) {
                // r is gone after closeRing; with m_ring null, receiveFrom takes the recvfrom path
                // and cannot come back here.
                closeRing();
                return receiveFrom(from, buffer, capacity);
            }
            continue;
        }
        // Copied before the head moves, because the kernel may then reuse the slot.
        io_uring_cqe cqe = r.cqes[head & r.cqMask];
        __atomic_store_n(r.cqHead, head + 1, __ATOMIC_RELEASE);
        if (!(cqe.flags & IORING_CQE_F_MORE)) r.armed = false;
        if (!(cqe.flags & IORING_CQE_F_BUFFER)) continue;  // as a refused earlier send: the next may wait
        // The buffer id is in the upper 16 bits: flags 0x00050003 give buffer 5, with more
        // completions to follow.
        unsigned id = cqe.flags >> IORING_CQE_BUFFER_SHIFT;
        if (id >= Ring::kBuffers) continue;
        // An error, or too short to hold the header and the sender; the buffer still has to go
        // back, or the ring would have one less.
        if (cqe.res < static_cast<std::int32_t>(Ring::kHeaderBytes)) {
            r.giveBack(id);
            continue;
        }
        const std::uint8_t* b = r.buffer(id);
        io_uring_recvmsg_out out;
        std::memcpy(&out, b, sizeof out);
        sockaddr_in s{};
        std::memcpy(&s, b + sizeof out, sizeof s);
        from = FromSockaddr(s);
        // A 100-byte datagram arrives as 132; with a capacity of 64, 64 bytes are copied and 100
        // is returned. One of 3000 bytes has 2048 in the buffer and returns 3000.
        std::uint32_t got = static_cast<std::uint32_t>(cqe.res) - Ring::kHeaderBytes;
        std::uint32_t copy = got < capacity ? got : capacity;
        if (copy > out.payloadlen) copy = out.payloadlen;
        std::memcpy(buffer, b + Ring::kHeaderBytes, copy);
        // Comes after the copy, since the kernel may overwrite the buffer once it is back.
        r.giveBack(id);
        return static_cast<int>(out.payloadlen);
    }
}

bool sUdpAddress::operator==(const sUdpAddress& other) const {
    return port == other.port && std::memcmp(address, other.address, 4) == 0;
}

bool cUdpSocket::open(const sUdpAddress& local) {
    close();
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        NetWarn("no UDP socket: %s", std::strerror(errno));
        return false;
    }
    sockaddr_in s = ToSockaddr(local);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
        NetWarn("cannot bind UDP port %u: %s", local.port, std::strerror(errno));
        close();
        return false;
    }
    socklen_t size = sizeof s;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&s), &size);
    m_local = FromSockaddr(s);
    // Without the posted receive, each look is a receive call.
    openRing();
    return true;
}

void cUdpSocket::close() {
    // The ring goes first, as its posted receive still refers to the socket.
    closeRing();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_local = sUdpAddress{};
}

bool cUdpSocket::sendTo(const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length) {
    if (m_fd < 0) return false;
    sockaddr_in s = ToSockaddr(to);
    return ::sendto(m_fd, bytes, length, 0, reinterpret_cast<sockaddr*>(&s), sizeof s) == static_cast<ssize_t>(length);
}

int cUdpSocket::receiveFrom(sUdpAddress& from, std::uint8_t* buffer, std::uint32_t capacity) {
    if (m_fd < 0) return -1;
    if (m_ring) return receivePosted(from, buffer, capacity);
    sockaddr_in s{};
    socklen_t size = sizeof s;
    for (;;) {
        // MSG_TRUNC makes the return value the datagram's full length, even beyond capacity; an
        // empty datagram gives 0, which differs from the -1 for none.
        ssize_t n = ::recvfrom(m_fd, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&s), &size);
        if (n >= 0) {
            from = FromSockaddr(s);
            return static_cast<int>(n);
        }
        // A refused earlier send reports itself here; the next datagram may wait behind it.
        if (errno == ECONNREFUSED || errno == EINTR) continue;
        return -1;
    }
}
