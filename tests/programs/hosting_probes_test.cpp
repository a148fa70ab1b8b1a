// Probes of a hosting multiplayer program over loopback: consoles of one
// machine that pass the transport's set-up and then say nothing, two
// joiners on the host's own machine, and a joined console of the test's
// own that kicks another player, sends states no level holds and floods
// spawn requests. Each is held to a bound.

#include "cardtool/card_folder_tool.h"
#include "core/bit_stream.h"
#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "platform/kernel/clock_source.h"
#include "platform/matchmaking/mm_kit.h"
#include "platform/netstack/udp_setup.h"
#include "platform/netstack/udp_socket.h"
#include "support/run_command.h"
#include "support/temp_disc.h"
#include "tnet/game_message_table.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_game_ep.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_kit_memory.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"
#include "tnet/player_mask.h"

#include "loopback_pair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

sUdpAddress Loopback(std::uint8_t last, std::uint16_t port = 0) {
    sUdpAddress a;
    a.address[0] = 127;
    a.address[3] = last;
    a.port = port;
    return a;
}

// A port of 127.0.0.1 free now with the hundred below it (joiners browse from there).
std::uint16_t FreePort() {
    for (int attempt = 0; attempt < 32; ++attempt) {
        cUdpSocket probe;
        if (!probe.open(Loopback(1))) continue;
        const std::uint16_t port = probe.local().port;
        if (port > 2000) return port;
    }
    return 0;
}

// The demo disc and a loopback card per console.
class HostingProbes : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
        port = FreePort();
        ASSERT_NE(port, 0);
    }
    std::string consoleArgs(const std::string& name) {
        // The log-on page lists the configurations of the card in port 0.
        std::string made;
        std::filesystem::create_directories(disc.HostPath("cards/" + name));
        CardToolNew(disc.HostPath("cards/" + name), 0, 0, 8000, made);
        EXPECT_TRUE(CardToolNetConfig(disc.HostPath("cards/" + name), 0, {"Loopback"}, {}, made)) << made;
        return "--disc " + disc.Root() + " --clock real --card " + disc.HostPath("cards/" + name) + " --log " +
               disc.HostPath(name + ".log") + " ";
    }
    std::string log(const std::string& name) { return ReadFile(disc.HostPath(name + ".log")); }
    // Starts the host and waits until it hosts.
    std::future<CommandResult> startHost(int frames) {
        const std::string args = consoleArgs("host") + "--net-port " + std::to_string(port) +
                                 " --session-size 2 --frames " + std::to_string(frames);
        auto host = std::async(std::launch::async, [args] { return RunBuiltProgram("mpgame", args); });
        // A start under the sanitizers on a busy machine can take a while.
        for (int i = 0; i < 2400 && log("host").find("hosting a game") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return host;
    }
    CommandResult join(const std::string& name, int frames) {
        return RunBuiltProgram("mpgame", consoleArgs(name) + "--lan --join 127.0.0.1:" + std::to_string(port) + " --frames " +
                                             std::to_string(frames));
    }

    TempDisc disc;
    std::uint16_t port = 0;
};

