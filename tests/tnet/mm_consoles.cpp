/*
 * Sets up matchmaking consoles and drives them in lockstep with their service. The constructor
 * installs the heap hooks, then opens the service and publishes its address; consoles are added
 * afterwards. Requests such as host, join and browse only start an exchange, which moves on as
 * step advances the clock and updates the service and the consoles. run and runUntil are loops
 * over step. The destructor takes things down in a fixed order, with the hooks last.
 */
#include "mm_consoles.h"

#include "net_test_game.h"
#include "platform/matchmaking/mm_kit.h"
#include "platform/netstack/udp_socket.h"
#include "tnet/net_kit_memory.h"

#include <cstdlib>
#include <cstring>

namespace {

// The context is the vector given to setLog; the line is copied into a string.
void KeepLine(const char* line, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(line); }

}  // namespace

// A test may pass a key that differs from the service's, which is always opened with
// kTestSecretKey.
MmConsole::MmConsole(std::string n, const char* key) : name(std::move(n)) {
    game.setGameName(kTestGameName);
    game.setSecretKey(key);
    game.setGameVersion(kTestVersion);
    game.setListener(&listener);
    game.reset();
}

void* TestAlloc(std::size_t bytes) { return std::malloc(bytes); }
void TestFree(void* block) { std::free(block); }

MmConsoles::MmConsoles(bool withService, std::uint8_t availability) {
    // Several consoles in one process: the kit's one arena (and its release
    // at each close) would be shared by all, so their kits take the heap.
    // The game's own wiring (tests/game) runs the kit in its arena.
    MmSetMemoryHooks(TestAlloc, TestFree);
    // The hooks are already in place here, since consoles use the kit without a service too.
    if (!withService) return;
    sMmServiceOptions options;
    options.local.address[0] = 127;
    options.local.address[3] = 1;
    options.availability = availability;
    MmCopyText(options.identity.gameName, sizeof options.identity.gameName, kTestGameName);
    MmCopyText(options.identity.secretKey, sizeof options.identity.secretKey, kTestSecretKey);
    options.identity.valid = true;
    service.setLog(KeepLine, &serviceLog);
    // The address is read after open because the port is known only then.
    if (service.open(options)) MmSetServiceAddress(service.address());
}

MmConsoles::~MmConsoles() {
    // Every console's kit objects go before the one arena does.
    for (auto& c : all) c->game.core().shutdown();
    for (auto& c : all) c->game.close();
    all.clear();
    service.close();
    MmSetServiceAddress(sUdpAddress{});
    NetKitHeapRelease();
    // Last, so that blocks from TestAlloc are released through TestFree while objects are still
    // closing.
    MmSetMemoryHooks(nullptr, nullptr);
}

MmConsole& MmConsoles::add(const std::string& name, const char* key) {
    // Held by pointer so that references handed out, and each game's pointer to its listener,
    // survive the vector's growth.
    all.push_back(std::make_unique<MmConsole>(name, key));
    return *all.back();
}

void MmConsoles::host(MmConsole& c, std::uint16_t port, bool internet, std::uint8_t maxPlayers) {
    sNetGameSettings s;
    s.playerName = c.name.c_str();
    s.sessionName = c.name.c_str();
    s.address[0] = 127;
    s.address[3] = 1;
    s.port = port;
    s.isPublic = internet ? 1 : 0;
    s.maxPlayers = maxPlayers;
    s.mapIndex = 3;
    s.gameType = 4;
    c.game.host(s);
    step(1);
}

ServerRecord MmConsoles::directRecord(const MmConsole& host) {
    ServerRecord r;
    r.publicAddress[0] = 127;
    r.publicAddress[3] = 1;
    // Taken from the running game, so the host must have been given its port before this is
    // called.
    r.publicQueryPort = host.game.gameInfo().port;
    r.maxPlayers = 16;
    return r;
}

void MmConsoles::join(MmConsole& c, const ServerRecord& server, bool internet) {
    sNetGameSettings s;
    s.playerName = c.name.c_str();
    s.address[0] = 127;
    s.address[3] = 1;
    s.isPublic = internet ? 1 : 0;
    // Unlike host, no step follows: the caller must step for the join to proceed.
    c.game.join(s, server);
}

void MmConsoles::browse(MmConsole& c, std::uint16_t port, bool internet, const BrowseFilter* filter) {
    sNetGameSettings s;
    s.address[0] = 127;
    s.address[3] = 1;
    s.port = port;
    s.isPublic = internet ? 1 : 0;
    // The one record buffer is shared by all consoles, so browses must not overlap. Its size is
    // passed in bytes.
    c.game.setServerAddress(s, filter, records, sizeof records);
}

void MmConsoles::step(std::int32_t ms) {
    AdvanceMs(ms);
    service.pump();
    for (auto& c : all) {
        if (!c->frozen) c->game.update(NowMs());
    }
    // The second pump answers what the consoles have just sent, so replies can be read in the next
    // step.
    service.pump();
}

void MmConsoles::run(std::int32_t ms, std::int32_t stepMs) {
    // Rounds up to whole steps: 25 ms in steps of 10 advances 30. stepMs must be positive or the
    // loop does not end.
    for (std::int32_t t = 0; t < ms; t += stepMs) step(stepMs);
}

bool MmConsoles::runUntil(const std::function<bool()>& done, std::int32_t ms, std::int32_t stepMs) {
    for (std::int32_t t = 0; t < ms; t += stepMs) {
        if (done()) return true;
        step(stepMs);
    }
    // Asked once more, so that a condition met by the last step counts.
    return done();
}

std::uint16_t FreePortPair() {
    for (int attempt = 0; attempt < 64; ++attempt) {
        cUdpSocket probe;
        sUdpAddress any;
        any.address[0] = 127;
        any.address[3] = 1;
        if (!probe.open(any)) continue;
        std::uint16_t port = probe.local().port;
        // Keeps port + 1 within 16 bits; 65535 would wrap to 0, which asks the system for any port
        // and would succeed wrongly.
        if (port >= 65534) continue;
        cUdpSocket next;
        sUdpAddress at = any;
        at.port = static_cast<std::uint16_t>(port + 1);
        // Both sockets close on return, so the pair is free but not reserved. After 64 failed
        // attempts the result is 0.
        if (next.open(at)) return port;
    }
    return 0;
}
