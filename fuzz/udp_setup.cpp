// Datagrams reaching a UDP network game from four addresses: the set-up
// exchange and packets on the connections it makes.
// Byte 0: bit 0 set: the receiver hosts (else it is joining the console at
// source 0); then records {source 0 to 3, length, that many bytes}.

#include "input_balance.h"
#include "tnet/net_warn.h"
#include "tnet/udp_net_game.h"
#include "tnet/udp_setup.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const InputBalance balance;
    NetWarnSetEnabled(false);
    cUdpNetGame game;
    game.reset();
    sNetGameSettings settings;
    settings.playerName = "Fuzz";
    settings.address[0] = 127;
    settings.address[3] = 1;
    settings.maxPlayers = 4;
    sUdpAddress sources[4];
    for (int i = 0; i < 4; ++i) {
        sources[i].address[0] = 127;
        sources[i].address[3] = 1;
        sources[i].port = static_cast<std::uint16_t>(1 + i);  // ports nothing listens on
    }
    if (data[0] & 1) {
        game.host(settings);
    } else {
        ServerRecord server;
        server.publicAddress[0] = 127;
        server.publicAddress[3] = 1;
        server.publicQueryPort = sources[0].port;
        game.join(settings, server);
    }
    std::int32_t now = 1;
    game.update(now);
    std::size_t at = 1;
    while (at + 2 <= size) {
        const sUdpAddress& from = sources[data[at] & 3];
        std::size_t length = data[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        game.receiveDatagram(from, data + at, static_cast<std::uint32_t>(length));
        at += length;
        game.update(now += 100);
    }
    game.close();
    return 0;
}
