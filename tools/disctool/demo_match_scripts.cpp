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
    for (unsigned k = 1; k <= 16; ++k) pad.Later(every * k, 0, "cross").Later(every * k + 4, 0, "-");
}

// Search and destroy: the host (team 2, attacking) spawns by site A and
// plants there, holding the action for five seconds; the joiner (team 4)
// spawns by site B and walks over to the planted bomb once he hears of it,
// holding the action there; 30 seconds after the plant the bomb goes off.
DemoMatchScripts SearchAndDestroy(int console) {
    MenuScriptWriter menu;
    PadScriptWriter pad;
    menu.Comment("the team, then the spawn choice's overlays move on")
        .Call(25, "SetRespawnTeam", console == 0 ? 2 : 4)
        .Call(30, "ConfirmSpawnChoice")
        .Call(35, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
    if (console == 0) {
        // Past the last press of select, which would let the action go.
        pad.Comment("once both are in: plant at site A, then step back from the bomb");
        pad.After("net: player 1 shows as a networked soldier");
        pad.Later(500, 0, "cross").Later(800, 0, "-");
        pad.Later(820, 0, "-", 128, 255).Later(940, 0, "-");
    } else {
        // He walks until he stands at the site, then a few steps more to the
        // bomb, wherever the frames fall.
        pad.Comment("once the bomb is planted: walk over to it and hold the action there, then walk back");
        pad.After("MW_OBJ_BOMBPLANT_A");
        pad.Later(60, 0, "-", 128, 0);
        pad.After("net: the local player stands at bomb site 0");
        pad.Later(20, 0, "-");
        pad.Later(30, 0, "cross").Later(330, 0, "-");
        pad.Later(350, 0, "-", 128, 255).Later(470, 0, "-");
    }
    return {pad.Text(), menu.Text()};
}

}  // namespace

DemoMatchScripts BuildDemoMatchScripts(int gameType, int console) {
    if (gameType == 8) return SearchAndDestroy(console);
    MenuScriptWriter menu;
    PadScriptWriter pad;
    menu.Comment("the spawn choice's overlay moves on").Call(30, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
    if (console == 0) {
        pad.Comment("once the joiner stands facing him: four pulls of the trigger");
        pad.After("net: player 1 shows as a networked soldier");
        for (unsigned k = 0; k < 4; ++k) pad.Later(100 + 40 * k, 0, "r1").Later(120 + 40 * k, 0, "-");
        // A joiner is placed only after the host, so the point given last
        // is the joiner's and he comes back at the host's: the host leaves
        // it first, by more than two soldiers' radii but short of the
        // body, which he would slide round, past the drops. A second
        // between two of his reports of the joiner and 20 frames more:
        // on a slow machine (longer frames, fewer of them a second) and a
        // fast one alike about 110-160 units.
        pad.Comment("once he has fallen: walk off the point he comes back at, short of his body");
        pad.After("Player 1 died from bullet fired by player");
        pad.After("Player 1 at ");
        pad.Later(1, 0, "-", 128, 0);
        pad.After("Player 1 at ");
        pad.Later(20, 0, "-");
        // Back, the joiner stands behind him, and his body is gone. The
        // drops lie either side of where it stood, the rifle on the side of
        // his frame's right vector, the host's right. Of two pickups in
        // reach the player is offered the later dropped, the health, which
        // he cannot take at full health: a short step right first, and he
        // comes into the rifle's reach before the health's.
        pad.Comment("once he is back: a step right, then walk on over where he fell, taking the rifle he dropped");
        pad.After("(SERVER) Player 1 given spawn point #");
        pad.Later(30, 0, "-", 255, 128).Later(42, 0, "-");
        pad.Later(60, 0, "-", 128, 0);
        pad.After("pickups: took the pickup in slot");
        pad.Later(1, 0, "-");
    } else {
        menu.Comment("the pause menu's kill").Call(kJoinerKilledAt, "KillLocalPlayer");
        // The host needs two of the joiner's reports of him to leave the
        // point: the joiner waits for three before he asks to come back.
        pad.Comment("then, once the host has walked off, select again until he is back");
        pad.After("menu script: KillLocalPlayer");
        pad.After("Player 0 at ");
        pad.After("Player 0 at ");
        PressSelectUntilPlaced(pad, "Player 0 at ", 60);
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
