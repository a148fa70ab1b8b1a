#pragma once
// The level's player entities by player index (0 the local player), held as
// handles so that an entry whose entity died resolves to none; and the three
// level surface table words.

#include "world/entity/entity_handle.h"

#include <cstdint>

class GameEntity;

constexpr int kLevelGlobalCount = 8;

// The local player's index, LocalPlayerIndex, is the sections' (framework/level_sections.h).

// None or an index outside 0 to 7 changes nothing.
void LevelGlobalSet(GameEntity* entity, int index);
// None for an empty entry, a dead entity or an index outside 0 to 7.
GameEntity* LevelGlobalGet(int index);
// Clears the entry when it holds this entity; index -1 (no player index) does nothing.
void LevelGlobalClearIf(GameEntity* entity, int index);
// Clears entries 0 to 3.
void ClearLevelGlobals();
// Start-list hook: clears the three level surface table words.
void LevelWordsReset();
