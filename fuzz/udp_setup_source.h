#pragma once
// A harness socket that sends datagrams to a game and keeps the last set-up
// datagram the game sent back, so a record can echo its secret or token.

#include "platform/netstack/udp_setup.h"
#include "platform/netstack/udp_socket.h"

#include <cstdint>
#include <cstring>

struct UdpSetupSource {
    cUdpSocket socket;
    std::uint8_t lastSetup[kUdpSetupMaxBytes] = {};  // from the game, zero beyond its length

    std::uint64_t secret() const {
        std::uint64_t v = 0;
        for (std::uint32_t i = 0; i < 8; ++i) v = v << 8 | lastSetup[kUdpSetupSecretAt + i];
        return v;
    }
    void drain() {
        std::uint8_t buffer[2048];
        sUdpAddress from;
        for (int n; (n = socket.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
            auto length = static_cast<std::uint32_t>(n);
            if (!IsUdpSetup(buffer, length) || length > kUdpSetupMaxBytes) continue;
            std::memset(lastSetup, 0, sizeof lastSetup);
            std::memcpy(lastSetup, buffer, length);
        }
    }
};
