// The demo's tour of the set-up pages on one console: its pad script walks
// every page and the keyboard's layouts, and two runs on the virtual clock
// draw the same frames.

#include "cardtool/card_folder_tool.h"
#include "disctool/demo_front_end_pad.h"
#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "support/run_command.h"
#include "support/temp_disc.h"

#include "loopback_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every frame file of a folder, in frame order.
std::vector<std::string> Frames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FrontEndTour, EveryPageAndTheKeyboardsLayoutsShowAndTwoRunsDrawTheSameFrames) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    disc.Write("tour-pad.txt", DemoFrontEndPadScript("tour"));
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        // A fresh card each run: the first one's setup writes the profile's name.
        const std::string cards = disc.HostPath("cards-" + std::to_string(run));
        std::filesystem::create_directories(cards);
        ASSERT_TRUE(CardToolNew(cards, 0, 0, 8000, error)) << error;
        ASSERT_TRUE(CardToolNetConfig(cards, 0, {"Loopback"}, {}, error)) << error;
        const std::string log = disc.HostPath("tour-" + std::to_string(run) + ".log");
        // On the LAN from a port whose hundred above hold no game, so the
        // search finds nothing on every run.
        const CommandResult done = RunBuiltProgram(
            "mpgame", "--disc " + disc.Root() + " --card " + cards +
                          " --host --lan --net-port 1400 --pages --clock virtual --frames 1400 --pad " +
                          disc.HostPath("tour-pad.txt") + " --shots " + disc.HostPath("shots-" + std::to_string(run)) +
                          " --log " + log);
        ASSERT_EQ(done.status, 0) << done.out;
        logs[run] = ReadFile(log);
    }
    const std::string& text = logs[0];
    EXPECT_EQ(text.find("pad script: the run ended still waiting"), std::string::npos) << text;
    std::size_t at = 0;
    for (const char* line : {
             "front end: page 12 SelectPlayer.layout", "front end: page 9 EULA.layout",
             "front end: page 10 GameSpy.layout", "front end: page 11 PlayerSetup.layout",
             // Shift, the capital typed, Accent and back, Symbol and back.
             "ui: the keyboard shows layout 1", "ui: the keyboard shows layout 0", "ui: the keyboard shows layout 3",
             "ui: the keyboard shows layout 0", "ui: the keyboard shows layout 2", "ui: the keyboard shows layout 0",
             "front end: page 6 PlayOnline.layout", "front end: page 2 InstantAction.layout",
             "front end: page 3 InstantActionDetails.layout", "front end: instant action details: 0 sessions found",
             "front end: page 2 InstantAction.layout", "front end: page 6 PlayOnline.layout",
             "front end: page 1 FindSession.layout", "front end: page 6 PlayOnline.layout",
             "front end: page 5 Options.layout", "front end: page 6 PlayOnline.layout",
             "front end: page 0 CreateSession.layout", "front end: hosting a game of up to 16 players as \"Dee_GAME\"",
             "front end: game type 1, map 0", "sections: section 1 is in slot"}) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " (after offset " << at << ")\n" << text;
        at = found + 1;
    }

    const std::vector<std::string> first = Frames(disc.HostPath("shots-0")), second = Frames(disc.HostPath("shots-1"));
    ASSERT_GE(first.size(), 1400u);
    ASSERT_EQ(first, second);
    for (const std::string& name : first)
        ASSERT_EQ(ReadFile(disc.HostPath("shots-0/" + name)), ReadFile(disc.HostPath("shots-1/" + name))) << name;
}

}  // namespace
