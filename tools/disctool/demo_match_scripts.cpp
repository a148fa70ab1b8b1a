#include "disctool/demo_match_scripts.h"

#include "disctool/demo_net_avatars.h"
#include "pad_script/pad_script_writer.h"

#include <fstream>

namespace {

// The frame of play at which the joiner's pages kill him.
constexpr unsigned kJoinerKilledAt = 700;

// Select pressed again and again, as a player would until the respawn takes
// it (a joiner waits for the host at first), the left stick held at lx.
void PressSelectUntilPlaced(PadScriptWriter& pad, const char* after, unsigned every, int lx = 128) {
    pad.After(after);
    for (unsigned k = 1; k <= 16; ++k) pad.Later(every * k, 0, "cross", lx).Later(every * k + 4, 0, "-", lx);
    pad.Later(every * 16 + 8, 0, "-");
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

// A press of a button, or a push of the left stick (in a level the pad's
// cross keys are the player's), a while after the last line seen.
void Press(PadScriptWriter& pad, unsigned after, const char* button) {
    pad.Later(after, 0, button).Later(after + 3, 0, "-");
}

void Stick(PadScriptWriter& pad, unsigned after, int lx, int ly) {
    pad.Later(after, 0, "-", lx, ly).Later(after + 3, 0, "-");
}

// The focus moved by rows with the stick from the page's first button
// (down when positive, up when negative; the rows wrap round and disabled
// ones are passed over), a press of select there, and the wait for what it
// shows. The moves start a while after the last line seen (or at from).
void SelectRow(PadScriptWriter& pad, int rows, const char* shown, unsigned from = 0) {
    const unsigned count = static_cast<unsigned>(rows < 0 ? -rows : rows);
    for (unsigned k = 1; k <= count; ++k) Stick(pad, from + 10 * k, 128, rows < 0 ? 0 : 255);
    Press(pad, from + 10 * count + 30, "cross");
    pad.After(shown);
}

// The weapon page a new round opens while its level starts again: select
// pressed again and again until the page takes the weapon offered, and once
// past the last press, the pause menu.
void NextRoundIntoThePause(PadScriptWriter& pad) {
    pad.After("menus: overlay 6 opens");
    for (unsigned k = 1; k <= 10; ++k) Press(pad, 30 * k, "cross");
    pad.After("menus: ConfirmSpawnChoice");
    Press(pad, 300, "start");
    pad.After("menus: the pause page opens");
}

}  // namespace

DemoMatchScripts BuildDemoRoundScripts(int console) {
    MenuScriptWriter menu;
    PadScriptWriter pad;
    menu.Comment("the first round's spawn choice moves on").Call(30, "ConfirmSpawnChoice");
    if (console != 0) {
        PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
        return {pad.Text(), menu.Text()};
    }
    // The host is placed at once; a press of select later would select on
    // the pages.
    pad.After("menu script: ConfirmSpawnChoice");
    for (unsigned k = 1; k <= 6; ++k) Press(pad, 30 * k, "cross");
    pad.Comment("once the joiner is in: the scoreboard held up for a second");
    pad.After("net: player 1 shows as a networked soldier");
    pad.Later(300, 0, "select").Later(360, 0, "-");
    pad.After("menus: overlay 0 opens");
    pad.Comment("the pause menu's host options, the online settings: a minute's limit, saved for use now");
    Press(pad, 120, "start");
    pad.After("menus: the pause page opens");
    SelectRow(pad, 3, "menus: pause page 4 HostOptions.layout");
    SelectRow(pad, 0, "menus: pause page 16 OnlineSettings.layout");
    // The time limit has the focus: "No limit" to "1 minute"; then up past
    // the level to the last row, "Save now".
    Stick(pad, 20, 255, 128);
    SelectRow(pad, -3, "menus: overlay 1 opens", 30);
    pad.Comment("the next round under the limit: the debug page's End round takes it past");
    NextRoundIntoThePause(pad);
    SelectRow(pad, -1, "menus: pause page 20 DebugMenu.layout");
    SelectRow(pad, 2, "menus: overlay 1 opens");
    pad.Comment("the third round: quit, and continue once the end-of-game board lets him");
    NextRoundIntoThePause(pad);
    SelectRow(pad, 6, "menus: pause page 14 QuitGame.layout");
    SelectRow(pad, -1, "menus: the board's continue is enabled");
    Press(pad, 20, "cross");
    return {pad.Text(), menu.Text()};
}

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
        // His body stands in the way until he is back, and walking into it
        // the host would slide round it, past what he dropped.
        pad.Comment("once he has fallen and is back: walk over to where he fell, taking what he dropped");
        pad.After("Player 1 died from bullet fired by player");
        pad.After("(SERVER) Player 1 given spawn point #");
        pad.Later(60, 0, "-", 128, 0);
        pad.After("pickups: took the pickup in slot");
        pad.Later(1, 0, "-");
    } else {
        menu.Comment("the pause menu's kill").Call(kJoinerKilledAt, "KillLocalPlayer");
        // Back at his own point, on his drops, he steps aside out of the
        // host's way as soon as he stands.
        pad.Comment("then select again until he is back, stepping aside once he is");
        PressSelectUntilPlaced(pad, "menu script: KillLocalPlayer", 60, 0);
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
