#pragma once
// The three ordered hook lists of a game: start, restart and shutdown.
// (Placeholder lists: the modules' hooks join as their areas are built.)

int StartList();
void RestartList();
void ShutdownList();
