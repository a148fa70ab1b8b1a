#pragma once
// The program's entry on the console: start-up of the platform layer, the
// game main, and the hand-over to the next program. Never returns: a start-up
// that fails (a file missing from the disc, an engine that does not start)
// ends the program with status 1 and no hand-over, where the console would
// hang.

#include "game/entry_platform_setup.h"

[[noreturn]] void PlatformMain(int argc, char** argv);
// The hand-over at the end: the network-configuration program when the
// player asked for it, otherwise the boot program.
[[noreturn]] void HandOverToNextProgram();
