#include "framework/loader_thread.h"

namespace {
bool g_running = false;
}  // namespace

void LoaderThreadStart() { g_running = true; }
void LoaderThreadStop() { g_running = false; }
void LoaderRestart() {}
bool LoaderThreadRunning() { return g_running; }
void LoaderPoll(bool) {}
