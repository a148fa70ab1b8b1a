#include "disctool/demo_match_scripts.h"

#include "disctool/demo_net_avatars.h"
#include "pad_script/pad_script_writer.h"

#include <fstream>
#include <functional>

namespace {

// The frames the deathmatch's joiner steps aside once back.
constexpr unsigned kJoinerStepAsideFrames = 30;

// Select pressed again and again, as a player would until the respawn takes
// it (a joiner waits for the host at first); without after, from the last
// line seen.
constexpr unsigned kSelectPresses = 16;
void PressSelectUntilPlaced(PadScriptWriter& pad, const char* after, unsigned every, unsigned presses = kSelectPresses) {
    if (after) pad.After(after);
    for (unsigned k = 1; k <= presses; ++k) pad.Later(every * k, 0, "cross").Later(every * k + 4, 0, "-");
}

// A team game's start: the host takes team 2, the joiners team 4, the
// spawn choice's two overlays move on and select goes until he is placed.
void JoinTeamAndSpawn(MenuScriptWriter& menu, PadScriptWriter& pad, int console) {
    menu.Comment("the team, then the spawn choice's overlays move on")
        .Call(25, "SetRespawnTeam", console == 0 ? 2 : 4)
        .Call(30, "ConfirmSpawnChoice")
        .Call(35, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
}

// Search and destroy: the host (team 2, attacking) spawns by site A and
// plants there, holding the action for five seconds; the joiner (team 4)
// spawns by site B and once he hears of the plant walks over to the bomb
// and holds the action there until it is defused. The host, still at the
// site, then plants again; 30 seconds later that bomb goes off.
DemoMatchScripts SearchAndDestroy(int console) {
    MenuScriptWriter menu;
    PadScriptWriter pad;
    JoinTeamAndSpawn(menu, pad, console);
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

// A press held for three frames, a while after the last line seen; the
// stick's up or down in place of a button (in play the cross keys are the
// player's).
void Tap(PadScriptWriter& pad, std::uint32_t after, const char* button, int ly = 128) {
    pad.Later(after, 0, button, 128, ly).Later(after + 3, 0, "-");
}

// Start for one frame: held on, the open pause menu would take it as its
// own and close again.
void TapStart(PadScriptWriter& pad, std::uint32_t after) { pad.Later(after, 0, "start").Later(after + 1, 0, "-"); }

// The pause menu opened at frame `after` of the last cue, then its kill:
// up from the first entry round to the last but one, and yes to its
// question, which starts on No.
void PauseMenuKill(PadScriptWriter& pad, std::uint32_t after) {
    TapStart(pad, after);
    pad.After("menus: the pause page opens");
    Tap(pad, 10, "-", 0);
    Tap(pad, 20, "-", 0);
    Tap(pad, 40, "cross");
    Tap(pad, 70, "-", 0);
    Tap(pad, 90, "cross");
}

// Capture the flag: the host (team 2) spawns by the blue base and, once the
// others are in, walks east until he has taken the red flag, and falls by
// the pause menu's kill, dropping it; the first joiner (team 4, by the red
// base) walks west until he has returned it and back again. Once it is home
// and the host back, he walks to it again, takes it and walks back until he
// has brought it home.
DemoMatchScripts CaptureTheFlag(int console) {
    MenuScriptWriter menu;
    PadScriptWriter pad;
    JoinTeamAndSpawn(menu, pad, console);
    if (console == 0) {
        pad.Comment("once the joiner is in: walk to the red flag and take it");
        pad.After("net: player 1 shows as a networked soldier");
        pad.Later(500, 0, "-", 128, 0);
        pad.After("MW_CTF_GOTRED");
        pad.Later(1, 0, "-");
        pad.Comment("the pause menu's kill, yes");
        PauseMenuKill(pad, 20);
        // Select only once it is home, and the walk only past the last press.
        pad.Comment("once the joiner has returned it: select until back, then take it and carry it home");
        PressSelectUntilPlaced(pad, "MW_CTF_RETURNRED", 30);
        pad.Later(500, 0, "-", 128, 0);
        pad.After("MW_CTF_GOTRED");
        pad.Later(1, 0, "-", 128, 255);
        pad.After("MW_CTF_CAPRED");
        pad.Later(1, 0, "-");
    } else if (console == 1) {
        pad.Comment("once the host has dropped the red flag: walk to it until it is returned, then back");
        pad.After("MW_CTF_DROPRED");
        pad.Later(1, 0, "-", 128, 0);
        pad.After("MW_CTF_RETURNRED");
        pad.Later(1, 0, "-", 128, 255).Later(90, 0, "-");
    }
    return {pad.Text(), menu.Text()};
}

// Start pressed at frame `at` of the last cue, then from the pause menu's
// first entry down to its vote (past the weapons, the team and the host's
// options, which take the focus even where they are not offered).
void OpenVotePage(PadScriptWriter& pad, std::uint32_t at) {
    TapStart(pad, at);
    pad.After("menus: the pause page opens");
    for (std::uint32_t k = 1; k <= 4; ++k) Tap(pad, 10 * k, "-", 255);
    Tap(pad, 60, "cross");
}

// A push of the left stick held for three frames (in a level the pad's
// cross keys are the player's), a while after the last line seen.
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
    Tap(pad, from + 10 * count + 30, "cross");
    pad.After(shown);
}

// The weapon page a new round opens while its level starts: select pressed
// again and again until the page takes the weapon offered.
void TakeTheNextRoundsWeapon(PadScriptWriter& pad) {
    pad.After("menus: overlay 6 opens");
    for (unsigned k = 1; k <= 10; ++k) Tap(pad, 30 * k, "cross");
    pad.After("menus: ConfirmSpawnChoice");
}

// The weapon page of a round that starts its level again, and once past
// the last press, the pause menu.
void NextRoundIntoThePause(PadScriptWriter& pad) {
    TakeTheNextRoundsWeapon(pad);
    Tap(pad, 300, "start");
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
    for (unsigned k = 1; k <= 6; ++k) Tap(pad, 30 * k, "cross");
    pad.Comment("once the joiner is in: the scoreboard held up for a second");
    pad.After("net: player 1 shows as a networked soldier");
    pad.Later(300, 0, "select").Later(360, 0, "-");
    pad.After("menus: overlay 0 opens");
    pad.Comment("the pause menu's host options, the online settings: a minute's limit, saved for use now");
    Tap(pad, 120, "start");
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
    Tap(pad, 20, "cross");
    return {pad.Text(), menu.Text()};
}


DemoMatchScripts BuildDemoLinkDownScripts(int console, bool cancel) {
    MenuScriptWriter menu;
    PadScriptWriter pad;
    menu.Comment("the spawn choice's overlay moves on").Call(30, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
    if (console != 0 && cancel) {
        pad.Comment("the cable out: Cancel on the network-loss warning");
        pad.After("menus: the network-loss warning shows");
        Tap(pad, 120, "triangle");
    }
    return {pad.Text(), menu.Text()};
}

DemoMatchScripts BuildDemoMatchScripts(int gameType, int console) {
    if (gameType == 8) return SearchAndDestroy(console);
    if (gameType == 4) return CaptureTheFlag(console);
    MenuScriptWriter menu;
    PadScriptWriter pad;
    // Each line of a pad script sets all of the pad, so a press of select
    // ends a step under way: the presses stop early (the host waits for
    // nobody; the joiner, who waits for the host at first, presses longer),
    // and the shots and steps come well after them.
    menu.Comment("the spawn choice's overlay moves on").Call(30, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30, console == 0 ? 4 : 8);
    if (console == 0) {
        // Four quick pulls, one shot each.
        pad.Comment("once the joiner stands facing him: four pulls of the trigger, which kill him");
        pad.After("net: player 1 shows as a networked soldier");
        for (unsigned k = 0; k < 4; ++k) pad.Later(400 + 10 * k, 0, "r1").Later(405 + 10 * k, 0, "-");
        // Then the host walks backwards over the box of rounds lying behind
        // his point, which he takes (the walk is said again and again, so
        // that a stray press cannot end it; on a slow machine it goes
        // further, as far as the next crate).
        pad.Comment("once he has fallen: walk backwards over the rounds behind him");
        pad.After("Player 1 died from bullet fired by player 0");
        for (unsigned at = 40; at <= 90; at += 10) pad.Later(at, 0, "-", 128, 255);
        pad.Later(100, 0, "-");
        pad.After("pickups: took the pickup in slot");
        pad.Later(1, 0, "-");
    } else {
        // Once the host has the rounds, back at a point (the host's) he
        // steps left, a few steps only (the level's edge is not far), and
        // once past his last press of select (which the menu would take)
        // kills himself through the pause menu.
        pad.Comment("shot dead: once the host has taken the rounds, select until back, a few steps aside, then the pause menu's kill");
        pad.After("Local player killed by bullet from player 0");
        PressSelectUntilPlaced(pad, "Player 0 took the pickup in slot", 30);
        pad.After("net: local avatar spawned");
        pad.Later(1, 0, "-", 0).Later(kJoinerStepAsideFrames, 0, "-");
        PauseMenuKill(pad, 30 * kSelectPresses + 20);
    }
    return {pad.Text(), menu.Text()};
}

bool WriteScriptsOfEach(int count, const std::string& dir, const std::string& stem, std::string& error,
                        const std::function<DemoMatchScripts(int index)>& build) {
    for (int c = 0; c < count; ++c) {
        const DemoMatchScripts s = build(c);
        const std::string base = dir + "/" + stem + "-" + std::to_string(c);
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

bool WriteDemoMatchScripts(int gameType, int consoles, const std::string& dir, std::string& error) {
    return WriteScriptsOfEach(consoles, dir, "console", error, [&](int c) { return BuildDemoMatchScripts(gameType, c); });
}

bool WriteDemoMapVoteScripts(int consoles, const std::string& dir, std::string& error) {
    return WriteScriptsOfEach(consoles, dir, "console", error,
                              [&](int c) { return BuildDemoMapVoteScripts(c, consoles); });
}

bool WriteDemoKickVoteScripts(int consoles, const std::string& dir, std::string& error) {
    return WriteScriptsOfEach(consoles, dir, "console", error,
                              [&](int c) { return BuildDemoKickVoteScripts(c, consoles); });
}

DemoMatchScripts BuildDemoKickVoteScripts(int console, int consoles) {
    MenuScriptWriter menu;
    PadScriptWriter pad;
    menu.Comment("the spawn choice's overlay moves on").Call(30, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
    const int last = consoles - 1;
    if (console == 0) {
        // The first joiner stands first in the list.
        pad.Comment("once the joiners are in: the pause menu's vote, a player, the first joiner, yes");
        pad.After("net: player " + std::to_string(last) + " shows as a networked soldier");
        OpenVotePage(pad, 500);
        pad.After("menus: pause page 8 VoteOptions.layout");
        Tap(pad, 20, "cross");
        pad.After("menus: pause page 9 VotePlayer.layout");
        Tap(pad, 20, "cross");
        Tap(pad, 50, "cross");
        pad.After("menus: pause page 0 PauseMenu.layout");
        TapStart(pad, 20);
        pad.Comment("once the vote has passed: the pause menu's vote again, now its confirmation, yes");
        pad.After("Voting complete - for: ");
        OpenVotePage(pad, 20);
        pad.After("menus: pause page 12 VoteConfirm.layout");
        Tap(pad, 20, "cross");
    } else {
        // The one to be kicked says no when a third can carry the vote.
        const bool yes = console != 1 || consoles == 2;
        pad.Comment(std::string("once the vote is called: the pause menu's vote, ") + (yes ? "yes" : "no"));
        pad.After("Vote called");
        OpenVotePage(pad, 20);
        pad.After("menus: pause page 5 CurrentVotePlayer.layout");
        if (yes) Tap(pad, 20, "-", 0);
        Tap(pad, 40, "cross");
        pad.After("menus: pause page 0 PauseMenu.layout");
        TapStart(pad, 20);
    }
    return {pad.Text(), menu.Text()};
}

DemoMatchScripts BuildDemoMapVoteScripts(int console, int consoles) {
    MenuScriptWriter menu;
    PadScriptWriter pad;
    menu.Comment("the spawn choice's overlay moves on").Call(30, "ConfirmSpawnChoice");
    PressSelectUntilPlaced(pad, "menu script: ConfirmSpawnChoice", 30);
    const std::string last = "net: player " + std::to_string(consoles - 1) + " shows as a networked soldier";
    if (console == 0) {
        pad.Comment("once the joiners are in: the pause menu's vote, a map, the second, confirmed");
        pad.After(last);
        OpenVotePage(pad, 500);
        pad.After("menus: pause page 8 VoteOptions.layout");
        SelectRow(pad, 1, "menus: pause page 10 VoteMap.layout");
        // The maps stand by name: MP_1, MP_10, MP_2.
        Stick(pad, 20, 255, 128);
        Stick(pad, 40, 255, 128);
        SelectRow(pad, 1, "menus: pause page 0 PauseMenu.layout", 40);
        TapStart(pad, 20);
        pad.Comment("once it has passed: the pause menu's vote again, its confirmation, yes, and ok to end the round");
        pad.After("Voting complete - for: ");
        OpenVotePage(pad, 20);
        pad.After("menus: pause page 12 VoteConfirm.layout");
        Tap(pad, 20, "cross");
        pad.After("menus: the vote's change asks WillStartRound.layout");
        Tap(pad, 20, "cross");
    } else {
        pad.Comment("once the vote is called: the pause menu's vote, yes");
        pad.After("Vote called");
        OpenVotePage(pad, 20);
        pad.After("menus: pause page 6 CurrentVoteMap.layout");
        Tap(pad, 20, "-", 0);
        Tap(pad, 40, "cross");
        pad.After("menus: pause page 0 PauseMenu.layout");
        TapStart(pad, 20);
    }
    // The round ends into the boards; the host's countdown starts the next
    // on the voted map, whose weapon page each takes before he is placed.
    pad.Comment("the next round, on the voted map: the weapon page, then select until placed");
    pad.After("menus: overlay 1 opens");
    TakeTheNextRoundsWeapon(pad);
    PressSelectUntilPlaced(pad, nullptr, 30);
    return {pad.Text(), menu.Text()};
}
