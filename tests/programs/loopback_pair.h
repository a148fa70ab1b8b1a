#pragma once
// What the tests that run consoles side by side on loopback share: reading
// a console's log, and a port of 127.0.0.1 for the host.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/netstack/udp_socket.h"

// The whole file, or empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A UDP port of 127.0.0.1 free now, and the one below it (a joiner beside
// the host takes a lower one).
inline std::uint16_t FreePairPort() {
    for (int attempt = 0; attempt < 32; ++attempt) {
        cUdpSocket probe;
        sUdpAddress any;
        any.address[0] = 127;
        any.address[3] = 1;
        if (!probe.open(any)) continue;
        const std::uint16_t port = probe.local().port;
        if (port < 1025) continue;
        cUdpSocket below;
        sUdpAddress at = any;
        at.port = static_cast<std::uint16_t>(port - 1);
        if (below.open(at)) return port;
    }
    return 0;
}
