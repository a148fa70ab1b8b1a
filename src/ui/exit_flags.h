#pragma once
// Program-wide words that an online front-end page sets when the player
// leaves for the network-configuration program or for the boot program.

extern int ExitToNetworkSetup;
extern int ExitToBootProgram;
// Set when the front end's pages could not be built: the program then ends
// with status 1, handing over to no program.
extern int ExitFrontEndFailed;
