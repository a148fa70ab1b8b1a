#include "framework/framework_hooks.h"

namespace {

FrameworkHooks g_hooks;

}  // namespace

void SetFrameworkHooks(const FrameworkHooks& hooks) { g_hooks = hooks; }
const FrameworkHooks& GetFrameworkHooks() { return g_hooks; }
