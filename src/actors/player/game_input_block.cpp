#include "actors/player/game_input_block.h"

// File-scope: one switch for the whole game's input, read by the game's input hook.
std::int32_t GameInputBlock = 0;
