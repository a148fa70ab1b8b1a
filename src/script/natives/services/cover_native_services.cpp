#include "script/natives/services/cover_native_services.h"

namespace {
CoverNativeServices g_services;
}

void SetCoverNativeServices(const CoverNativeServices& services) { g_services = services; }
const CoverNativeServices& GetCoverNativeServices() { return g_services; }
