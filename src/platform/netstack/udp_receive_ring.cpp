/*
 * Drives an io_uring through raw system calls and copies what its multishot receive delivers out
 * to the caller. Open maps the memory and posts the receive; take reads completions, copies each
 * datagram and notes its buffer in m_taken; submit hands those buffers back and, when asked, posts
 * the receive again. m_posted tells take whether an empty ring means that nothing waits or that
 * the receive has ended, and tells the destructor whether a cancel is due. Nothing here locks, so
 * calls on one ring must not overlap.
 */
#include "platform/netstack/udp_receive_ring.h"

#include <linux/io_uring.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <new>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPageBytes = 4096;
constexpr std::uint32_t kHeaderBytes = sizeof(io_uring_recvmsg_out) + sizeof(sockaddr_in);
// The kernel writes its io_uring_recvmsg_out first, then the sender's address, then the payload:
// 16 + 16 + 2048 = 2080 bytes a buffer.
constexpr std::uint32_t kBufferBytes = kHeaderBytes + cUdpReceiveRing::kPayloadBytes;
constexpr std::size_t kMemoryBytes = kPageBytes + cUdpReceiveRing::kBuffers * static_cast<std::size_t>(kBufferBytes);
// Room for a return of every buffer one by one and the receive.
constexpr unsigned kSubmissions = 2 * cUdpReceiveRing::kBuffers;
constexpr unsigned kCompletions = 4 * cUdpReceiveRing::kBuffers;
constexpr std::uint16_t kBufferGroup = 0;
constexpr std::uint64_t kReceiveTag = 1;
constexpr std::uint64_t kReturnTag = 2;
// Posts in one look that bring nothing before the ring is given up.
constexpr int kMostPostsALook = 4;

static_assert(sizeof(msghdr) <= kPageBytes);

int Setup(unsigned entries, io_uring_params* params) {
    return static_cast<int>(syscall(__NR_io_uring_setup, entries, params));
}

int Enter(int fd, unsigned submit) { return static_cast<int>(syscall(__NR_io_uring_enter, fd, submit, 0, 0, nullptr, 0)); }

int Register(int fd, unsigned opcode, void* arg, unsigned count) {
    return static_cast<int>(syscall(__NR_io_uring_register, fd, opcode, arg, count));
}

}  // namespace

cUdpReceiveRing* cUdpReceiveRing::Open(int socket) {
    auto* ring = new (std::nothrow) cUdpReceiveRing();
    if (!ring) return nullptr;
    // A failed map leaves a ring set up in part. The destructor tests each member before it
    // releases it, so Close works at any stage.
    if (!ring->map(socket)) {
        Close(ring);
        return nullptr;
    }
    // Every buffer goes to the kernel with the first post.
    for (unsigned i = 0; i < kBuffers; ++i) ring->m_taken[i] = static_cast<std::uint16_t>(i);
    // Ids 0 to 63 in order form a single run, so the first submit sends two entries: one return of
    // 64 buffers and the receive.
    ring->m_takenCount = kBuffers;
    if (!ring->submit(true)) {
        Close(ring);
        return nullptr;
    }
    return ring;
}

void cUdpReceiveRing::Close(cUdpReceiveRing* ring) { delete ring; }

