#pragma once
// Program-wide words that an online front-end page sets when the player
// leaves for the network-configuration program or for the boot program.

extern int ExitToNetworkSetup;
extern int ExitToBootProgram;
