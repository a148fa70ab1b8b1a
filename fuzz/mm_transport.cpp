// Datagrams reaching a hosting console's game socket through the
// matchmaking kit, from four sockets of the harness: the transport's
// set-up and data, LAN queries and negotiation data.
// Byte 0: bit 0 set: the session is an internet one (it reports to a
// service that is not there). Then records {source, length, that many
// bytes}. The source byte: bits 0-1 the source; bit 2: bytes 4 to 19 of
// the record (a secret, then a token) are first taken from the last set-up
// datagram the game sent that source, so a record can answer a challenge
// or echo a secret; bit 3: the record is data and gets the tag of that
// source's connection (the secret as last seen) after its bytes.

#include "input_balance.h"
#include "udp_setup_source.h"
#include "platform/kernel/clock_source.h"
#include "platform/matchmaking/mm_kit.h"
#include "platform/netstack/udp_packet_tag.h"
#include "platform/netstack/udp_setup.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_kit_memory.h"
#include "tnet/net_warn.h"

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
    ClockSourceSetMode(ClockMode::Virtual);
    MmSetMemoryHooks(NetKitAlloc, NetKitFree);
    sUdpAddress nowhere;
    nowhere.address[0] = 127;
    nowhere.address[3] = 1;
    nowhere.port = 9;
    MmSetServiceAddress(nowhere);
    Source sources[4];
    for (Source& s : sources) {
        sUdpAddress local;
        local.address[0] = 127;
        local.address[3] = 1;
        if (!s.socket.open(local)) return 0;
    }
    {
        cGameSpyNetGame game;
        game.setGameName("fuzzgame");
        game.setSecretKey("fuzzkey");
        game.setGameVersion("TNET_RC10");
        game.reset();
        sNetGameSettings settings;
        settings.playerName = "Fuzz";
        settings.sessionName = "Fuzz";
        settings.address[0] = 127;
        settings.address[3] = 1;
        settings.maxPlayers = 4;
        settings.isPublic = data[0] & 1;
        game.host(settings);
        std::int32_t now = 1;
        auto update = [&] {
            ClockSourceAdvance(kBusClockHz / 100);
            game.update(now);
            now += 10;
            for (Source& s : sources) s.drain();
        };
        update();
        sUdpAddress to;
        to.address[0] = 127;
        to.address[3] = 1;
        to.port = game.gameInfo().port;
        std::size_t next = 1;
        std::uint8_t record[255 + kUdpPacketTagBytes];
        while (next + 2 <= size && game.core().socket()) {
            const std::uint8_t flags = data[next];
            Source& source = sources[flags & 3];
            std::size_t length = std::min<std::size_t>(data[next + 1], size - next - 2);
            std::memcpy(record, data + next + 2, length);
            next += 2 + length;
            if ((flags & kSpliceBit) && length > kUdpSetupSecretAt) {
                std::size_t end = std::min<std::size_t>(length, kUdpSetupMaxBytes);
                std::memcpy(record + kUdpSetupSecretAt, source.lastSetup + kUdpSetupSecretAt, end - kUdpSetupSecretAt);
            }
            if ((flags & kTagBit) && length > 1) {
                PutUdpPacketTag(UdpPacketTag(source.secret(), true, record + 1, static_cast<std::uint32_t>(length - 1)),
                                record + length);
                length += kUdpPacketTagBytes;
            }
            source.socket.sendTo(to, record, static_cast<std::uint32_t>(length));
            update();
        }
        game.core().shutdown();
        game.close();
    }
    MmSetServiceAddress(sUdpAddress{});
    MmSetMemoryHooks(nullptr, nullptr);
    return 0;
}
