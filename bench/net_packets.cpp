// The packet engine: building and reading packets of 20 guaranteed messages
// of 40 bytes with acknowledgements; and 20000 (--size) guaranteed in-order
// messages of 64 bytes over loopback until all are acknowledged, ours
// beside ENet's reliable packets between two loopback hosts. Both sides run
// in one thread and are measured on its CPU clock (user and system time,
// so the sockets' system calls count); each message carries its number,
// and the receiver checks that every one arrives once, in order, with its
// bytes intact (a mismatch ends the benchmark with an error). Ours runs
// twice: with the sockets' posted receive, and with a receive call every
// look.

#include "core/bit_stream.h"
#include "platform/kernel/clock_source.h"
#include "platform/netstack/udp_socket.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_receivers.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"
#include "tnet/udp_net_game.h"

#include "bench_size.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#ifdef GAME_HAVE_ENET
#include <enet/enet.h>
#endif

namespace {

// A network game whose transport keeps the last packet.
class BenchGame final : public cNetGame {
public:
    const char* getLocalAddressText() override { return "7F0000010FA00000"; }
    bool canStartJoin(int) override { return true; }
    bool isPeerReady(int) override { return true; }
    int receiveOtherEndpointMessage(int, std::uint32_t, int, cBitStream&, std::uint32_t) override { return 1; }
    int onPacketBuilt(const std::uint8_t*, std::uint32_t) override { return 1; }
    int onPacketReceived(int, const std::uint8_t*, std::uint32_t) override { return 1; }
    int getPeerCheckState(int) override { return 0; }
    void setPeerCheckState(int, int) override {}
    void onPeerRemoved(int) override {}
    void onPeerDetails(int, const std::uint8_t*, std::uint32_t) override {}
    void fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) override { std::memset(block, 0, length); }
    bool usesCheckField(int, int) override { return true; }
    bool monitorsPackets(int) override { return true; }
    void sendPacket(int, const std::uint8_t* bytes, std::uint32_t length, int, int) override {
        last.assign(bytes, bytes + length);
        ++sent;
    }
    bool connectToNewPlayer(int, const sNetPlayerRecord&) override { return true; }
    void disconnectPlayers(std::uint16_t) override {}
    bool isLinkUp() const override { return true; }
    void pollNetworkLink(bool) override {}
    void setNow(std::int32_t t) { m_now = t; }

    std::vector<std::uint8_t> last;
    std::uint64_t sent = 0;
};

constexpr std::int32_t kNow = 1000000;

// A sender with 20 guaranteed messages of 40 bytes for player 1 and 20
// acknowledgements waiting for it; a tiny stream record makes each update
// send a packet at once with every guaranteed message in it.
struct EncodeSetup {
    BenchGame sender;
    BenchGame peer;
    std::uint8_t message[40];
    EncodeSetup() {
        for (std::size_t i = 0; i < sizeof message; ++i) message[i] = static_cast<std::uint8_t>(i * 13);
        sender.reset();
        peer.reset();
        for (int i = 0; i < 20; ++i) peer.packetEngine()->addPacket(PlayerBit(1), message, 320, 0, eDeliveryInOrder);
        peer.packetEngine()->update(kNow);
        peer.setNow(kNow);
        sender.setNow(kNow);
        sender.packetEngine()->receivePacket(1, peer.last.data(), static_cast<std::uint32_t>(peer.last.size()), 0, 0);
        for (int i = 0; i < 20; ++i) sender.packetEngine()->addPacket(PlayerBit(1), message, 320, 0, eDeliveryInOrder);
    }
    void build() {
        sender.packetEngine()->addPacket(PlayerBit(1), message, 8, kNow - 1, eDeliveryStream);
        sender.packetEngine()->update(kNow);
    }
};

void PacketEncode(benchmark::State& state) {
    NetWarnSetEnabled(false);
    EncodeSetup s;
    for (auto _ : state) {
        s.build();
        benchmark::DoNotOptimize(s.sender.last.data());
    }
    state.counters["bytes"] = static_cast<double>(s.sender.last.size());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("packets of 20 x 40-byte guaranteed messages and 20 acknowledgements");
}
BENCHMARK(PacketEncode);

