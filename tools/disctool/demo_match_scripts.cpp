#include "disctool/demo_match_scripts.h"

#include "disctool/demo_net_avatars.h"
#include "pad_script/pad_script_writer.h"

#include <fstream>

namespace {

// The frame of play at which the joiner's pages kill him, well after the
// host's shots and his respawn; and the frames he steps aside once back.
constexpr unsigned kJoinerKilledAt = 1400;
constexpr unsigned kJoinerStepAsideFrames = 30;

constexpr unsigned kSelectPresses = 16;

// Select pressed again and again, as a player would until the respawn takes
// it (a joiner waits for the host at first), the left stick held at lx.
void PressSelectUntilPlaced(PadScriptWriter& pad, const char* after, unsigned every, int lx = 128) {
    pad.After(after);
    for (unsigned k = 1; k <= kSelectPresses; ++k) pad.Later(every * k, 0, "cross", lx).Later(every * k + 4, 0, "-", lx);
    pad.Later(every * kSelectPresses + 8, 0, "-");
}

// Search and destroy: the host (team 2, attacking) spawns by site A and
// plants there, holding the action for five seconds; the joiner (team 4)
// spawns by site B and once he hears of the plant walks over to the bomb
// and holds the action there until it is defused. The host, still at the
// site, then plants again; 30 seconds later that bomb goes off.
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
        pad.Comment("once both are in: plant at site A");
        pad.After("net: player 1 shows as a networked soldier");
        pad.Later(500, 0, "cross").Later(800, 0, "-");
        pad.Comment("once it is defused: plant again where he stands");
        pad.After("MW_OBJ_BOMBDIFF_A");
        pad.Later(200, 0, "cross").Later(500, 0, "-");
    } else {
        pad.Comment("once the bomb is planted: walk up to it and hold the action until it is defused, then walk back");
        pad.After("MW_OBJ_BOMBPLANT_A");
        pad.Later(60, 0, "-", 128, 0);
        pad.After("net: the local player is by the planted bomb at site 0");
        pad.Later(1, 0, "-");
        pad.Later(10, 0, "cross");
        pad.After("MW_OBJ_BOMBDIFF_A");
        pad.Later(1, 0, "-");
        pad.Later(20, 0, "-", 128, 255).Later(140, 0, "-");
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
        pad.Comment("once the joiner stands facing him: four pulls of the trigger, which kill him");
        pad.After("net: player 1 shows as a networked soldier");
        for (unsigned k = 0; k < 4; ++k) pad.Later(100 + 40 * k, 0, "r1").Later(120 + 40 * k, 0, "-");
        // Once he is back (at the host's own point) and has stepped aside,
        // past the last pull of the trigger, the way to his drops is clear.
        pad.Comment("once he has fallen and is back: walk over to where he fell, taking what he dropped");
        pad.After("Player 1 died from bullet fired by player 0");
        // The drops lie either side of where the body stood, the rifle on
        // the host's right; of two in reach the later dropped, the health,
        // is offered, which he cannot take at full health: a short step
        // right first brings him into the rifle's reach before the health's.
        pad.After("(SERVER) Player 1 given spawn point #");
        pad.Later(170, 0, "-", 255, 128).Later(182, 0, "-");
        pad.Later(200, 0, "-", 128, 0);
        pad.After("pickups: took the pickup in slot");
        pad.Later(1, 0, "-");
    } else {
        // Back at a point (the host's), he steps aside as soon as he
        // stands, a few steps only: the level's edge is not far.
        pad.Comment("shot dead: select again until he is back, then a few steps aside");
        PressSelectUntilPlaced(pad, "Local player killed by bullet from player 0", 60);
        pad.After("net: local avatar spawned");
        pad.Later(1, 0, "-", 0).Later(kJoinerStepAsideFrames, 0, "-");
        menu.Comment("later, back in play: the pause menu's kill").Call(kJoinerKilledAt, "KillLocalPlayer");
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
