#include "disctool/match_players.h"

#include "disctool/demo_front_end_pad.h"
#include "disctool/demo_match_scripts.h"
#include "disctool/demo_net_avatars.h"
#include "pad_script/pad_script_writer.h"

#include <utility>

namespace {

constexpr const char* kNames[kMatchMostPlayers] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus", "Hal",
                                                   "Ivy", "Jon", "Kit", "Lou", "Max", "Ned", "Oda", "Pam"};

bool IsTeamGame(int gameType) { return gameType != 1; }

}  // namespace

bool IsMatchGameType(int gameType) { return gameType == 1 || gameType == 2 || gameType == 4 || gameType == 8; }

const char* MatchPlayerName(int player) {
    return player >= 0 && player < kMatchMostPlayers ? kNames[player] : "Zed";
}

MatchPlayerScripts BuildMatchPlayerScripts(int gameType, int player, bool comeBack) {
    PadScriptWriter pad;
    pad.Comment(std::string("player ") + std::to_string(player) + " (" + MatchPlayerName(player) + ")" +
                (player == 0 ? ": creates the session" : ": finds the session and joins it"));
    pad.State(0, 0, "-");
    AddMatchPlayerFrontEndWalk(pad, player == 0, MatchPlayerName(player), gameType);

    // The menu script's frames are frames of play: the spawn choice's
    // overlays move on (a team first in the team games, the players dealt
    // between the two).
    MenuScriptWriter menu;
    if (IsTeamGame(gameType)) {
        menu.Comment("the team, then the spawn choice's overlays move on")
            .Call(25, "SetRespawnTeam", player % 2 == 0 ? 2 : 4)
            .Call(30, "ConfirmSpawnChoice")
            .Call(35, "ConfirmSpawnChoice");
    } else {
        menu.Comment("the spawn choice's overlay moves on").Call(30, "ConfirmSpawnChoice");
    }
    // Select again and again until the host grants a point: joiners wait
    // for the host, and a busy host answers late.
    pad.Comment("select until placed");
    pad.After("menu script: ConfirmSpawnChoice");
    constexpr unsigned kEvery = 30, kPresses = 16;
    for (unsigned k = 1; k <= kPresses; ++k) pad.Later(kEvery * k, 0, "cross").Later(kEvery * k + 4, 0, "-");
    // Past the last press of select: a few steps forward, a pause, four
    // pulls of the trigger.
    pad.Comment("once placed: walk, stop, fire four shots");
    pad.After("net: local avatar spawned");
    constexpr unsigned kFrom = kEvery * kPresses + 20;
    pad.Later(kFrom, 0, "-", 128, 0).Later(kFrom + 40, 0, "-");
    for (unsigned k = 0; k < 4; ++k) pad.Later(kFrom + 70 + 30 * k, 0, "r1").Later(kFrom + 85 + 30 * k, 0, "-");
    if (player == 0 && comeBack) {
        // Time for the one who came back to walk and fire as the others did.
        pad.Comment("a joiner gone, back and placed: a last while of play");
        pad.After("Player Removed: #");
        pad.After("Player Joined: #");
        pad.After(" given spawn point #");
        pad.Later(kFrom + 400, 0, "-");
    }
    if (player != 0) {
        // The host gone, the error page's continue leaves for the boot
        // program.
        pad.Comment("once the host has gone: continue on the error page");
        pad.After("menus: overlay 8 opens");
        pad.Later(30, 0, "cross").Later(34, 0, "-");
    }
    return {pad.Text(), menu.Text()};
}

bool WriteMatchPlayerScripts(int gameType, int players, const std::string& dir, std::string& error, bool comeBack) {
    return WriteScriptsOfEach(players, dir, "player", error, [&](int p) {
        MatchPlayerScripts s = BuildMatchPlayerScripts(gameType, p, comeBack);
        return DemoMatchScripts{std::move(s.pad), std::move(s.menu)};
    });
}
