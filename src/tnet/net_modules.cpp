/*
 * Forwards module requests to the installed function table and gives a fallback answer when the
 * entry or the name is missing.
 */
#include "tnet/net_modules.h"

namespace {
// File scope: a hook table installed once at start-up.
NetModuleServices g_services;
}

void SetNetModuleServices(const NetModuleServices& services) { g_services = services; }
const NetModuleServices& GetNetModuleServices() { return g_services; }

bool NetLoadModule(const char* name, int argLength, const char* args) {
    return g_services.load && name && g_services.load(name, argLength, args);
}

bool NetModuleIsLoaded(const char* name) { return g_services.isLoaded && name && g_services.isLoaded(name); }

bool NetUnloadModule(const char* name) {
    // With no unload function, success means the module is not reported as loaded, so a null name
    // or an empty table gives true.
    if (!g_services.unload || !name) return !NetModuleIsLoaded(name);
    return g_services.unload(name);
}

void NetMarkModuleNotLoaded(const char* name) {
    if (g_services.markNotLoaded && name) g_services.markNotLoaded(name);
}
