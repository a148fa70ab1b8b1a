#include "shell/player_profile.h"

void ProfileInit() {}
void ProfileLevelStart() {}
void ProfileLevelEnd() {}
