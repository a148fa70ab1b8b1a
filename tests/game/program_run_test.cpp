// The game main end to end in this process: start-up on a disc folder, the
// front end, the games it hosts and the shut-down, as a program runs them.

#include "core/settings_record.h"
#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "framework/run_state.h"
#include "game/game_main.h"
#include "game/iop_modules.h"
#include "game/platform_settings.h"
#include "game/platform_hooks.h"
#include "multiplayer/net_game_session.h"
#include "platform/kernel/clock_source.h"
#include "shell/front_end.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include "tnet/udp_net_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr int kFramesPerGame = 30;
int g_gameFrames = 0;
int g_hostedSeen = 0;

// The host's frame limit, counted afresh for each game the front end hosts:
// each game quits as a player would after kFramesPerGame frames.
void QuitEachGameAfterItsFrames(unsigned) {
    if (FrontEndGamesHosted() != g_hostedSeen) {
        g_hostedSeen = FrontEndGamesHosted();
        g_gameFrames = 0;
    }
    if (!(RunState & eRunRunning) || ++g_gameFrames != kFramesPerGame) return;
    GetNetGameSession().disconnect();
    QuitGameCallback();
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct ProgramRunTest : testing::Test {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
        ClockSourceSetMode(ClockMode::Virtual);
        ProfileDefaults();
        // As the program's entry names the disc.
        SetDevicePrefix("cdrom0:");
        SetModuleDevice("cdrom0:");
        PlatformSetFrameHook(QuitEachGameAfterItsFrames);
        // A hosted game binds any free port: the test programs run beside
        // each other.
        SetNetHostPort(0);
    }
    void TearDown() override {
        SetNetHostPort(kDefaultNetHostPort);
        PlatformSetFrameHook(nullptr);
        FrontEndSetGamesToHost(1);
    }

    bool RunGameMain() {
        g_gameFrames = 0;
        g_hostedSeen = 0;
        return GameMain();
    }

    TempDisc disc;
    LogCapture log;
};

TEST_F(ProgramRunTest, TwoGamesInOneProcessPlayAlike) {
    FrontEndSetGamesToHost(2);
    ASSERT_TRUE(RunGameMain());
    EXPECT_EQ(FrontEndGamesHosted(), 2);
    EXPECT_EQ(FrontEndRunCount(), 3) << "front end, game, front end, game, front end";
    const std::string text = log.Text();
    EXPECT_EQ(Count(text, "front end: hosting a game"), 2);
    EXPECT_EQ(Count(text, "front end: leaving for the boot program"), 1);
    // The second game starts from the same state as the first: its sections
    // arrive at the same frames of its own clock.
    for (const char* line : {"sections: section 1 is in slot 0 at frame", "sections: section 2 is in slot 1 at frame",
                             "sections: section 3 is in slot 2 at frame"}) {
        const std::size_t first = text.find(line);
        ASSERT_NE(first, std::string::npos) << line;
        const std::string whole = text.substr(first, text.find('\n', first) - first);
        EXPECT_EQ(Count(text, whole + "\n"), 2) << whole << "\n" << text;
    }
}

TEST_F(ProgramRunTest, TheGameMainRunsAgainInTheSameProcessAsItDidFirst) {
    ASSERT_TRUE(RunGameMain());
    EXPECT_EQ(FrontEndRunCount(), 2);
    EXPECT_EQ(FrontEndGamesHosted(), 1);
    ASSERT_TRUE(RunGameMain()) << "a second start-up in the process";
    EXPECT_EQ(FrontEndRunCount(), 2) << "the front end begins again as at the program's start";
    EXPECT_EQ(FrontEndGamesHosted(), 1);
    EXPECT_EQ(Count(log.Text(), "front end: hosting a game"), 2);
}

TEST_F(ProgramRunTest, ALevelThatDoesNotLoadGoesBackToTheFrontEnd) {
    std::filesystem::resize_file(disc.HostPath("LEVELS/MP_1/LEVEL.RWS"), 20);
    ASSERT_TRUE(RunGameMain());
    EXPECT_EQ(FrontEndRunCount(), 2) << "the front end ran again after the game";
    const std::string text = log.Text();
    const std::size_t failed = text.find("game: the level did not load; back to the front end");
    const std::size_t back = text.find("front end: leaving for the boot program");
    ASSERT_NE(failed, std::string::npos) << text;
    ASSERT_NE(back, std::string::npos) << text;
    EXPECT_LT(failed, back) << "the second front-end run comes after the failed game";
}

TEST_F(ProgramRunTest, AStartUpWithoutTheIopImageFailsAndSaysWhichFileIsMissing) {
    std::filesystem::remove(disc.HostPath("TNETMODS/IOPRP.IMG"));
    EXPECT_FALSE(RunGameMain());
    EXPECT_EQ(FrontEndRunCount(), 0) << "nothing was played";
    const std::string text = log.Text();
    EXPECT_NE(text.find("the replacement image cdrom0:\\TNETMODS\\IOPRP.IMG;1 is missing"), std::string::npos) << text;
    EXPECT_NE(text.find("has no TNETMODS/IOPRP.IMG"), std::string::npos) << text;
}

}  // namespace
