/*
 * Takes the program from splash, defaults and platform setup through the game main to the next
 * program. A failed start-up exits with status 1 and skips the hand-over.
 */
#include "game/program_entry.h"

#include "core/settings_record.h"
#include "game/boot_splash.h"
#include "game/game_main.h"
#include "game/launch_argument.h"
#include "game/platform_settings.h"
#include "multiplayer/hand_over.h"
#include "ui/exit_flags.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kExitStartUpFailed = 1;

}  // namespace

void PlatformMain(int argc, char** argv) {
    // The static initialisers have run before main, once, as on the console.
    BootSplash();
    ProfileDefaults();
    // Read only when it is the sole argument; it runs after the defaults so its values are applied
    // last.
    if (argc == 2 && argv[1]) DecodeLaunchArgument(argv[1], *GetSettingsRecord());
    EntryPlatformSetup();
    if (!GameMain() || ExitFrontEndFailed) {
        std::fflush(stdout);
        std::exit(kExitStartUpFailed);
    }
    HandOverToNextProgram();
}

void HandOverToNextProgram() {
    if (ExitToNetworkSetup) LaunchNetConfigGui();
    RelaunchGame();
}
