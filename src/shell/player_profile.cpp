#include "shell/player_profile.h"

#include "levelobjects/shell_gameplay_tables.h"

// Each level starts with every difficulty scale at 1.0 until its shell
// object sets them.
void ProfileInit() { ResetDifficultyScales(); }
void ProfileLevelStart() {}
void ProfileLevelEnd() {}
