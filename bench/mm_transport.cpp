// The kit transport: 20000 datagrams of 200 bytes from one connection to
// another over loopback, sent in bursts of 100 and drained after each,
// beside the same datagrams through plain sendto and recvfrom between two
// loopback sockets (the reference: the system's own cost).

#include "platform/kernel/clock_source.h"
#include "platform/matchmaking/gt2.h"
#include "platform/matchmaking/mm_kit.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kDatagrams = 20000;
constexpr int kBytes = 200;
// Bursts are sent whole, so kDatagrams has to stay a multiple of this: 20000 makes 200 bursts, but
// 250 would send 300 while the item count still said 250.
constexpr int kBurst = 100;

// Global because the receive callback captures nothing and so can reach only static storage.
int g_received = 0;

void* Alloc(std::size_t n) { return std::malloc(n); }
void Free(void* p) { std::free(p); }

void OurTransfer(benchmark::State& state) {
    ClockSourceSetMode(ClockMode::Virtual);
    MmSetMemoryHooks(Alloc, Free);
    GT2Socket a = nullptr;
    GT2Socket b = nullptr;
    gt2CreateSocket(&a, "127.0.0.1:0", 1024, 1024, nullptr);
    gt2CreateSocket(&b, "127.0.0.1:0", 1024, 1024, nullptr);
    // Static so that the accept lambda, which captures nothing, can take its address.
    static GT2ConnectionCallbacks receiving;
    receiving.received = [](GT2Connection, std::uint8_t*, int, GT2Bool) { ++g_received; };
    gt2Listen(b, [](GT2Socket, GT2Connection c, unsigned int, unsigned short, int, std::uint8_t*, int) {
        gt2Accept(c, &receiving);
    });
    GT2ConnectionCallbacks sending;
    static bool connected = false;
    // The initialiser above runs only once, while the benchmark library may call this function
    // several times, so each run clears the flag again.
    connected = false;
    sending.connected = [](GT2Connection, GT2Result r, std::uint8_t*, int) { connected = r == GT2Success; };
    GT2Connection c = nullptr;
    char to[24];
    std::snprintf(to, sizeof to, "127.0.0.1:%u", gt2GetLocalPort(b));
    gt2Connect(a, &c, to, nullptr, 0, 5000, &sending, GT2False);
    // Both ends share this thread and are pumped in turn. A result other than GT2Success leaves
    // the flag false, and the loop then runs all 1000 turns before giving up.
    for (int i = 0; i < 1000 && !connected; ++i) {
        gt2Think(b);
        gt2Think(a);
    }
    if (!connected) {
        state.SkipWithError("no connection");
        return;
    }
    std::uint8_t payload[kBytes];
    std::memset(payload, 0x5A, sizeof payload);
    for (auto _ : state) {
        g_received = 0;
        for (int sent = 0; sent < kDatagrams; sent += kBurst) {
            for (int k = 0; k < kBurst; ++k) gt2Send(c, payload, kBytes, GT2False);
            gt2Think(b);
        }
        // Picks up what the bursts left behind. The limit of 100 looks keeps a lost datagram from
        // hanging the loop.
        for (int i = 0; i < 100 && g_received < kDatagrams; ++i) gt2Think(b);
        benchmark::DoNotOptimize(g_received);
    }
    // The count of the last iteration alone, so 20000 means that pass lost nothing; the item rate
    // below counts datagrams sent, not received.
    state.counters["received"] = g_received;
    state.SetItemsProcessed(state.iterations() * kDatagrams);
    gt2CloseSocket(a);
    gt2CloseSocket(b);
    MmSetMemoryHooks(nullptr, nullptr);
}
BENCHMARK(OurTransfer)->Unit(benchmark::kMillisecond);

int Bound() {
    // Non-blocking, so that the drain in PlainTransfer ends when the queue is empty. The port
    // stays 0, which lets the system choose a free one.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&s), sizeof s);
    return fd;
}

void PlainTransfer(benchmark::State& state) {
    int a = Bound();
    int b = Bound();
    sockaddr_in to{};
    socklen_t size = sizeof to;
    ::getsockname(b, reinterpret_cast<sockaddr*>(&to), &size);
    std::uint8_t payload[kBytes];
    std::memset(payload, 0x5A, sizeof payload);
    std::uint8_t buffer[2048];
    int received = 0;
    // Reads until recvfrom returns -1, which on an empty non-blocking socket happens at once. It
    // does not wait for late datagrams.
    auto drain = [&] {
        sockaddr_in from{};
        socklen_t n = sizeof from;
        while (::recvfrom(b, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n) >= 0) ++received;
    };
    for (auto _ : state) {
        received = 0;
        for (int sent = 0; sent < kDatagrams; sent += kBurst) {
            for (int k = 0; k < kBurst; ++k)
                ::sendto(a, payload, kBytes, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            drain();
        }
        drain();
        benchmark::DoNotOptimize(received);
    }
    state.counters["received"] = received;
    state.SetItemsProcessed(state.iterations() * kDatagrams);
    ::close(a);
    ::close(b);
}
BENCHMARK(PlainTransfer)->Unit(benchmark::kMillisecond);

}  // namespace
