// disctool: builds a disc folder for the programs.
//   disctool startup DIR                  writes the start-up files (IOP image and modules) into DIR
//   disctool texts DIR                    writes the demo's localised text tables below DIR (to be packed)
//   disctool demo [--quit-level N] [--net-avatars [--match-points]] DIR
//                                         writes the demo level MP_1 below DIR (to be packed); with
//                                         --quit-level the level's script quits the level N frames in,
//                                         with --net-avatars the match's avatars stand in for the player,
//                                         with --match-points too the spawn points of a match of 16
//   disctool pad FILE                     writes the demo player's pad script
//   disctool save-pad FILE                writes the answers to the memory-card pages of a save
//   disctool pause-pad FILE               writes the pad script of the hosted match's pause menu
//   disctool sp DIR                       writes the single-player levels L_3_5_B and L_3_5_C and the
//                                         outro and credits movies below DIR
//   disctool sp-pad LEVEL FILE            writes the pad script of single-player level 37 or 38
//   disctool sp-pad lean FILE             writes level 37's pad script that leans left and right
//   disctool sp-pad damaged FILE          writes level 37's pad script over a damaged save (scripts/campaign)
//   disctool sp-pad death FILE            writes level 38's pad script at difficulty 2: a death, the restart, the end
//   disctool sp-pad squad DIR             writes level 37's pad scripts that walk to the mounted gun (DIR/sp-pad-gun.txt)
//                                         and turn to the squad (DIR/sp-pad-squad.txt)
//   disctool sp-pad pickup FILE           writes level 38's pad script that walks over its grenades
//   disctool match-scripts TYPE N DIR     writes the pad and menu scripts of a networked match of game
//                                         type TYPE (1, 4 or 8) on N consoles (2 or 3) into DIR; TYPE
//                                         kick: the deathmatch in which a vote kicks the last joiner;
//                                         rounds: the rounds through the in-game pages; link and
//                                         link-cancel: the joiners' cable pulled (waiting, or Cancel)
//                                         map: the one in which a vote moves the next round to MP_2
//   disctool front-pad ROAD FILE          writes the pad script of the front end's pages: host, join,
//                                         instant, tour, down, leave or netconfig (mpgame --pages)
//   disctool match-players N TYPE DIR [--come-back]
//                                         writes the pad and menu scripts of N players (2 to 16) of a
//                                         match of game type TYPE (1, 2, 4 or 8) through the pages;
//                                         --come-back: the host plays on for a joiner who leaves and
//                                         comes back

#include "disctool/demo_front_end_pad.h"
#include "disctool/demo_level.h"
#include "disctool/demo_match_scripts.h"
#include "disctool/demo_pause_pad.h"
#include "disctool/demo_player.h"
#include "disctool/demo_save_answers.h"
#include "disctool/demo_texts.h"
#include "disctool/sp_campaign_pads.h"
#include "disctool/sp_levels.h"
#include "disctool/startup_files.h"

#include "disctool/match_players.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: disctool startup DIR | disctool texts DIR | disctool demo [--quit-level N] [--net-avatars] DIR | "
                 "disctool pad FILE | disctool save-pad FILE | disctool pause-pad FILE | disctool sp DIR | "
                 "disctool sp-pad 37|38|lean|damaged|death|squad|pickup FILE | disctool match-scripts 1|4|8|kick|map|rounds|link|link-cancel 2|3 DIR | "
                 "disctool front-pad host|join|instant|tour|down|leave|netconfig FILE\n");
    std::fprintf(stderr, "       disctool demo --net-avatars --match-points DIR | disctool match-players 2..16 1|2|4|8 DIR [--come-back]\n");
    return 2;
}

