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
