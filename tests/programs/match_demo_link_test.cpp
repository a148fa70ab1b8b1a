// A joiner's network cable pulled in a two-console deathmatch (mpgame
// --link-down): his console covers the match with the network-loss warning;
// when the cable comes back the warning clears and he leaves the game, or,
// with the cable left out, his Cancel on the warning leaves it, and the
// warning does not come back. Two built mpgame on 127.0.0.1, pads and menu
// scripts only; the cable is the joiner's own, pulled at a frame of his
// level, so nothing waits on the other console's pace.

#include "match_demo_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// How often the line stands in the log.
std::size_t Count(const std::string& log, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + line.size())) ++n;
    return n;
}

}  // namespace

TEST(MatchDemoLink, AJoinersPulledCableRaisesTheWarningWhichEndsHisGameWhenItClearsOrOnCancel) {
    const struct {
        const char* name;
        bool cancel;
        const char* cable;
        std::vector<std::string> lines;
    } cases[] = {
        {"the cable back", false, "--link-down 600,900",
         {"host: the network cable is pulled at frame 600", "menus: the network-loss warning shows",
          "host: the network cable is back at frame 1500", "menus: the network-loss warning clears",
          "menus: overlay 2 opens", "front end: leaving for the boot program"}},
        {"Cancel", true, "--link-down 600",
         {"host: the network cable is pulled at frame 600", "menus: the network-loss warning shows",
          "menus: LeaveNetGame", "menus: overlay 2 opens", "front end: leaving for the boot program"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string cable = c.cable;
        const bool cancel = c.cancel;
        const MatchLogs logs = PlayMatch(
            1, 2400, [cancel](int console) { return BuildDemoLinkDownScripts(console, cancel); },
            [&cable](int console) { return console == 0 ? std::string() : cable; });
        ASSERT_FALSE(logs.joiner.empty());
        ExpectLinesInOrder(logs.joiner, c.lines);
        EXPECT_EQ(Count(logs.joiner, "menus: the network-loss warning shows"), 1u) << "raised once, never again";
        // He left long before his frames ran out.
        EXPECT_EQ(logs.joiner.find("frames played, quitting the game"), std::string::npos) << logs.joiner;
        EXPECT_EQ(logs.host.find("the network cable"), std::string::npos) << "the host's cable stays in";
        EXPECT_EQ(logs.host.find("menus: the network-loss warning"), std::string::npos) << logs.host;
    }
}
