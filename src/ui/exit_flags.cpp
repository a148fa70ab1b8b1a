#include "ui/exit_flags.h"

int ExitToNetworkSetup = 0;
int ExitToBootProgram = 0;
