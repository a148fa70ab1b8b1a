#pragma once
// Installs what the network start-up and the matchmaking kit reach the
// game through: the module table for loading network modules by name, the
// kit arena as the kit's memory, and the game's log for the stack's lines.

void InstallMatchmakingWiring();
