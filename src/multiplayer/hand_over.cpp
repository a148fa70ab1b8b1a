/*
 * Ends the running program by loading another with LoadExecPS2. Both exits first call LeaveIop,
 * which also writes the restart argument, an "r" and the language letter; the network
 * configuration program gets it after the boot path, the boot program gets it alone.
 */
#include "multiplayer/hand_over.h"

#include "core/language_mapping.h"
#include "platform/iop/iop.h"
#include "platform/kernel/kernel.h"

#include <cstdio>

namespace {

void LeaveIop(char (&restart)[4]) {
    sceCdInit(5);
    sceSifExitCmd();
    std::snprintf(restart, sizeof restart, "r%c", RestartLanguageLetter());
}

}  // namespace

void LaunchNetConfigGui() {
    char restart[4];
    LeaveIop(restart);
    char boot[] = "cdrom0:\\SLUS_999.01;1";
    char* argv[] = {boot, restart};
    LoadExecPS2(kNetConfigProgramPath, 2, argv);
}

void RelaunchGame() {
    char restart[4];
    LeaveIop(restart);
    char* argv[] = {restart};
    LoadExecPS2(kBootProgramPath, 1, argv);
}
