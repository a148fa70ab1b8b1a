#include "levelobjects/player_trigger.h"

void PlayerTrigger::LevelStart() {}
void PlayerTrigger::LevelClear() {}
void PlayerTrigger::LevelStop() {}
