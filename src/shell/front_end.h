#pragma once
// The front-end session. (Placeholder: each run does the log-on page's
// least part, connecting the card's first network configuration, then hosts
// a game, or joins the one the host options name, until it has played as
// many as it was asked to, one by default; the next run chooses the boot
// program.)

#include <cstdint>

void FrontEndRun();
void FrontEndEndHook();
// Front-end runs and games hosted (or joined) since the program's start-up.
int FrontEndRunCount();
int FrontEndGamesHosted();
// How many games the front end hosts before it leaves (at least 1).
void FrontEndSetGamesToHost(int games);
// The program's start-up: no run has happened and no game was hosted, so a
// program started again in the same process begins as the first did.
void FrontEndReset();

// Join the host at address:port (found by a LAN browse of that port) in
// place of hosting; port 0 hosts again.
void FrontEndSetJoinTarget(const std::uint8_t address[4], std::uint16_t port);
// The session size option of a hosted game: 1, 2 or 4 (4, 8 or 16 players).
void FrontEndSetSessionSize(int option);
