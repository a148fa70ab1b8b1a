#include "ui/exit_flags.h"

// File scope: the console's exit flags, set by the pages and read by the system flow.
int ExitToNetworkSetup = 0;
int ExitToBootProgram = 0;
int ExitFrontEndFailed = 0;
