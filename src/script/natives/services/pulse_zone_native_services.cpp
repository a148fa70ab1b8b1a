#include "script/natives/services/pulse_zone_native_services.h"

namespace {
PulseZoneNativeServices g_services;
}

void SetPulseZoneNativeServices(const PulseZoneNativeServices& services) { g_services = services; }
const PulseZoneNativeServices& GetPulseZoneNativeServices() { return g_services; }