bool cUdpReceiveRing::map(int socket) {
    m_socket = socket;
    void* memory = mmap(nullptr, kMemoryBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    m_memory = static_cast<std::uint8_t*>(memory);
    auto* message = new (m_memory) msghdr{};
    // Makes the kernel keep room for an address in every buffer. With no control data asked for,
    // the payload then starts at kHeaderBytes.
    message->msg_namelen = sizeof(sockaddr_in);
    m_message = message;

    io_uring_params params{};
    params.flags = IORING_SETUP_CQSIZE;
    params.cq_entries = kCompletions;
    m_fd = Setup(kSubmissions, &params);
    // One mapping serves both rings below, which needs SINGLE_MMAP. Without NODROP a full
    // completion ring could lose completions, and the buffer ids in them.
    if (m_fd < 0 || !(params.features & IORING_FEAT_SINGLE_MMAP) || !(params.features & IORING_FEAT_NODROP)) return false;
    std::size_t sqBytes = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    std::size_t cqBytes = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    // The two rings overlap in the one mapping, so it has to reach the farther of their ends.
    m_ringsBytes = sqBytes > cqBytes ? sqBytes : cqBytes;
    void* rings = mmap(nullptr, m_ringsBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd, IORING_OFF_SQ_RING);
    if (rings == MAP_FAILED) return false;
    m_rings = rings;
    m_entriesBytes = params.sq_entries * sizeof(io_uring_sqe);
    void* entries = mmap(nullptr, m_entriesBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, m_fd, IORING_OFF_SQES);
    if (entries == MAP_FAILED) return false;
    m_entries = entries;
    auto* base = static_cast<std::uint8_t*>(rings);
    m_sqTail = reinterpret_cast<unsigned*>(base + params.sq_off.tail);
    m_sqMask = *reinterpret_cast<unsigned*>(base + params.sq_off.ring_mask);
    m_sqArray = reinterpret_cast<unsigned*>(base + params.sq_off.array);
    m_cqHead = reinterpret_cast<unsigned*>(base + params.cq_off.head);
    m_cqTail = reinterpret_cast<unsigned*>(base + params.cq_off.tail);
    m_cqMask = *reinterpret_cast<unsigned*>(base + params.cq_off.ring_mask);
    m_cqes = base + params.cq_off.cqes;
    return params.sq_entries >= kSubmissions;
}

cUdpReceiveRing::~cUdpReceiveRing() {
    if (m_fd >= 0) {
        if (m_posted) {
            // Off the socket before the memory goes: a receive the kernel
            // still finishes would write into it.
            io_uring_sync_cancel_reg cancel{};
            cancel.fd = m_socket;
            cancel.flags = IORING_ASYNC_CANCEL_FD | IORING_ASYNC_CANCEL_ALL;
            cancel.timeout.tv_sec = 1;
            // Waits for the cancel, one second at most. ENOENT means that no receive was left to
            // cancel, so the memory can go; after any other failure it stays mapped.
            const int result = Register(m_fd, IORING_REGISTER_SYNC_CANCEL, &cancel, 1);
            m_keepMemory = result < 0 && errno != ENOENT;
        }
        ::close(m_fd);
    }
    if (m_entries) munmap(m_entries, m_entriesBytes);
    if (m_rings) munmap(m_rings, m_ringsBytes);
    // Left mapped (rarely) rather than written into once it is reused.
    if (m_memory && !m_keepMemory) munmap(m_memory, kMemoryBytes);
}

// The buffers lie one after another behind the first page, so neighbouring ids are neighbouring
// memory: id 3 starts at 4096 + 3 * 2080 = 10336.
std::uint8_t* cUdpReceiveRing::buffer(unsigned id) const {
    return m_memory + kPageBytes + static_cast<std::size_t>(id) * kBufferBytes;
}

// Fills the slot after those already queued; the kernel sees nothing until submit moves the tail.
// With 128 entries the mask is 127, so position 130 uses slot 2. There is no test for a full ring:
// one submit needs at most 64 returns and the receive, 65 entries.
void* cUdpReceiveRing::nextEntry() {
    const unsigned tail = *m_sqTail + m_queued++;
    auto* e = static_cast<io_uring_sqe*>(m_entries) + (tail & m_sqMask);
    // Slots are used again and again, so fields of the previous entry must not remain.
    std::memset(e, 0, sizeof *e);
    m_sqArray[tail & m_sqMask] = tail & m_sqMask;
    return e;
}

bool cUdpReceiveRing::submit(bool post) {
    // The buffers taken go back as runs of neighbours (they are taken in
    // the order given, so most batches are one or two runs).
    for (unsigned i = 0; i < m_takenCount;) {
        // Taken ids 5, 6, 7, 20 make two entries: three buffers from id 5, then one from id 20.
        unsigned run = 1;
        while (i + run < m_takenCount && m_taken[i + run] == m_taken[i] + run) ++run;
        auto* e = static_cast<io_uring_sqe*>(nextEntry());
        e->opcode = IORING_OP_PROVIDE_BUFFERS;
        // For this opcode fd carries the number of buffers and off the id of the first.
        e->fd = static_cast<std::int32_t>(run);
        e->addr = reinterpret_cast<std::uint64_t>(buffer(m_taken[i]));
        e->len = kBufferBytes;
        e->off = m_taken[i];
        e->buf_group = kBufferGroup;
        // A return that succeeds leaves no completion, so take can treat any completion with
        // kReturnTag as a refusal.
        e->flags = IOSQE_CQE_SKIP_SUCCESS;
        e->user_data = kReturnTag;
        i += run;
    }
    m_takenCount = 0;
    if (post) {
        // Queued behind the returns, so that the receive finds the buffers they bring.
        auto* e = static_cast<io_uring_sqe*>(nextEntry());
        e->opcode = IORING_OP_RECVMSG;
        e->fd = m_socket;
        e->addr = reinterpret_cast<std::uint64_t>(m_message);
        e->msg_flags = MSG_TRUNC;  // the full length of a datagram cut off
        e->ioprio = IORING_RECV_MULTISHOT;
        e->flags = IOSQE_BUFFER_SELECT;
        e->buf_group = kBufferGroup;
        e->user_data = kReceiveTag;
    }
    const unsigned queued = m_queued;
    m_queued = 0;
    if (!queued) return true;
    // The release order makes the entries visible to the kernel before the tail that announces
    // them.
    __atomic_store_n(m_sqTail, *m_sqTail + queued, __ATOMIC_RELEASE);
    const bool submitted = Enter(m_fd, queued) == static_cast<int>(queued);
    // A submit of returns alone leaves m_posted as it was, since the receive posted earlier is
    // still running.
    if (post) m_posted = submitted;
    return submitted;
}

int cUdpReceiveRing::take(sUdpDatagram* datagrams, int count, bool& working) {
    working = true;
    int taken = 0;
    for (int posts = 0; taken < count;) {
        const unsigned head = *m_cqHead;
        // The acquire load pairs with the kernel's store of the tail, so the completion read below
        // is complete.
        if (head == __atomic_load_n(m_cqTail, __ATOMIC_ACQUIRE)) {
            if (m_posted) break;
            // The receive ended and all it brought is taken: post it again;
            // what waits in the socket comes at once.
            if (posts++ == kMostPostsALook || !submit(true)) {
                working = false;
                return taken;
            }
            continue;
        }
        // Copied before the head moves, because the kernel may then write the slot again.
        const io_uring_cqe cqe = static_cast<const io_uring_cqe*>(m_cqes)[head & m_cqMask];
        __atomic_store_n(m_cqHead, head + 1, __ATOMIC_RELEASE);
        if (cqe.user_data != kReceiveTag) {
            // A return the kernel refused: its buffers are lost to it.
            working = false;
            return taken;
        }
        // The last completion of a receive can still carry a datagram, so handling goes on below.
        if (!(cqe.flags & IORING_CQE_F_MORE)) m_posted = false;
        if (cqe.res < 0) {
            // Out of buffers, a refused earlier send, the posting thread
            // gone, a signal: posted again. Anything else: the kernel will
            // not receive this way.
            const int error = -cqe.res;
            // After ENOBUFS the new post also returns the buffers in m_taken, which gives the
            // receive something to fill.
            if (error != ENOBUFS && error != ECONNREFUSED && error != ECANCELED && error != EINTR && error != EAGAIN) {
                working = false;
                return taken;
            }
            continue;
        }
        if (!(cqe.flags & IORING_CQE_F_BUFFER)) continue;
        const unsigned id = cqe.flags >> IORING_CQE_BUFFER_SHIFT;
        if (id >= kBuffers) continue;
        const std::uint8_t* b = buffer(id);
        if (static_cast<std::uint32_t>(cqe.res) >= kHeaderBytes) {
            io_uring_recvmsg_out out;
            std::memcpy(&out, b, sizeof out);
            sockaddr_in from{};
            std::memcpy(&from, b + sizeof out, sizeof from);
            sUdpDatagram& d = datagrams[taken++];
            std::memcpy(d.from.address, &from.sin_addr.s_addr, 4);
            d.from.port = ntohs(from.sin_port);
            // res counts the header too. A datagram of 3000 bytes gives res 2080 and got 2048; a
            // caller with room for 1500 gets 1500 bytes, and length says 3000.
            std::uint32_t got = static_cast<std::uint32_t>(cqe.res) - kHeaderBytes;
            if (got > out.payloadlen) got = out.payloadlen;
            const std::uint32_t copy = got < d.capacity ? got : d.capacity;
            if (copy) std::memcpy(d.buffer, b + kHeaderBytes, copy);
            d.length = out.payloadlen;
        }
        // Reached for a completion too short to hold a header as well, so that its buffer is not
        // lost.
        if (m_takenCount < kBuffers) m_taken[m_takenCount++] = static_cast<std::uint16_t>(id);
    }
    // Up to 15 buffers stay here between looks. If the return fails, the datagrams already copied
    // still count and the caller must take them.
    if (m_takenCount >= kReturnBatch && !submit(false)) working = false;
    return taken;
}
