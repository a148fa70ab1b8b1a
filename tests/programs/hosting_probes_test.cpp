// Probes of a hosting multiplayer program over loopback: consoles of one
// machine that pass the transport's set-up and then say nothing, and two
// joiners on the host's own machine. Each is held to a bound.

#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "platform/netstack/udp_setup.h"
#include "platform/netstack/udp_socket.h"
#include "support/run_command.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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
        disc.Write("cards/" + name + "/mc0/NETCNF.TXT", std::string("NETCNF 1\nLoopback;3;127.0.0.1\n"));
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
        return RunBuiltProgram("mpgame", consoleArgs(name) + "--join 127.0.0.1:" + std::to_string(port) + " --frames " +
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

}  // namespace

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
