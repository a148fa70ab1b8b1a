#include "framework/module_hook_trace.h"

namespace {
// A test seam: the observer a test installs.
ModuleHookObserver g_observer = nullptr;
}  // namespace

void SetModuleHookObserver(ModuleHookObserver observer) { g_observer = observer; }

void TraceModuleHook(const char* list, const char* hook) {
    if (g_observer) g_observer(list, hook);
}