// A frame count of 1 to 1000000.
bool ParseFrames(const char* text, int& out) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 1 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "pad") == 0) return WriteDemoPadScript(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "save-pad") == 0) return WriteDemoSaveAnswers(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "pause-pad") == 0) return WriteDemoPausePad(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "sp") == 0) {
        std::string error;
        if (!WriteSinglePlayerLevels(argv[2], error)) {
            std::fprintf(stderr, "disctool: %s\n", error.c_str());
            return 1;
        }
        std::printf("disctool: wrote the single-player levels and movies into %s\n", argv[2]);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "sp-pad") == 0) {
        if (std::strcmp(argv[2], "lean") == 0) return WriteSpLeanPadScript(argv[3]) ? 0 : 1;
        if (std::strcmp(argv[2], "damaged") == 0) return WriteSpDamagedSavePadScript(argv[3]) ? 0 : 1;
        if (std::strcmp(argv[2], "death") == 0) return WriteSpDeathPadScript(argv[3]) ? 0 : 1;
        if (std::strcmp(argv[2], "squad") == 0) return WriteSpGunAndSquadPadScripts(argv[3]) ? 0 : 1;
        if (std::strcmp(argv[2], "pickup") == 0) return WriteSpPickupPadScript(argv[3]) ? 0 : 1;
        int level = 0;
        if (!ParseFrames(argv[2], level)) return Usage();
        return WriteSpPadScript(level, argv[3]) ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "match-scripts") == 0) {
        const std::string type = argv[2], consoles = argv[3];
        const bool other = type == "kick" || type == "map" || type == "rounds" || type == "link" || type == "link-cancel";
        if ((type != "1" && type != "4" && type != "8" && !other) || (consoles != "2" && consoles != "3"))
            return Usage();
        std::string error;
        const int count = std::stoi(consoles);
        bool written = false;
        if (type == "kick")
            written = WriteDemoKickVoteScripts(count, argv[4], error);
        else if (type == "map")
            written = WriteDemoMapVoteScripts(count, argv[4], error);
        else if (type == "rounds")
            written = WriteScriptsOfEach(count, argv[4], "console", error, BuildDemoRoundScripts);
        else if (other)
            written = WriteScriptsOfEach(count, argv[4], "console", error,
                                         [&](int c) { return BuildDemoLinkDownScripts(c, type == "link-cancel"); });
        else
            written = WriteDemoMatchScripts(std::stoi(type), count, argv[4], error);
        if (!written) {
            std::fprintf(stderr, "disctool: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "match-players") == 0) {
        int players = 0, type = 0;
        const bool comeBack = argc == 6 && std::strcmp(argv[5], "--come-back") == 0;
        if (!ParseFrames(argv[2], players) || players < 2 || players > kMatchMostPlayers ||
            !ParseFrames(argv[3], type) || !IsMatchGameType(type) || (argc == 6 && !comeBack))
            return Usage();
        std::string error;
        if (!WriteMatchPlayerScripts(type, players, argv[4], error, comeBack)) {
            std::fprintf(stderr, "disctool: %s\n", error.c_str());
            return 1;
        }
        std::printf("disctool: wrote the scripts of %d players into %s\n", players, argv[4]);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "front-pad") == 0) return WriteDemoFrontEndPad(argv[2], argv[3]) ? 0 : 1;
    DemoLevelOptions options;
    const char* dir = argc == 3 ? argv[2] : nullptr;
    if (argc >= 4 && std::strcmp(argv[1], "demo") == 0) {
        int at = 2;
        for (; at < argc - 1; ++at) {
            if (std::strcmp(argv[at], "--net-avatars") == 0) {
                options.netAvatars = true;
            } else if (std::strcmp(argv[at], "--match-points") == 0) {
                options.matchPoints = true;
            } else if (std::strcmp(argv[at], "--quit-level") == 0 && at + 1 < argc - 1) {
                if (!ParseFrames(argv[++at], options.quitLevelFrames)) {
                    std::fprintf(stderr, "disctool: --quit-level takes a frame count of 1 to 1000000, not '%s'\n",
                                 argv[at]);
                    return 2;
                }
            } else {
                return Usage();
            }
        }
        dir = argv[at];
    } else if (argc != 3) {
        return Usage();
    }
    const char* step = argv[1];
    const bool startup = std::strcmp(step, "startup") == 0;
    const bool texts = std::strcmp(step, "texts") == 0;
    const bool demo = std::strcmp(step, "demo") == 0;
    if (!startup && !texts && !demo) return Usage();
    if (options.matchPoints && !options.netAvatars) {
        std::fprintf(stderr, "disctool: --match-points goes with --net-avatars\n");
        return 2;
    }
    std::string error;
    const bool ok = startup ? WriteStartupFiles(dir, error)
                    : texts ? WriteDemoTexts(dir, error)
                            : WriteDemoLevel(dir, error, options);
    if (!ok) {
        std::fprintf(stderr, "disctool: %s\n", error.c_str());
        return 1;
    }
    const char* what = startup ? "start-up" : texts ? "text" : "demo level";
    if (options.netAvatars) {
        std::printf("disctool: wrote the %s files into %s (the match's avatars)\n", what, dir);
    } else if (options.quitLevelFrames > 0) {
        std::printf("disctool: wrote the %s files into %s (the level quits %d frames in)\n", what, dir,
                    options.quitLevelFrames);
    } else {
        std::printf("disctool: wrote the %s files into %s\n", what, dir);
    }
    return 0;
}
