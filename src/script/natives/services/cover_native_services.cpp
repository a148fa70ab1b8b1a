#include "script/natives/services/cover_native_services.h"

namespace {
// A hook table the game installs once at start-up.
CoverNativeServices g_services;
}

void SetCoverNativeServices(const CoverNativeServices& services) { g_services = services; }
const CoverNativeServices& GetCoverNativeServices() { return g_services; }
