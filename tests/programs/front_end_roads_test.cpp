// The front end's roads that meet the matchmaking service, walked by the
// demo's pad scripts through the real pages: instant action joining a
// deathmatch host, and the connect page against a service that is down.

#include "cardtool/card_folder_tool.h"
#include "disctool/demo_front_end_pad.h"
#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "mmservice/mm_service.h"
#include "platform/kernel/clock_source.h"
#include "support/run_command.h"
#include "support/test_folders.h"
#include "support/temp_disc.h"

#include "loopback_pair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

namespace {

// A disc, formatted cards with the loopback configuration, and a service
// with a key of the test's own, pumped on a thread of its own.
class FrontEndRoads : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(m_disc.Root(), error)) << error;
        ASSERT_TRUE(WriteDemoLevel(m_disc.Root(), error)) << error;
        for (const char* card : {"host", "client"}) {
            const std::string cards = m_disc.HostPath(std::string("cards/") + card);
            std::filesystem::create_directories(cards);
            ASSERT_TRUE(CardToolNew(cards, 0, 0, 8000, error)) << error;
            ASSERT_TRUE(CardToolNetConfig(cards, 0, {"Loopback"}, {}, error)) << error;
        }
        std::ofstream(m_disc.HostPath("identity")) << "game roadsdemo\nkey r0adk3y\n";
        m_clock = ClockSourceMode();
        ClockSourceSetMode(ClockMode::Real);
    }

    void TearDown() override {
        m_stop = true;
        if (m_pump.joinable()) m_pump.join();
        m_service.close();
        ClockSourceSetMode(m_clock);
    }

    // The service answers the availability check with `answer` until the
    // test sets another in m_answer.
    void Open(std::uint8_t answer) {
        sMmServiceOptions options;
        options.local.address[0] = 127;
        options.local.address[3] = 1;
        options.availability = answer;
        m_answer = answer;
        std::snprintf(options.identity.gameName, sizeof options.identity.gameName, "roadsdemo");
        std::snprintf(options.identity.secretKey, sizeof options.identity.secretKey, "r0adk3y");
        options.identity.valid = true;
        ASSERT_TRUE(m_service.open(options));
        m_pump = std::thread([this] {
            while (!m_stop) {
                m_service.setAvailability(static_cast<std::uint8_t>(m_answer.load()));
                m_service.pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    // mpgame on real time with the service, the given card and options.
    CommandResult Mpgame(const char* card, const std::string& more) {
        return RunCommand("MM_KEY_FILE='" + m_disc.HostPath("identity") + "' '" + GameBinaryDir() +
                          "/bin/mpgame' --disc " + m_disc.Root() + " --clock real --mm-service 127.0.0.1:" +
                          std::to_string(m_service.address().port) + " --card " +
                          m_disc.HostPath(std::string("cards/") + card) + " " + more + " 2>&1");
    }

    // Waits up to `seconds` for a line in a log that a running program writes.
    static bool Seen(const std::string& log, const char* line, int seconds) {
        for (int i = 0; i < seconds * 10; ++i) {
            if (ReadFile(log).find(line) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    TempDisc m_disc;
    cMmService m_service;
    std::thread m_pump;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_answer{1};
    ClockMode m_clock = ClockMode::Virtual;
};

// A host without a pad hosts the create page's deathmatch presets; "Cid"
// walks to instant action, picks Deathmatch, sees the host's game in the
// details and joins it; both play the level.
TEST_F(FrontEndRoads, InstantActionJoinsADeathmatchHostThroughItsDetails) {
    Open(1);
    const std::uint16_t port = FreePairPort();
    ASSERT_NE(port, 0);
    m_disc.Write("instant-pad.txt", DemoFrontEndPadScript("instant"));
    const std::string hostLog = m_disc.HostPath("host.log"), clientLog = m_disc.HostPath("client.log");
    auto host = std::async(std::launch::async, [&] {
        return Mpgame("host", "--host --net-port " + std::to_string(port) + " --frames 1800 --log " + hostLog);
    });
    ASSERT_TRUE(Seen(hostLog, "front end: hosting a game", 120)) << ReadFile(hostLog);
    const CommandResult client = Mpgame("client", "--join 127.0.0.1:" + std::to_string(port) +
                                                      " --pages --frames 1300 --pad " +
                                                      m_disc.HostPath("instant-pad.txt") + " --log " + clientLog);
    const CommandResult hosted = host.get();
    EXPECT_EQ(hosted.status, 0) << hosted.out;
    EXPECT_EQ(client.status, 0) << client.out;
    const std::string h = ReadFile(hostLog), c = ReadFile(clientLog);
    EXPECT_NE(h.find("front end: game type 1, map 0"), std::string::npos) << "deathmatch presets\n" << h;
    EXPECT_NE(h.find("Player Joined: #1"), std::string::npos) << h;
    EXPECT_EQ(c.find("pad script: the run ended still waiting"), std::string::npos) << c;
    // The road in its order: the matchmaking check, the hub, instant
    // action's choice, the details of the one session found, the join.
    std::size_t at = 0;
    for (const char* line :
         {"front end: the matchmaking service is available", "front end: page 6 PlayOnline.layout",
          "front end: page 2 InstantAction.layout", "front end: page 3 InstantActionDetails.layout",
          "front end: instant action details: 1 sessions found",
          "front end: instant action shows Deathmatch, MP_1,  1/16", "front end: joining \"Player_GAME\"",
          "Load level directive (22): map 0", "front end: joined as player 1", "sections: section 1 is in slot"}) {
        const std::size_t found = c.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " (after offset " << at << ")\n" << c;
        at = found;
    }
}

// The service answers "down for now": the connect page shows
// GAMESPY_TEMP_DOWN; by the pad's Try again it asks again, and the
// service, back up meanwhile, lets it on to the player setup.
TEST_F(FrontEndRoads, AServiceDownForNowShowsItsTextAndTryAgainAsksAgain) {
    Open(3);
    m_disc.Write("down-pad.txt", DemoFrontEndPadScript("down"));
    const std::string log = m_disc.HostPath("down.log");
    auto run = std::async(std::launch::async, [&] {
        return Mpgame("host", "--host --pages --net-port 0 --frames 900 --pad " + m_disc.HostPath("down-pad.txt") +
                                  " --log " + log);
    });
    const bool failed = Seen(log, "front end: the matchmaking check failed", 60);
    m_answer = 1;
    const CommandResult done = run.get();
    ASSERT_TRUE(failed) << ReadFile(log);
    EXPECT_EQ(done.status, 0) << done.out;
    const std::string text = ReadFile(log);
    const std::size_t down = text.find("front end: the matchmaking check failed: GAMESPY_TEMP_DOWN");
    const std::size_t up = text.find("front end: the matchmaking service is available");
    ASSERT_NE(down, std::string::npos) << text;
    ASSERT_NE(up, std::string::npos) << "Try again asked again\n" << text;
    EXPECT_LT(down, up) << text;
    EXPECT_EQ(text.find("front end: the matchmaking check failed", down + 1), std::string::npos) << text;
    EXPECT_NE(text.find("front end: page 11 PlayerSetup.layout", up), std::string::npos) << text;
    EXPECT_EQ(text.find("pad script: the run ended still waiting"), std::string::npos) << text;
}

}  // namespace
