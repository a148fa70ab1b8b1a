#pragma once
// An observer of the module hooks that the start, restart and shutdown
// lists and the frame tick run, told each hook's name before it runs
// (diagnostics and tests; none by default).

using ModuleHookObserver = void (*)(const char* list, const char* hook);

void SetModuleHookObserver(ModuleHookObserver observer);

// Called by the lists and the tick.
void TraceModuleHook(const char* list, const char* hook);
