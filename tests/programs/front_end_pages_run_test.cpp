// The front end's pages in the running program: their menu sounds reach
// the mixed sound, and the host's frame limit counts their frames.

#include "cardtool/card_folder_tool.h"
#include "disctool/demo_front_end_pad.h"
#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "support/run_command.h"
#include "support/temp_disc.h"
#include "ui/online/front_end_sound_ids.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goertzel power of one frequency at 48000 Hz.
double Power(const std::vector<float>& s, double hz) {
    const double c = 2.0 * std::cos(2.0 * M_PI * hz / 48000.0);
    double a = 0, b = 0;
    for (float v : s) {
        const double y = v + c * a - b;
        b = a;
        a = y;
    }
    return a * a + b * b - c * a * b;
}

// The left channel of the 16-bit stereo file.
std::vector<float> Left(const std::string& wav) {
    std::vector<float> left;
    for (std::size_t at = 44; at + 4 <= wav.size(); at += 4)
        left.push_back(static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[at]) |
                                                                    (static_cast<std::uint8_t>(wav[at + 1]) << 8))));
    return left;
}

class FrontEndPagesRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(m_disc.Root(), error)) << error;
        ASSERT_TRUE(WriteDemoLevel(m_disc.Root(), error)) << error;
        // A formatted card without network configurations: the log-on page
        // lists none, so the host road stays on it.
        std::filesystem::create_directories(m_disc.HostPath("cards"));
        ASSERT_TRUE(CardToolNew(m_disc.HostPath("cards"), 0, 0, 8000, error)) << error;
    }

    CommandResult Run(const std::string& pad, const std::string& more) {
        m_disc.Write("pad.txt", pad);
        return RunBuiltProgram("mpgame", "--disc " + m_disc.Root() + " --card " + m_disc.HostPath("cards") +
                                             " --host --pad " + m_disc.HostPath("pad.txt") + " --log " +
                                             m_disc.HostPath("run.log") + " " + more);
    }

    TempDisc m_disc;
};

// Two presses of down on the log-on page move its focus, each with the
// focus sound: its tone of the front end's bank 40 sounds in the mixed
// file, and not in a run without them.
TEST_F(FrontEndPagesRun, AFocusMoveOnTheLogOnPageSoundsTheMenuTone) {
    const std::string wav = m_disc.HostPath("pages.wav"), quiet = m_disc.HostPath("quiet.wav");
    const CommandResult moved = Run("0 0 -\n40 0 down\n45 0 -\n70 0 down\n75 0 -\n", "--frames 120 --wav " + wav);
    ASSERT_EQ(moved.status, 0) << moved.out;
    const CommandResult still = Run("0 0 -\n", "--frames 120 --wav " + quiet);
    ASSERT_EQ(still.status, 0) << still.out;

    const std::vector<float> heard = Left(ReadText(wav)), none = Left(ReadText(quiet));
    ASSERT_GE(heard.size(), 100u * 800u) << "the pages' frames are mixed";
    const double move = kFrontEndSoundHz[2];
    const double tone = Power(heard, move);
    EXPECT_GT(tone, 1e3 * (Power(none, move) + 1.0)) << "the focus tone, only with the moves";
    for (double hz : {kFrontEndSoundHz[0], kFrontEndSoundHz[1], 440.0, 1000.0})
        EXPECT_LT(Power(heard, hz), tone / 100.0) << hz << " Hz: the focus alias alone";
}

// --frames counts the pages' frames: the front end leaves after them as
// its Back does, and the program hands over to the boot program.
TEST_F(FrontEndPagesRun, TheFrameLimitCountsThePagesFramesAndLeavesAsBackDoes) {
    const CommandResult run = Run("0 0 -\n", "--frames 90");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::string log = ReadText(m_disc.HostPath("run.log"));
    EXPECT_NE(log.find("front end: 90 frames run, leaving as Back does"), std::string::npos) << log;
    EXPECT_EQ(log.find("hosting a game"), std::string::npos) << log;
    EXPECT_NE(run.out.find("exec: "), std::string::npos) << run.out;
}

