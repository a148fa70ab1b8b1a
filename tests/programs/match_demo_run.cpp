/*
 * Runs two mpgame processes against each other on a temporary disc and hands back their logs for
 * the tests to search. PlayMatch prepares the disc, cards and scripts, starts the host on a second
 * thread and the joiner on the calling one, and reads the logs once both have ended. The other
 * functions pick lines out of such a log or prepare a disc without running anything.
 */
#include "match_demo_run.h"

#include "cardtool/card_folder_tool.h"
#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "support/run_command.h"
#include "support/temp_disc.h"

#include "loopback_pair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace {

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

MatchLogs PlayMatch(int gameType, int hostFrames, const MatchScripts& scripts, const MatchOptions& options) {
    TempDisc disc;
    std::string error;
    if (!WriteStartupFiles(disc.Root(), error)) return {};
    DemoLevelOptions level;
    level.netAvatars = true;
    if (!WriteDemoLevel(disc.Root(), error, level)) return {};
    std::string pads[2], menus[2];
    for (int c = 0; c < 2; ++c) {
        const std::string card = disc.HostPath("cards/" + std::to_string(c));
        std::filesystem::create_directories(card);
        if (!CardToolNew(card, 0, 0, 8000, error) || !CardToolNetConfig(card, 0, {"Loopback"}, {}, error)) return {};
        const DemoMatchScripts s = scripts ? scripts(c) : BuildDemoMatchScripts(gameType, c);
        pads[c] = disc.HostPath("console-" + std::to_string(c) + ".pad");
        menus[c] = disc.HostPath("console-" + std::to_string(c) + ".menu");
        if (!WriteText(pads[c], s.pad) || !WriteText(menus[c], s.menu)) return {};
    }
    // The host gets this port and the joiner the one below, so both must be free: with 50000 the
    // joiner binds 49999 and joins 50000.
    const std::uint16_t port = FreePairPort();
    if (port == 0) return {};
    const std::string common = "--disc " + disc.Root() + " --clock real --game-type " + std::to_string(gameType) + " ";
    auto args = [&](int c) {
        return common + "--card " + disc.HostPath("cards/" + std::to_string(c)) + " --menu-script " + menus[c] +
               " --pad " + pads[c] + " --log " + disc.HostPath("console-" + std::to_string(c) + ".log") +
               (options ? " " + options(c) : std::string());
    };
    const std::string hostLog = disc.HostPath("console-0.log");
    // The host ends the game; the joiner plays on until it has gone.
    auto host = std::async(std::launch::async, [&] {
        return RunBuiltProgram("mpgame", args(0) + " --net-port " + std::to_string(port) + " --frames " +
                                             std::to_string(hostFrames));
    });
    // Polls the host's log up to 200 times at 50 ms, about 10 seconds, so that the joiner finds a
    // game to join. When the line never comes the joiner starts anyway.
    for (int i = 0; i < 200 && ReadFile(hostLog).find("hosting a game") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const CommandResult joined =
        RunBuiltProgram("mpgame", args(1) + " --net-port " + std::to_string(port - 1) + " --lan --join 127.0.0.1:" +
                                      std::to_string(port) + " --frames " + std::to_string(hostFrames + 900));
    // Waits for the host's process to end, so its log is complete before it is read, and disc,
    // which holds both logs, is still alive.
    const CommandResult hosted = host.get();
    EXPECT_EQ(hosted.status, 0) << hosted.out;
    EXPECT_EQ(joined.status, 0) << joined.out;
    return {ReadFile(hostLog), ReadFile(disc.HostPath("console-1.log"))};
}

void ExpectLinesInOrder(const std::string& log, const std::vector<std::string>& lines) {
    std::size_t from = 0;
    for (const std::string& line : lines) {
        from = log.find(line, from);
        if (from == std::string::npos) {
            ADD_FAILURE() << "missing in order: \"" << line << "\"\n" << log;
            return;
        }
        // Searching on from behind the match makes a line listed twice need two occurrences; other
        // lines may stand between.
        from += line.size();
    }
}

std::vector<std::string> Tables(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("scores: ", 0) == 0) out.push_back(line);
    return out;
}


bool WriteMatchDisc(const TempDisc& disc, const std::vector<std::string>& cards, std::string& error) {
    DemoLevelOptions level;
    level.netAvatars = true;
    if (!WriteStartupFiles(disc.Root(), error) || !WriteDemoLevel(disc.Root(), error, level)) return false;
    for (const std::string& name : cards) {
        const std::string card = disc.HostPath("cards/" + name);
        // This overload throws when the folder cannot be made; the card tools after it report
        // through error instead.
        std::filesystem::create_directories(card);
        if (!CardToolNew(card, 0, 0, 8000, error) || !CardToolNetConfig(card, 0, {"Loopback"}, {}, error)) return false;
    }
    return true;
}
