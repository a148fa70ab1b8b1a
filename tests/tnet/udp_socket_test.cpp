// The socket's receive: order, sender, cut-off lengths, and many
// datagrams waiting at once.

#include "tnet/udp_socket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

sUdpAddress Loopback() {
    sUdpAddress a;
    a.address[0] = 127;
    a.address[3] = 1;
    return a;
}

}  // namespace

TEST(UdpSocket, DatagramsArriveInOrderWithTheirSenderAndFullLength) {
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

TEST(UdpSocket, BatchReceiveTakesWhatWaitsInOrderWithFullLengths) {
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
