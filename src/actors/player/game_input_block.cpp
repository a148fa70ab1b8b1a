#include "actors/player/game_input_block.h"

std::int32_t GameInputBlock = 0;
