#include "shell/player_profile.h"

#include "core/profile_block.h"
#include "core/settings_record.h"
#include "levelobjects/level/shell_gameplay_tables.h"

// Each level starts with every difficulty scale at 1.0 until its shell
// object sets them.
void ProfileInit() {
    if (GameDifficulty() == -1) SetGameDifficulty(GetSettingsDifficulty());
    ResetDifficultyScales();
}
void ProfileLevelStart() {}
void ProfileLevelEnd() {}
