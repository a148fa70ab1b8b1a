#pragma once
// The program's entry on the console: start-up of the platform layer, the
// game main, and the hand-over to the next program. Never returns.

[[noreturn]] void PlatformMain(int argc, char** argv);
// The hand-over at the end: the network-configuration program when the
// player asked for it, otherwise the boot program.
[[noreturn]] void HandOverToNextProgram();
