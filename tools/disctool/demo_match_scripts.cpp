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

// Capture the flag: the host (team 2) spawns by the blue base and, once the
// others are in, walks east until he has taken the red flag, then back until
// he has brought it home; the joiners (team 4) spawn off his line.
DemoMatchScripts CaptureTheFlag(int console) {
    MenuScriptWriter menu;
    PadScriptWriter pad;
    menu.Comment("the team, then the spawn choice's overlays move on")
        .Call(25, "SetRespawnTeam", console == 0 ? 2 : 4)
        .Call(30, "ConfirmSpawnChoice")
        .Call(35, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
    if (console == 0) {
        pad.Comment("once the joiner is in: walk to the red flag and take it, then carry it home");
        pad.After("net: player 1 shows as a networked soldier");
        pad.Later(500, 0, "-", 128, 0);
        pad.After("MW_CTF_GOTRED");
        pad.Later(1, 0, "-", 128, 255);
        pad.After("MW_CTF_CAPRED");
        pad.Later(1, 0, "-");
    }
    return {pad.Text(), menu.Text()};
}

// A press held for three frames, a while after the last line seen; the
// stick's up or down in place of a button (in play the cross keys are the
// player's).
void Tap(PadScriptWriter& pad, std::uint32_t after, const char* button, int ly = 128) {
    pad.Later(after, 0, button, 128, ly).Later(after + 3, 0, "-");
}

// From the pause menu's first entry down to its vote: past the weapons and,
// on the host, his options (a deathmatch has no team entry, and a joiner's
// options are not his).
void OpenVotePage(PadScriptWriter& pad, bool host) {
    Tap(pad, 20, "start");
    pad.After("menus: the pause page opens");
    const int downs = host ? 3 : 2;
    for (int k = 1; k <= downs; ++k) Tap(pad, 10 * static_cast<std::uint32_t>(k), "-", 255);
    Tap(pad, 10 * static_cast<std::uint32_t>(downs) + 20, "cross");
}

}  // namespace

DemoMatchScripts BuildDemoMatchScripts(int gameType, int console) {
    if (gameType == 8) return SearchAndDestroy(console);
    if (gameType == 4) return CaptureTheFlag(console);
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

DemoMatchScripts BuildDemoKickVoteScripts(int console, int consoles) {
    MenuScriptWriter menu;
    PadScriptWriter pad;
    menu.Comment("the spawn choice's overlay moves on").Call(30, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
    const int kicked = consoles - 1;
    if (console == 0) {
        pad.Comment("once the joiners are in: the pause menu's vote, a player, the last joiner, yes");
        pad.After("net: player " + std::to_string(kicked) + " shows as a networked soldier");
        pad.Later(500, 0, "-");
        OpenVotePage(pad, true);
        pad.After("menus: pause page 8 VoteOptions.layout");
        Tap(pad, 20, "cross");
        pad.After("menus: pause page 9 VotePlayer.layout");
        for (int k = 1; k < kicked; ++k) Tap(pad, 20 * static_cast<std::uint32_t>(k), "-", 255);
        Tap(pad, 20 * static_cast<std::uint32_t>(kicked), "cross");
        Tap(pad, 20 * static_cast<std::uint32_t>(kicked) + 30, "cross");
        pad.After("menus: pause page 0 PauseMenu.layout");
        Tap(pad, 20, "start");
        pad.Comment("once the vote has passed: the pause menu's vote again, now its confirmation, yes");
        pad.After("Voting complete - for: ");
        OpenVotePage(pad, true);
        pad.After("menus: pause page 12 VoteConfirm.layout");
        Tap(pad, 20, "cross");
    } else {
        // The one to be kicked says no when a third can carry the vote.
        const bool yes = console != kicked || consoles == 2;
        pad.Comment(std::string("once the vote is called: the pause menu's vote, ") + (yes ? "yes" : "no"));
        pad.After("Vote called");
        OpenVotePage(pad, false);
        pad.After("menus: pause page 5 CurrentVotePlayer.layout");
        if (yes) Tap(pad, 20, "-", 0);
        Tap(pad, 40, "cross");
        pad.After("menus: pause page 0 PauseMenu.layout");
        Tap(pad, 20, "start");
    }
    return {pad.Text(), menu.Text()};
}
