// The socket's receive: order, sender, cut-off lengths, and many
// datagrams waiting at once; the same by plain receive calls; the posted
// receive across threads, many rounds and a closed port bound again.

#include "tnet/udp_socket.h"

#include "platform/netstack/net_stack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

sUdpAddress Loopback() {
    sUdpAddress a;
    a.address[0] = 127;
    a.address[3] = 1;
    return a;
}

// Sockets opened while it lives make a receive call every look.
class ReceiveCallsOnly {
public:
    ReceiveCallsOnly() : m_was(cUdpSocket::ReceiveRingAllowed()) { cUdpSocket::SetReceiveRingAllowed(false); }
    ~ReceiveCallsOnly() { cUdpSocket::SetReceiveRingAllowed(m_was); }
    ReceiveCallsOnly(const ReceiveCallsOnly&) = delete;
    ReceiveCallsOnly& operator=(const ReceiveCallsOnly&) = delete;

private:
    bool m_was;
};

// Sends n datagrams of n's own bytes from a to b.
void SendNumbered(cUdpSocket& a, const cUdpSocket& b, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        std::vector<std::uint8_t> d(static_cast<std::size_t>(1 + i % 200), static_cast<std::uint8_t>(i));
        ASSERT_TRUE(a.sendTo(b.local(), d.data(), static_cast<std::uint32_t>(d.size())));
    }
}

