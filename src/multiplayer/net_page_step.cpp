#include "multiplayer/net_page_step.h"

namespace {
// File scope: set by the page that blocks, for the one loop it runs.
void (*g_step)() = nullptr;
}  // namespace

void SetNetPageStep(void (*step)()) { g_step = step; }

void NetPageStep() {
    if (g_step) g_step();
}
