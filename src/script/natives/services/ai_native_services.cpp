#include "script/natives/services/ai_native_services.h"

namespace {
// A hook table the game installs once at start-up.
AINativeServices g_services;
}

void SetAINativeServices(const AINativeServices& services) { g_services = services; }
const AINativeServices& GetAINativeServices() { return g_services; }
