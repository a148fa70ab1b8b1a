#pragma once
// The single-player program's entry: the host record read once, the
// exception handlers, the device prefix and the video settings, then its
// game main: the cheat word's address, the start-up (the IOP not
// rebooted), one game, the shut-down and the hand-back to the boot
// program. There is no boot splash, no front end and no launch argument.

// 0 when the game ran (or, with a host, after the hand-back returned); 1
// when the start-up failed (nothing was handed back).
int SinglePlayerMain();
// The single-player game main: false when the start-up failed.
bool SinglePlayerGameMain();
void SinglePlayerShutDown();
