// The multiplayer program.

#include "game/game_main.h"
#include "game/program_entry.h"
#include "game/program_variants.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/spawning/net_match_classes.h"
#include "programs/common/host_options.h"
#include "programs/common/host_setup.h"
#include "programs/common/net_host_setup.h"

#include <cstdio>
#include <vector>

namespace {

// A quit from the host's frame limit leaves the session and the game, as
// the pause page's quit does; the game main then returns to the front end.
void QuitAsPlayer() {
    GetNetGameSession().disconnect();
    QuitGameCallback();
}

}  // namespace

int main(int argc, char** argv) {
    HostOptions options;
    std::string error;
    if (!ParseHostOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "mpgame: %s\n", error.c_str());
        return 2;
    }
    // The settings string is the one console argument.
    if (options.consoleArgs.size() > 2) {
        std::fprintf(stderr, "mpgame: one settings string is taken, not also '%s' (see --help)\n",
                     options.consoleArgs[2].c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(HostOptionsUsage("mpgame", "[SETTINGS]").c_str(), stdout);
        std::fputs("\nSETTINGS is the launch settings string the boot program passes.\n", stdout);
        return 0;
    }
    if (!ApplyHostOptions(options, error) || !ApplyNetworkHostOptions(options, error)) {
        std::fprintf(stderr, "mpgame: %s\n", error.c_str());
        return 2;
    }
    RegisterMultiPlayerVariants();
    SetHostFrameLimit(options.frames, QuitAsPlayer);
    SetNetHostFrameLimit(options.frames);
    if (!RegisterMatchLevelObjectClasses()) {
        std::fprintf(stderr, "mpgame: the match's level-object classes could not be registered\n");
        return 2;
    }
    std::vector<char*> consoleArgv;
    for (auto& a : options.consoleArgs) consoleArgv.push_back(a.data());
    consoleArgv.push_back(nullptr);
    PlatformMain(static_cast<int>(options.consoleArgs.size()), consoleArgv.data());
}
