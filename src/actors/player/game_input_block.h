#pragma once
// The game's input-block flag: nonzero while game input is blocked (set by
// the player in some states and by the session while waiting for a spawn
// point). Controller input reads 0 for game code while it is set.

#include <cstdint>

extern std::int32_t GameInputBlock;
