#include "disctool/demo_match_scripts.h"

#include "disctool/demo_net_avatars.h"
#include "pad_script/pad_script_writer.h"

#include <fstream>

namespace {

// The frame of play at which the joiner's pages kill him.
constexpr unsigned kJoinerKilledAt = 700;

// Select pressed again and again, as a player would until the respawn takes
// it (a joiner waits for the host at first).
void PressSelectUntilPlaced(PadScriptWriter& pad, const char* after, unsigned every) {
    pad.After(after);
    for (unsigned k = 1; k <= 8; ++k) pad.Later(every * k, 0, "cross").Later(every * k + 4, 0, "-");
}

}  // namespace

DemoMatchScripts BuildDemoMatchScripts(int gameType, int console) {
    (void)gameType;
    MenuScriptWriter menu;
    PadScriptWriter pad;
    menu.Comment("the spawn choice's overlay moves on").Call(30, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
    if (console == 0) {
        pad.Comment("once the joiner stands facing him: four pulls of the trigger");
        pad.After("net: player 1 shows as a networked soldier");
        for (unsigned k = 0; k < 4; ++k) pad.Later(100 + 40 * k, 0, "r1").Later(120 + 40 * k, 0, "-");
        // His body stands in the way until he is back.
        pad.Comment("once he has fallen: walk over to where he fell, taking what he dropped");
        pad.After("Player 1 died from bullet fired by player");
        pad.Later(30, 0, "-", 128, 0).Later(630, 0, "-");
    } else {
        menu.Comment("the pause menu's kill").Call(kJoinerKilledAt, "KillLocalPlayer");
        pad.Comment("then select again until he is back");
        PressSelectUntilPlaced(pad, "menu script: KillLocalPlayer", 60);
    }
    return {pad.Text(), menu.Text()};
}

bool WriteDemoMatchScripts(int gameType, int consoles, const std::string& dir, std::string& error) {
    for (int c = 0; c < consoles; ++c) {
        const DemoMatchScripts s = BuildDemoMatchScripts(gameType, c);
        const std::string base = dir + "/console-" + std::to_string(c);
        for (const auto& [path, text] : {std::pair{base + ".pad", &s.pad}, std::pair{base + ".menu", &s.menu}}) {
            std::ofstream out(path);
            out << *text;
            if (!out) {
                error = "cannot write " + path;
                return false;
            }
        }
    }
    return true;
}
