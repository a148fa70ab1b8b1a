#include "script/natives/services/performance_native_services.h"

namespace {

// A hook table the game installs once at start-up.
PerformanceNativeServices g_services;

}  // namespace

void SetPerformanceNativeServices(const PerformanceNativeServices& services) { g_services = services; }
const PerformanceNativeServices& GetPerformanceNativeServices() { return g_services; }
