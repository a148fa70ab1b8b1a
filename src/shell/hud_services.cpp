#include "shell/hud_services.h"

namespace {
// File scope: a hook table installed once at start-up.
HudServices g_services;
}  // namespace

const HudServices& GetHudServices() { return g_services; }
void SetHudServices(const HudServices& services) { g_services = services; }
