// The single-player program: the boot stand-in hands it a host record
// (--host-record FILE), it plays the named level and hands back.

#include "game/game_main.h"
#include "game/program_variants.h"
#include "game/single_player_entry.h"
#include "platform/boot/boot_program.h"
#include "programs/common/host_options.h"
#include "programs/common/host_setup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // --host-record FILE is the boot stand-in's, taken before the rest.
    std::string hostRecord;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--host-record") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "spgame: --host-record needs a file\n");
                return 2;
            }
            hostRecord = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(static_cast<int>(rest.size()), rest.data(), options, error)) {
        std::fprintf(stderr, "spgame: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(HostOptionsUsage("spgame", "").c_str(), stdout);
        std::fputs("  --host-record FILE   the boot program's host record (452 bytes), written back at the end\n",
                   stdout);
        return 0;
    }
    // The program receives no argument strings.
    if (options.consoleArgs.size() > 1) {
        std::fprintf(stderr, "spgame: takes no settings string, not '%s' (see --help)\n", options.consoleArgs[1].c_str());
        return 2;
    }
    // Nothing of the network or the headset is in this program.
    if (const char* option = NetworkHostOptionGiven(options)) {
        std::fprintf(stderr, "spgame: %s is the multiplayer program's; spgame has no network (see --help)\n", option);
        return 2;
    }
    if (!ApplyHostOptions(options, error)) {
        std::fprintf(stderr, "spgame: %s\n", error.c_str());
        return 2;
    }
    RegisterSinglePlayerVariants();
    if (!hostRecord.empty()) {
        const int status = BootStartHost(hostRecord, &error);
        if (status != kBootHosting) {
            std::fprintf(stderr, "spgame: %s\n", error.c_str());
            return 2;
        }
    } else {
        BootStartWithoutHost();
    }
    // A frame limit quits as the menu's quit does: no level chosen.
    SetHostFrameLimit(options.frames, QuitGameCallback);
    return SinglePlayerMain();
}
