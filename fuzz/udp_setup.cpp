// Datagrams reaching a UDP network game from four sockets of the harness:
// the set-up exchange and packets on the connections it makes.
// Byte 0: bit 0 set: the receiver hosts (else it is joining the console at
// source 0); then records {source, length, that many bytes}. The source
// byte: bits 0-1 the source (0 to 3); bit 2: bytes 4 to 19 of the record
// (the secret, then a token) are first taken from the last set-up datagram
// the game sent that source, so a record can answer a challenge or echo a
// secret it cannot know; bit 3: the record is a packet and gets the tag of
// that source's connection (its secret as last seen) appended.

#include "input_balance.h"
#include "udp_setup_source.h"
#include "tnet/net_warn.h"
#include "tnet/udp_net_game.h"
#include "tnet/udp_packet_tag.h"
#include "tnet/udp_setup.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint8_t kSpliceBit = 0x04;
constexpr std::uint8_t kTagBit = 0x08;

using Source = UdpSetupSource;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const InputBalance balance;
    NetWarnSetEnabled(false);
    Source sources[4];
    sUdpAddress at[4];
    for (int i = 0; i < 4; ++i) {
        sUdpAddress local;
        local.address[0] = 127;
        local.address[3] = 1;
        if (!sources[i].socket.open(local)) return 0;
        at[i] = sources[i].socket.local();
    }
    cUdpNetGame game;
    game.reset();
    sNetGameSettings settings;
    settings.playerName = "Fuzz";
    settings.address[0] = 127;
    settings.address[3] = 1;
    settings.maxPlayers = 4;
    const bool hosting = data[0] & 1;
    if (hosting) {
        game.host(settings);
    } else {
        ServerRecord server;
        server.publicAddress[0] = 127;
        server.publicAddress[3] = 1;
        server.publicQueryPort = at[0].port;
        game.join(settings, server);
    }
    std::int32_t now = 1;
    auto update = [&] {
        game.update(now);
        for (Source& s : sources) s.drain();
    };
    update();
    std::size_t next = 1;
    std::uint8_t record[255 + kUdpPacketTagBytes];
    while (next + 2 <= size) {
        const std::uint8_t flags = data[next];
        Source& source = sources[flags & 3];
        std::size_t length = std::min<std::size_t>(data[next + 1], size - next - 2);
        std::memcpy(record, data + next + 2, length);
        next += 2 + length;
        if ((flags & kSpliceBit) && length > kUdpSetupSecretAt) {
            std::size_t end = std::min<std::size_t>(length, kUdpSetupMaxBytes);
            std::memcpy(record + kUdpSetupSecretAt, source.lastSetup + kUdpSetupSecretAt, end - kUdpSetupSecretAt);
        }
        if (flags & kTagBit) {
            // The game hosting: its sources opened their connections.
            PutUdpPacketTag(UdpPacketTag(source.secret(), hosting, record, static_cast<std::uint32_t>(length)),
                            record + length);
            length += kUdpPacketTagBytes;
        }
        game.receiveDatagram(at[flags & 3], record, static_cast<std::uint32_t>(length));
        now += 100;
        update();
    }
    game.close();
    return 0;
}
