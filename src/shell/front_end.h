#pragma once
// The front-end session. (Placeholder: each run hosts a game until it has
// hosted as many as it was asked to, one by default; the next run chooses
// the boot program.)

void FrontEndRun();
void FrontEndEndHook();
// Front-end runs and games hosted since the program's start-up.
int FrontEndRunCount();
int FrontEndGamesHosted();
// How many games the front end hosts before it leaves (at least 1).
void FrontEndSetGamesToHost(int games);
// The program's start-up: no run has happened and no game was hosted, so a
// program started again in the same process begins as the first did.
void FrontEndReset();
