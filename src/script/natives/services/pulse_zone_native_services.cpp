#include "script/natives/services/pulse_zone_native_services.h"

namespace {
// A hook table the game installs once at start-up.
PulseZoneNativeServices g_services;
}

void SetPulseZoneNativeServices(const PulseZoneNativeServices& services) { g_services = services; }
const PulseZoneNativeServices& GetPulseZoneNativeServices() { return g_services; }