void PacketDecode(benchmark::State& state) {
    NetWarnSetEnabled(false);
    EncodeSetup s;
    s.build();
    std::vector<std::uint8_t> packet = s.sender.last;
    BenchGame receiver;
    receiver.reset();
    receiver.setNow(kNow);
    for (auto _ : state) {
        // A fresh player each time, so every message is new and handed up.
        receiver.packetEngine()->removePlayer(PlayerBit(1));
        benchmark::DoNotOptimize(
            receiver.packetEngine()->receivePacket(1, packet.data(), static_cast<std::uint32_t>(packet.size()), 0, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PacketDecode);

constexpr long kTransferMessages = 20000;
constexpr std::uint32_t kTransferBytes = 64;
// Guaranteed messages the sender keeps unacknowledged, within what a
// session lets one player leave waiting (kMaxGuaranteedPerPlayer).
constexpr std::uint32_t kInFlight = 100;

// This thread's CPU time (user and system), in seconds.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Message n: its number in the first four bytes, then bytes that follow from it.
void FillMessage(std::uint8_t* bytes, std::uint32_t n) {
    std::memcpy(bytes, &n, sizeof n);
    for (std::uint32_t i = sizeof n; i < kTransferBytes; ++i) bytes[i] = static_cast<std::uint8_t>(n * 31 + i);
}

// Counts the messages that arrive as sent: each the next in order, whole.
class CheckedArrivals {
public:
    void take(const std::uint8_t* bytes, std::uint32_t length) {
        std::uint8_t expected[kTransferBytes];
        FillMessage(expected, count);
        if (length != kTransferBytes || std::memcmp(bytes, expected, kTransferBytes) != 0) wrong = true;
        ++count;
    }
    std::uint32_t count = 0;
    bool wrong = false;
};

class CountingReceiver : public cNetMessageReceiver {
public:
    int receive(std::uint32_t, int, cBitStream& stream, std::uint32_t bits, int, int) override {
        std::uint8_t bytes[kTransferBytes] = {};
        if (bits != kTransferBytes * 8) {
            arrivals.wrong = true;
            return 1;
        }
        stream.ReadBytes(bytes, bits);
        arrivals.take(bytes, kTransferBytes);
        return 1;
    }
    CheckedArrivals arrivals;
};

void ReportTransfer(benchmark::State& state, long messages, double cpuSeconds) {
    state.counters["cpu_us_per_msg"] = cpuSeconds * 1e6 / (static_cast<double>(state.iterations()) * messages);
    state.counters["size"] = static_cast<double>(messages);
    state.SetItemsProcessed(state.iterations() * messages);
}

// Two UDP network games on 127.0.0.1 in one thread, on the virtual
// clock, each updated once a game frame (1/60 s). Reported: the work's
// wall time, and how long the transfer took on the network clock. With
// `posted` false the sockets make a receive call every look, as where the
// system has no posted receive.
void TransferOurs(benchmark::State& state, bool posted) {
    NetWarnSetEnabled(false);
    const bool wasPosted = cUdpSocket::ReceiveRingAllowed();
    cUdpSocket::SetReceiveRingAllowed(posted);
    const long messages = bench::Size(kTransferMessages);
    std::uint8_t message[kTransferBytes];
    double networkSeconds = 0;
    bool wrong = false;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cUdpNetGame host;
        cUdpNetGame client;
        CountingReceiver got;
        client.setMessageReceiver(&got);
        host.reset();
        client.reset();
        sNetGameSettings s;
        s.playerName = "Host";
        s.address[0] = 127;
        s.address[3] = 1;
        s.maxPlayers = 2;
        host.host(s);
        auto step = [&] {
            ClockSourceAdvance(kBusCyclesPerFrame);
            auto now = static_cast<std::int32_t>(GetNetTimeMs());
            host.update(now);
            client.update(now);
        };
        step();
        ServerRecord server;
        server.publicAddress[0] = 127;
        server.publicAddress[3] = 1;
        server.publicQueryPort = host.boundPort();
        s.playerName = "Ann";
        client.join(s, server);
        while (client.session()->clientStage() != cNetGameSessionManagement::eJoined) step();
        for (int i = 0; i < 100; ++i) step();
        std::uint32_t start = GetNetTimeMs();
        double cpuStart = ThreadCpuSeconds();
        state.ResumeTiming();

        std::uint32_t queued = 0;
        while (got.arrivals.count < messages || host.packetEngine()->queueLength(1) > 0) {
            while (queued < messages && host.packetEngine()->guaranteedQueued(1) < kInFlight) {
                FillMessage(message, queued);
                if (!host.sendGuaranteedInOrder(PlayerBit(1), message, kTransferBytes * 8)) break;
                ++queued;
            }
            step();
            if (host.error() || client.error() || got.arrivals.count > messages) break;
        }
        state.PauseTiming();
        cpuSeconds += ThreadCpuSeconds() - cpuStart;
        networkSeconds = (GetNetTimeMs() - start) / 1000.0;
        const bool ended = host.error() || client.error();
        wrong = wrong || got.arrivals.wrong || got.arrivals.count != messages;
        host.close();
        client.close();
        state.ResumeTiming();
        if (ended) {
            cUdpSocket::SetReceiveRingAllowed(wasPosted);
            state.SkipWithError("the session ended");
            return;
        }
    }
    cUdpSocket::SetReceiveRingAllowed(wasPosted);
    if (wrong) {
        state.SkipWithError("the messages did not arrive as sent");
        return;
    }
    state.counters["network_s"] = networkSeconds;
    state.counters["msgs_per_network_s"] = static_cast<double>(messages) / networkSeconds;
    ReportTransfer(state, messages, cpuSeconds);
}

void LoopbackTransferOurs(benchmark::State& state) { TransferOurs(state, true); }
BENCHMARK(LoopbackTransferOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void LoopbackTransferOursReceiveCalls(benchmark::State& state) { TransferOurs(state, false); }
BENCHMARK(LoopbackTransferOursReceiveCalls)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

#ifdef GAME_HAVE_ENET
// ENet's reliable packets, one channel, between two hosts on 127.0.0.1 in
// one thread, until the receiver has them all and the sender no reliable
// data in flight.
void LoopbackTransferEnet(benchmark::State& state) {
    static bool ready = enet_initialize() == 0;
    if (!ready) {
        state.SkipWithError("enet_initialize failed");
        return;
    }
    const long messages = bench::Size(kTransferMessages);
    std::uint8_t message[kTransferBytes];
    double seconds = 0;
    double cpuSeconds = 0;
    bool wrong = false;
    for (auto _ : state) {
        state.PauseTiming();
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = 0;
        ENetHost* server = enet_host_create(&address, 1, 1, 0, 0);
        ENetHost* clientHost = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!server || !clientHost) {
            state.SkipWithError("no ENet host");
            break;
        }
        ENetAddress to{};
        enet_address_set_host(&to, "127.0.0.1");
        to.port = server->address.port;
        ENetPeer* peer = enet_host_connect(clientHost, &to, 1, 0);
        bool connected = false;
        ENetEvent e;
        for (int i = 0; i < 1000 && !connected; ++i) {
            while (enet_host_service(server, &e, 1) > 0) {
            }
            while (enet_host_service(clientHost, &e, 1) > 0) connected |= e.type == ENET_EVENT_TYPE_CONNECT;
        }
        if (!connected) {
            state.SkipWithError("ENet did not connect");
            break;
        }
        auto begin = std::chrono::steady_clock::now();
        double cpuStart = ThreadCpuSeconds();
        state.ResumeTiming();
        std::uint32_t sentCount = 0;
        CheckedArrivals arrivals;
        while (arrivals.count < messages || peer->reliableDataInTransit > 0) {
            for (int k = 0; k < 400 && sentCount < messages; ++k, ++sentCount) {
                FillMessage(message, sentCount);
                enet_peer_send(peer, 0, enet_packet_create(message, kTransferBytes, ENET_PACKET_FLAG_RELIABLE));
            }
            enet_host_service(clientHost, &e, 0);
            while (enet_host_service(clientHost, &e, 0) > 0) {
            }
            while (enet_host_service(server, &e, 0) > 0) {
                if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                    arrivals.take(e.packet->data, static_cast<std::uint32_t>(e.packet->dataLength));
                    enet_packet_destroy(e.packet);
                }
            }
            if (arrivals.count > messages) break;
        }
        wrong = wrong || arrivals.wrong || arrivals.count != messages;
        state.PauseTiming();
        cpuSeconds += ThreadCpuSeconds() - cpuStart;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        enet_peer_reset(peer);
        enet_host_destroy(clientHost);
        enet_host_destroy(server);
        state.ResumeTiming();
    }
    if (wrong) {
        state.SkipWithError("the messages did not arrive as sent");
        return;
    }
    state.counters["wall_s"] = seconds;
    ReportTransfer(state, messages, cpuSeconds);
}
BENCHMARK(LoopbackTransferEnet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
#endif

}  // namespace

BENCH_SIZED_MAIN();