// Receives until count numbered datagrams have come (or a second passes),
// each checked for its number, length and sender.
void ReceiveNumbered(cUdpSocket& b, const cUdpSocket& a, int first, int count) {
    std::uint8_t buffer[2048];
    sUdpAddress from;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (int i = first; i < first + count;) {
        int n = b.receiveFrom(from, buffer, sizeof buffer);
        if (n < 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "datagram " << i << " never came";
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(n, 1 + i % 200) << i;
        ASSERT_EQ(buffer[0], static_cast<std::uint8_t>(i)) << i;
        EXPECT_TRUE(from == a.local());
        ++i;
    }
}

void ReceivesInOrderWithSenderAndFullLength() {

    cUdpSocket a;
    cUdpSocket b;
    ASSERT_TRUE(a.open(Loopback()));
    ASSERT_TRUE(b.open(Loopback()));
    std::uint8_t buffer[2048];
    sUdpAddress from;
    EXPECT_EQ(b.receiveFrom(from, buffer, sizeof buffer), -1) << "nothing waits yet";

    // Past the posted ring's 32 buffers: the rest wait in the socket and
    // come after, in order.
    constexpr int kCount = 100;
    for (int i = 0; i < kCount; ++i) {
        std::vector<std::uint8_t> d(static_cast<std::size_t>(1 + i * 7), static_cast<std::uint8_t>(i));
        ASSERT_TRUE(a.sendTo(b.local(), d.data(), static_cast<std::uint32_t>(d.size())));
    }
    for (int i = 0; i < kCount; ++i) {
        int n = b.receiveFrom(from, buffer, sizeof buffer);
        ASSERT_EQ(n, 1 + i * 7) << i;
        EXPECT_EQ(buffer[0], i);
        EXPECT_EQ(buffer[n - 1], i);
        EXPECT_TRUE(from == a.local());
    }
    EXPECT_EQ(b.receiveFrom(from, buffer, sizeof buffer), -1);

    // A datagram longer than the buffer reports its full length; the
    // bytes beyond the buffer are not written.
    std::uint8_t big[1500];
    for (std::size_t i = 0; i < sizeof big; ++i) big[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(a.sendTo(b.local(), big, sizeof big));
    std::uint8_t small[100 + 1];
    small[100] = 0xEE;
    EXPECT_EQ(b.receiveFrom(from, small, 100), 1500);
    EXPECT_EQ(small[99], 99);
    EXPECT_EQ(small[100], 0xEE);
    b.close();
    EXPECT_EQ(b.receiveFrom(from, buffer, sizeof buffer), -1) << "a closed socket has nothing";
}

void BatchReceivesInOrderWithFullLengths() {
    cUdpSocket a;
    cUdpSocket b;
    ASSERT_TRUE(a.open(Loopback()));
    ASSERT_TRUE(b.open(Loopback()));
    std::uint8_t buffers[4][64];
    sUdpDatagram d[4];
    for (int i = 0; i < 4; ++i) {
        d[i].buffer = buffers[i];
        d[i].capacity = sizeof buffers[i];
    }
    EXPECT_EQ(b.receiveBatch(d, 4), 0) << "nothing waits yet";

    // Six datagrams: a batch of four, then the last two and no more; the
    // third is longer than its buffer and reports its full length.
    for (int i = 0; i < 6; ++i) {
        std::vector<std::uint8_t> bytes(i == 2 ? 100 : static_cast<std::size_t>(1 + i), static_cast<std::uint8_t>(i));
        ASSERT_TRUE(a.sendTo(b.local(), bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    }
    ASSERT_EQ(b.receiveBatch(d, 4), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d[i].length, i == 2 ? 100u : static_cast<std::uint32_t>(1 + i)) << i;
        EXPECT_EQ(d[i].buffer[0], i);
        EXPECT_TRUE(d[i].from == a.local());
    }
    ASSERT_EQ(b.receiveBatch(d, 4), 2);
    EXPECT_EQ(d[0].length, 5u);
    EXPECT_EQ(d[1].length, 6u);
    EXPECT_EQ(d[1].buffer[5], 5);
    EXPECT_EQ(b.receiveBatch(d, 4), 0);
    b.close();
    EXPECT_EQ(b.receiveBatch(d, 4), 0) << "a closed socket has nothing";
}

// The network cable out while it lives.
class PulledCable {
public:
    PulledCable() { NetStackSetLinkUp(false); }
    ~PulledCable() { NetStackSetLinkUp(true); }
    PulledCable(const PulledCable&) = delete;
    PulledCable& operator=(const PulledCable&) = delete;
};

// With the cable out a send goes nowhere and what waited is lost; back in,
// datagrams pass again, and none of the lost ones comes late.
void APulledCableCarriesNothing() {
    cUdpSocket a;
    cUdpSocket b;
    ASSERT_TRUE(a.open(Loopback()));
    ASSERT_TRUE(b.open(Loopback()));
    SendNumbered(a, b, 0, 3);
    std::uint8_t buffer[2048];
    sUdpAddress from;
    {
        PulledCable out;
        SendNumbered(a, b, 3, 3);
        sUdpDatagram d;
        d.buffer = buffer;
        d.capacity = sizeof buffer;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < until) {
            ASSERT_EQ(b.receiveFrom(from, buffer, sizeof buffer), -1);
            ASSERT_EQ(b.receiveBatch(&d, 1), 0);
            std::this_thread::yield();
        }
    }
    SendNumbered(a, b, 6, 1);
    ReceiveNumbered(b, a, 6, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(b.receiveFrom(from, buffer, sizeof buffer), -1) << "the lost datagrams stay lost";
}

}  // namespace

TEST(UdpSocket, APulledCableCarriesNothingEitherWay) {
    APulledCableCarriesNothing();
    ReceiveCallsOnly calls;
    APulledCableCarriesNothing();
}

TEST(UdpSocket, DatagramsArriveInOrderWithTheirSenderAndFullLength) { ReceivesInOrderWithSenderAndFullLength(); }

TEST(UdpSocket, BatchReceiveTakesWhatWaitsInOrderWithFullLengths) { BatchReceivesInOrderWithFullLengths(); }

TEST(UdpSocket, ReceiveCallsKeepTheSameOrderSendersAndLengths) {
    ReceiveCallsOnly calls;
    ReceivesInOrderWithSenderAndFullLength();
    BatchReceivesInOrderWithFullLengths();
    cUdpSocket s;
    ASSERT_TRUE(s.open(Loopback()));
    EXPECT_FALSE(s.hasReceiveRing());
}

// Many rounds take every buffer many times over: they keep going back to
// the kernel, and the posted receive keeps working.
TEST(UdpSocket, ThousandsOfDatagramsInRoundsKeepThePostedReceive) {
    cUdpSocket a;
    cUdpSocket b;
    ASSERT_TRUE(a.open(Loopback()));
    ASSERT_TRUE(b.open(Loopback()));
    const bool posted = b.hasReceiveRing();
    int next = 0;
    for (int round = 0; round < 600; ++round) {
        const int count = 1 + round % 5;
        SendNumbered(a, b, next, count);
        ReceiveNumbered(b, a, next, count);
        if (testing::Test::HasFatalFailure()) return;
        next += count;
    }
    std::uint8_t buffer[16];
    sUdpAddress from;
    EXPECT_EQ(b.receiveFrom(from, buffer, sizeof buffer), -1);
    EXPECT_EQ(b.hasReceiveRing(), posted) << "the posted receive gave up";
}

// The thread that opened a socket may end, or wait, while another
// receives: what arrives still comes, in order. (The game opens its socket
// on its main thread, and a level load's keep-alive thread receives.)
TEST(UdpSocket, AnotherThreadReceivesWhileTheOpeningThreadWaitsOrAfterItEnded) {
    cUdpSocket a;
    ASSERT_TRUE(a.open(Loopback()));
    cUdpSocket ended;
    std::thread([&] { ASSERT_TRUE(ended.open(Loopback())); }).join();
    SendNumbered(a, ended, 0, 100);
    ReceiveNumbered(ended, a, 0, 100);
    SendNumbered(a, ended, 100, 3);
    ReceiveNumbered(ended, a, 100, 3);

    cUdpSocket waiting;
    std::mutex m;
    std::condition_variable cv;
    bool opened = false;
    bool done = false;
    std::thread opener([&] {
        std::unique_lock<std::mutex> lock(m);
        opened = waiting.open(Loopback());
        cv.notify_all();
        cv.wait(lock, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return opened; });
    }
    for (int round = 0; round < 20 && !testing::Test::HasFatalFailure(); ++round) {
        SendNumbered(a, waiting, round * 10, 10);
        ReceiveNumbered(waiting, a, round * 10, 10);
    }
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    opener.join();
}

// A closed socket's port is free at once, with datagrams still on their
// way to it.
TEST(UdpSocket, AClosedPortIsFreeToBindAgainAtOnce) {
    cUdpSocket a;
    ASSERT_TRUE(a.open(Loopback()));
    cUdpSocket b;
    ASSERT_TRUE(b.open(Loopback()));
    sUdpAddress port = b.local();
    for (int i = 0; i < 20; ++i) {
        SendNumbered(a, b, 0, 70);
        b.close();
        ASSERT_TRUE(b.open(port)) << "round " << i;
        EXPECT_TRUE(b.local() == port);
    }
}
