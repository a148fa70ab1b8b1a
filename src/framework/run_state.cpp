#include "framework/run_state.h"

// Read by name by the game's flow and the areas' hooks.
std::uint32_t RunState = 0;
std::uint32_t PendingEndAction = 0;
std::uint32_t RestartCount = 0;
