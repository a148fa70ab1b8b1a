/*
 * The level hooks do nothing, and no trigger yields a tracer style.
 */
#include "levelobjects/player_trigger.h"

void PlayerTrigger::LevelStart() {}
void PlayerTrigger::LevelClear() {}
void PlayerTrigger::LevelStop() {}
const std::uint32_t* PlayerTrigger::TracerStyleOf(const Trigger*) { return nullptr; }
