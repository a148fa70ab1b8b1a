/*
 * Holds the one shared road record and derives from it the service flag and the port a search
 * binds. The port choice tests candidates by opening a real socket on the own address.
 */
#include "ui/online/front_end_road.h"

#include <cstring>

#include "platform/netstack/net_stack.h"
#include "platform/netstack/udp_socket.h"
#include "tnet/udp_net_game.h"

sFrontEndRoad& FrontEndRoad() {
    // File scope: set once from the host options at start-up.
    static sFrontEndRoad road;
    return road;
}

int FrontEndServiceFlag() { return FrontEndRoad().lan ? 0 : 1; }

std::uint16_t FrontEndSearchPort() {
    constexpr unsigned kReach = 100;
    const sFrontEndRoad& road = FrontEndRoad();
    const unsigned own = NetHostPort();
    const unsigned target = road.joinPort;
    if ((road.road != kRoadJoin && !road.pages) || target == 0) return static_cast<std::uint16_t>(own);
    std::uint8_t address[4];
    NetStackGetAddress(address);
    auto isFree = [&](unsigned port) {
        cUdpSocket probe;
        sUdpAddress at;
        std::memcpy(at.address, address, 4);
        at.port = static_cast<std::uint16_t>(port);
        // The probe is a local, so its socket is gone before the caller binds the port.
        return probe.open(at);
    };
    if (own != 0 && own < target && target <= own + kReach && isFree(own)) return static_cast<std::uint16_t>(own);
    // Walks down from the host's port: for 5000 it tries 4999, then 4998, to 4900 at the lowest,
    // and stops before port 0.
    for (unsigned below = 1; below <= kReach && below < target; ++below) {
        if (isFree(target - below)) return static_cast<std::uint16_t>(target - below);
    }
    return 0;
}