// The log-on page's Back and its Network Config prompt's Yes, pressed by
// disctool's pad scripts on a card with the loopback configuration, end
// the program with the boot program's hand-over and the network
// configuration program's, the game's own path and language letter after it.
TEST_F(FrontEndPagesRun, BackAndTheNetworkConfigPromptsYesLeaveWithTheirHandOverLines) {
    std::string error;
    ASSERT_TRUE(CardToolNetConfig(m_disc.HostPath("cards"), 0, {"Loopback"}, {}, error)) << error;
    const struct {
        const char* road;
        const char* logged;
        const char* line;
    } cases[] = {
        {"leave", "front end: leaving for the boot program", "exec: cdrom0:\\SLUS_999.01;1 re\n"},
        {"netconfig", "front end: leaving for the network configuration",
         "exec: cdrom0:\\NETGUI\\NTGUI.ELF;1 cdrom0:\\SLUS_999.01;1 re\n"},
    };
    for (const auto& c : cases) {
        const std::string script = DemoFrontEndPadScript(c.road);
        ASSERT_FALSE(script.empty()) << c.road;
        m_disc.Write("pad.txt", script);
        // The frame limit only guards: the press leaves long before it.
        const CommandResult run = RunBuiltProgram("mpgame", "--disc " + m_disc.Root() + " --card " +
                                                                m_disc.HostPath("cards") + " --pages --pad " +
                                                                m_disc.HostPath("pad.txt") + " --frames 900 --log " +
                                                                m_disc.HostPath("run.log"));
        EXPECT_EQ(run.status, 0) << c.road << "\n" << run.out;
        EXPECT_EQ(run.out, c.line) << c.road;
        const std::string log = ReadText(m_disc.HostPath("run.log"));
        EXPECT_NE(log.find("front end: 1 network configurations on the card in slot 1"), std::string::npos)
            << c.road << "\n" << log;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.road << "\n" << log;
        EXPECT_EQ(log.find("frames run, leaving as Back does"), std::string::npos) << c.road << "\n" << log;
        EXPECT_EQ(log.find("pad script: the run ended still waiting"), std::string::npos) << c.road << "\n" << log;
        EXPECT_EQ(log.find("hosting a game"), std::string::npos) << c.road << "\n" << log;
    }
}

// The log-on page checks the game's own memory card about once a second: a
// card pulled out of port 0 shows the no-card text for slot 1, and another
// put in is read again, so the host road logs on with its configuration.
TEST_F(FrontEndPagesRun, APulledCardShowsNoCardAndTheOnePutBackIsReadAgain) {
    namespace fs = std::filesystem;
    std::string error;
    const std::string spare = m_disc.HostPath("spare");
    fs::create_directories(spare);
    ASSERT_TRUE(CardToolNew(spare, 0, 0, 8000, error)) << error;
    // A modem configuration: the log-on fails (no such adapter) and the
    // page stays, so the run ends in the pages at the frame limit.
    std::ofstream(fs::path(spare) / "port0-slot0" / "NETCNF.TXT") << "NETCNF 1\nModem;2;10.0.0.2\n";
    const std::string log = m_disc.HostPath("run.log");
    auto seen = [&](const char* line) {
        for (int i = 0; i < 400; ++i) {
            if (ReadText(log).find(line) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    m_disc.Write("pad.txt", "0 0 -\n");
    auto run = std::async(std::launch::async, [&] {
        return RunBuiltProgram("mpgame", "--disc " + m_disc.Root() + " --card " + m_disc.HostPath("cards") +
                                             " --host --lan --clock real --frames 600 --pad " +
                                             m_disc.HostPath("pad.txt") + " --log " + log);
    });
    const fs::path cards = m_disc.HostPath("cards");
    // The blank card is read: no configuration, so the road waits on the page.
    ASSERT_TRUE(seen("front end: 0 network configurations on the card in slot 1")) << ReadText(log);
    fs::rename(cards / "port0-slot0", cards / "pulled");
    fs::rename(cards / "port0-slot0.card", cards / "pulled.card");
    EXPECT_TRUE(seen("front end: no memory card in slot 1")) << ReadText(log);
    fs::rename(fs::path(spare) / "port0-slot0", cards / "port0-slot0");
    fs::rename(fs::path(spare) / "port0-slot0.card", cards / "port0-slot0.card");
    EXPECT_TRUE(seen("front end: logging on with \"Modem\"")) << ReadText(log);
    const CommandResult done = run.get();
    EXPECT_EQ(done.status, 0) << done.out;
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("front end: the log-on failed (2)"), std::string::npos) << text;
    EXPECT_NE(text.find("front end: 600 frames run, leaving as Back does"), std::string::npos) << text;
}

}  // namespace
