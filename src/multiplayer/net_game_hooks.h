#pragma once
// Installs what the network library asks of the game: whether this console
// hosts, what the host's leave order does, the game message rows.

// The leave order from the host: while the flow loads a level the session
// remembers it; otherwise the flow goes to the end scores.
void NetHostEndedGame();
void InstallNetGameHooks();
