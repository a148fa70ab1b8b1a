#include "framework/framework_hooks.h"

namespace {

// A hook table the game installs once at start-up.
FrameworkHooks g_hooks;

}  // namespace

void SetFrameworkHooks(const FrameworkHooks& hooks) { g_hooks = hooks; }
const FrameworkHooks& GetFrameworkHooks() { return g_hooks; }
