#include "framework/level_end_hooks.h"

namespace {

// A hook table the game installs once at start-up.
LevelEndHooks g_hooks;

}  // namespace

LevelEndHooks& GetLevelEndHooks() { return g_hooks; }
void SetLevelEndHooks(const LevelEndHooks& hooks) { g_hooks = hooks; }