// A console of another machine that answers the set-up's challenge and
// nothing else.
struct SilentConsole {
    SilentConsole() { socket.open(Loopback(2)); }
    void connect(std::uint16_t port, std::uint64_t secret, std::uint64_t token = 0) {
        sUdpSetup m;
        m.kind = eSetupConnect;
        m.secret = secret;
        m.token = token;
        std::uint8_t bytes[kUdpSetupMaxBytes];
        socket.sendTo(Loopback(1, port), bytes, WriteUdpSetup(m, bytes));
    }
    void answer(std::uint16_t port) {
        std::uint8_t buffer[2048];
        sUdpAddress from;
        for (int n; (n = socket.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
            sUdpSetup m;
            if (n > 2048 || !ReadUdpSetup(buffer, static_cast<std::uint32_t>(n), m)) continue;
            if (m.kind == eSetupChallenge) connect(port, m.secret, m.token);
            last = m.kind;
        }
    }
    cUdpSocket socket;
    int last = 0;
};

// A console of the test's, the matchmaking network game in this process,
// that joins the hosting program and then misbehaves.
class Intruder {
public:
    Intruder() {
        NetWarnSetEnabled(false);
        ClockSourceSetMode(ClockMode::Real);
        MmSetMemoryHooks([](std::size_t bytes) { return std::malloc(bytes); }, [](void* block) { std::free(block); });
        game.setGameVersion("TNET_RC10");
        game.reset();
    }
    ~Intruder() {
        game.core().shutdown();
        game.close();
        NetKitHeapRelease();
        MmSetMemoryHooks(nullptr, nullptr);
        ClockSourceSetMode(ClockMode::Virtual);
        NetWarnSetEnabled(true);
    }
    void pump(int ms) {
        for (int t = 0; t < ms; t += 5) {
            game.update(static_cast<std::int32_t>(GetNetTimeMs()));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool join(std::uint16_t port) {
        sNetGameSettings settings;
        settings.playerName = "Mallory";
        settings.address[0] = 127;
        settings.address[3] = 1;
        ServerRecord host;
        host.publicAddress[0] = 127;
        host.publicAddress[3] = 1;
        host.publicQueryPort = port;
        host.maxPlayers = 8;
        game.join(settings, host);
        for (int pass = 0; pass < 2000; ++pass) {
            pump(10);
            if (game.session()->clientStage() == cNetGameSessionManagement::eJoined) return true;
            if (game.error()) return false;
        }
        return false;
    }
    // A game message of its id and bits, to the host.
    template <typename Write>
    void sendToHost(int id, bool guaranteed, Write write) {
        std::uint8_t bytes[64] = {};
        cBitStream s(bytes, sizeof bytes);
        s.WriteRanged(id, 0, kGameMessageIdMax);
        write(s);
        if (guaranteed)
            game.sendGuaranteedUnordered(PlayerBit(0), bytes, s.Position());
        else
            game.sendUnguaranteed(PlayerBit(0), bytes, s.Position());
    }
    cGameSpyNetGame game;
};

}  // namespace

TEST_F(HostingProbes, OnlyTheHostKicksAndAFloodingOrImpossiblePlayerIsDroppedNotTheSession) {
    auto host = startHost(900);
    ASSERT_NE(log("host").find("hosting a game"), std::string::npos) << log("host");
    auto victim = std::async(std::launch::async, [&] { return join("victim", 1200); });
    for (int i = 0; i < 2400 && log("host").find("Player Joined: #1") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    {
        Intruder intruder;
        ASSERT_TRUE(intruder.join(port)) << log("host");
        // In play: the host logs its remote players once a second.
        for (int i = 0; i < 6000 && log("host").find("Player 1 at ") == std::string::npos; ++i) intruder.pump(20);
        ASSERT_NE(log("host").find("Player 1 at "), std::string::npos) << log("host");
        // The victim's own name and address, as the host gave them.
        sNetGameEP::PlayerKickNotification kick;
        kick.index = 1;
        const sNetPlayerRecord& victimRecord = intruder.game.session()->record(1);
        std::memcpy(kick.name, victimRecord.name, sizeof kick.name);
        std::memcpy(kick.address, victimRecord.address, 4);
        sNetGameEP::send(kick, intruder.game, PlayerBit(0), nullptr);
        // States far outside the level, there and back.
        for (int i = 0; i < 20; ++i) {
            const float huge = (i & 1) ? 3.4e38f : -3.4e38f;
            intruder.sendToHost(0, false, [&](cBitStream& s) {
                for (int f = 0; f < 8; ++f) s.WriteFloat(f < 3 ? huge : 0.0f);
                s.WriteBits(0, 8 + 8 + 7 + 20);
            });
            intruder.pump(100);
        }
        // Packets full of spawn requests.
        for (int i = 0; i < 120; ++i) intruder.sendToHost(8, true, [](cBitStream& s) { s.WriteBits(2, 3); });
        intruder.pump(3000);
    }
    const CommandResult hosted = host.get();
    const CommandResult kept = victim.get();
    EXPECT_EQ(hosted.status, 0) << hosted.out;
    EXPECT_EQ(kept.status, 0) << kept.out;
    const std::string h = log("host");
    // The kick is not passed on: the victim plays on after it.
    const std::size_t kicked = h.find("reports player 1 lost; not passed on");
    ASSERT_NE(kicked, std::string::npos) << h;
    int later = 0;
    for (std::size_t at = h.find("Player 1 at ", kicked); at != std::string::npos; at = h.find("Player 1 at ", at + 1)) ++later;
    EXPECT_GE(later, 2) << h;
    // No state out of the level was taken, and none smoothed into a value no float holds.
    for (std::size_t at = h.find("Player 2 at "); at != std::string::npos; at = h.find("Player 2 at ", at + 1)) {
        const std::string line = h.substr(at, h.find('\n', at) - at);
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "Player 2 at %lf,%lf,%lf", &x, &y, &z), 3) << line;
        for (double v : {x, y, z}) EXPECT_TRUE(std::isfinite(v) && std::fabs(v) <= 500000) << line;
    }
    // The flooder is dropped; the session goes on.
    EXPECT_NE(h.find("Player 2 keeps requesting spawn points; dropped"), std::string::npos) << h;
    EXPECT_NE(h.find("Player Removed: #2"), std::string::npos) << h;
    EXPECT_EQ(h.find("net: error"), std::string::npos) << h;
    EXPECT_EQ(log("victim").find("net: error 6"), std::string::npos) << log("victim");
}

// One run for both probes: the programs are slow to run under the sanitizers.
TEST_F(HostingProbes, SilentConnectsLeaveRealJoinersTheirPlacesAndTwoJoinOnTheHostsMachine) {
    auto host = startHost(900);
    ASSERT_NE(log("host").find("hosting a game of up to 8 players"), std::string::npos) << log("host");
    // Fifty ports of one machine pass the set-up, then fall silent.
    std::vector<std::unique_ptr<SilentConsole>> silent;
    for (int i = 0; i < 50; ++i) {
        silent.push_back(std::make_unique<SilentConsole>());
        silent.back()->connect(port, 0x7000 + static_cast<std::uint64_t>(i));
    }
    for (int pass = 0; pass < 20; ++pass) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        for (auto& s : silent) s->answer(port);
    }
    int accepted = 0;
    for (auto& s : silent) accepted += s->last == eSetupAccept;
    EXPECT_EQ(accepted, 2) << "two from one address at most";
    // Two real joiners of the host's own machine: the second browses while
    // the first holds the port below the host's.
    auto first = std::async(std::launch::async, [&] { return join("first", 450); });
    for (int i = 0; i < 2400 && log("host").find("Player Joined: #") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const CommandResult second = join("second", 300);
    const CommandResult one = first.get();
    const CommandResult hosted = host.get();
    EXPECT_EQ(hosted.status, 0) << hosted.out;
    EXPECT_EQ(one.status, 0) << one.out;
    EXPECT_EQ(second.status, 0) << second.out;
    const std::string h = log("host");
    for (const char* name : {"first", "second"}) {
        const std::string c = log(name);
        EXPECT_NE(c.find("front end: joined as player"), std::string::npos) << name << "\n" << c;
        EXPECT_EQ(c.find("the join failed"), std::string::npos) << name << "\n" << c;
    }
    // Both silent slots are freed within the set-up's time-out (5 s; a
    // loaded machine's frames may come late), not one every 40 s.
    for (const char* freed : {"player 1: not heard from for ", "player 2: not heard from for "}) {
        const std::size_t at = h.find(freed);
        ASSERT_NE(at, std::string::npos) << freed << "\n" << h;
        const int ms = std::atoi(h.c_str() + at + std::strlen(freed));
        EXPECT_GE(ms, 5000) << freed;
        EXPECT_LT(ms, 8000) << freed;
    }
}
